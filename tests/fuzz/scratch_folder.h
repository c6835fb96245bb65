// Folders for the files a target writes, made once per process and reused by every input, so an
// execution costs no directory setup. Each process gets its own (parallel fuzzing jobs do not meet), in
// memory where /dev/shm exists, or under $PAVU_FUZZ_SCRATCH when that is set (a process that crashes
// leaves its folder behind, so the fuzzing scripts point it at a folder they remove). They are removed
// when the process exits normally. The process's folder is the tests' scratch folder (temp_folder.h).
#pragma once

#include <string>
#include <string_view>

namespace pavu::fuzz {

// The path of the process's folder of that name, ending with "/" as the programs' folder texts do.
const std::string& scratch_folder(std::string_view name);

}  // namespace pavu::fuzz
