/*
 * Makes one uniquely named root folder at the first request and hands out subfolders of it by
 * name. A function-local static owns the root, and its destructor removes the whole tree.
 */
#include "scratch_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace pavu::fuzz {

namespace {

namespace fs = std::filesystem;

class ProcessFolder {
 public:
  ProcessFolder() {
    std::error_code ec;
    fs::path base;
    if (const char* chosen = std::getenv("PAVU_FUZZ_SCRATCH"); chosen && *chosen) {
      base = chosen;
      fs::create_directories(base, ec);
    } else {
      base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    }
    std::string pattern = (base / "pavu_fuzz_XXXXXX").string();
    // mkdtemp writes the unique ending over the X's in pattern itself, so root_ is taken from it
    // only afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
  }
  ~ProcessFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;

  const std::string& folder(std::string_view name) {
    // std::map entries stay put as others are added, so references returned earlier remain valid.
    auto [it, added] = folders_.try_emplace(std::string(name));
    if (added) {
      fs::create_directories(root_ / name);
      it->second = (root_ / name).string() + "/";
    }
    return it->second;
  }

 private:
  fs::path root_;
  std::map<std::string, std::string, std::less<>> folders_;
};

}  // namespace

const std::string& scratch_folder(std::string_view name) {
  static ProcessFolder process_folder;
  return process_folder.folder(name);
}

}  // namespace pavu::fuzz
