// The benches' generated days go into a folder of their own under the system's temporary directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pavu::bench {

// A new folder stem-XXXXXX made by mkdtemp: a name nobody else holds, created with mode 0700, so that
// nothing that stood under a name known in advance (a link another user placed there) is written through.
// Empty when it cannot be made (errno says why).
inline std::filesystem::path new_scratch_folder(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace pavu::bench
