// A line of a command stack file: written by pages and by the platform, read back by the supervisor.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/CommandLine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    if (!DecodeCommandLine(line, arguments)) {
        if (!arguments.empty()) {
            fuzz::Fail("a refused line changed the arguments");
        }
        return 0;
    }
    // What is decoded encodes to one line that decodes to the same arguments, or is refused whole.
    const std::string encoded = EncodeCommandLine(arguments);
    if (encoded.empty()) {
        return 0;
    }
    if (encoded.find('\n') != std::string::npos) {
        fuzz::Fail("an encoded line holds a line break");
    }
    std::vector<std::string> again;
    if (!DecodeCommandLine(encoded, again)) {
        fuzz::Fail("an encoded line doesn't decode");
    }
    std::vector<std::string> nonEmpty;
    for (const std::string& argument : arguments) {
        if (!argument.empty()) {
            nonEmpty.push_back(argument);
        }
    }
    if (again != nonEmpty) {
        fuzz::Fail("an encoded line decodes to other arguments");
    }
    return 0;
}
