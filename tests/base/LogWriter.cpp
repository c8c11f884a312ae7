// Opens the log (truncating it), says so in a ready file, waits for a start file, then writes numbered lines
// as fast as it can.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Log.h"

VELTO_LOG_MODULE("writer");

int main(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    const std::string name = argv[1];
    const int count = atoi(argv[2]);
    const std::string start = argv[3];
    // The log is open (and was truncated) by now: say so, then wait for the other writer.
    FILE* ready = fopen(argv[4], "w");
    if (ready == nullptr) {
        return 3;
    }
    fclose(ready);
    while (access(start.c_str(), F_OK) != 0) {
        usleep(1000);
    }
    for (int i = 0; i < count; ++i) {
        VLOG_ERR("%s line %06d with some padding to make the line long enough to matter\n", name.c_str(), i);
    }
    return 0;
}
