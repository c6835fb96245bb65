// A fresh folder under the system's temporary directory, removed with everything in it at the end of
// the test.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace pavu::test {

class TempFolder {
 public:
  // Made by mkdtemp: a name no other test, test run or user holds, so that runs at the same time (two
  // build folders, a cross-build check beside a test run) never share or remove each other's files.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pavu-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The folder as a path prefix: its name and a final "/".
  std::string prefix() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

// The whole content of a file, empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pavu::test
