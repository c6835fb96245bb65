/*
 * Builds folder paths on demand: the first request picks a base and makes the process's root, each
 * new name adds a subfolder, and repeats are answered from a map.
 */
#include "scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/support/temp_folder.h"

namespace pavu::fuzz {

namespace {

namespace fs = std::filesystem;

fs::path base_folder() {
  std::error_code ec;
  // A variable set to empty text counts as unset.
  if (const char* chosen = std::getenv("PAVU_FUZZ_SCRATCH"); chosen && *chosen) {
    fs::create_directories(chosen, ec);
    return chosen;
  }
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

class ProcessFolder {
 public:
  const std::string& folder(std::string_view name) {
    auto [it, added] = folders_.try_emplace(std::string(name));
    if (added) {
      fs::create_directories(root_ / std::string(name));
      it->second = (root_ / std::string(name)).string() + "/";
    }
    // Callers may keep this reference: map entries stay put when others are added, and none is
    // erased.
    return it->second;
  }

 private:
  test::TempFolder root_{"pavu_fuzz", base_folder()};
  std::map<std::string, std::string, std::less<>> folders_;
};

}  // namespace

const std::string& scratch_folder(std::string_view name) {
  // Built on the first call, so a later change of the environment variable has no effect.
  static ProcessFolder process_folder;
  return process_folder.folder(name);
}

}  // namespace pavu::fuzz
