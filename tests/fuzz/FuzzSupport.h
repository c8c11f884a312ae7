#pragma once

/// What the fuzz targets share: a quiet log and a scratch folder of this process for the readers that take
/// a path.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// Makes VELTO_HOME and VELTO_RSRC a fresh folder of this process under TMPDIR; call it from
/// LLVMFuzzerInitialize, before anything reads them. The log's file is read at static initialisation: the
/// runner sets VELTO_DEBUG_FILE.
void PrepareScratch();

/// The scratch folder made by PrepareScratch().
const std::string& Scratch();

/// Writes the bytes as the file `name` of the scratch folder and answers its path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

/// Stops the run, so that libFuzzer keeps the input, when a property that must hold for every input fails.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
