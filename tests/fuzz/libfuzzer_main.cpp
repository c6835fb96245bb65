// The libFuzzer entry point of one target, chosen by PAVU_FUZZ_TARGET when the program is compiled.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pavu::fuzz::PAVU_FUZZ_TARGET(data, size);
}
