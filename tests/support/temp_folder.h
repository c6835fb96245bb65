// A fresh folder under the system's temporary directory, removed with everything in it at the end of
// the test: the one scratch folder of the tests, the fuzz targets and the benchmarks.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace pavu::test {

class TempFolder {
 public:
  // stem-XXXXXX made by mkdtemp in `base` (the system's temporary directory when empty), with mode
  // 0700: a name no other test, test run or user holds, so that runs at the same time (two build
  // folders, a cross-build check beside a test run, parallel fuzzing jobs) never share or remove each
  // other's files, and nothing that stood under a name known in advance (a link another user placed
  // there) is written through. Throws std::system_error when it cannot be made.
  explicit TempFolder(std::string_view stem = "pavu-test", const std::filesystem::path& base = {}) {
    std::string pattern =
        ((base.empty() ? std::filesystem::temp_directory_path() : base) / (std::string(stem) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "cannot make the folder " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The folder as a path prefix: its name and a final "/".
  std::string prefix() const { return path_.string() + "/"; }
  // Leaves the folder and what it holds in place at the end (a benchmark's --keep).
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

// The whole content of a file, empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pavu::test
