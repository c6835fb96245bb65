// A fresh directory for one test, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace kalvo::testing {

// Gives a test a unique scratch directory that the constructor makes and the destructor deletes
// with its contents. The free functions beside it work on plain paths: they bring inputs in from
// the source tree's fixtures, read and write whole files in binary so that line ends stay as they
// are, and list a directory's names for comparison as a set.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalvo14-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern holds the real name only after
    // this call.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
  }
  ~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path fixtures() { return std::filesystem::path(PAVU_SOURCE_DIR) / "tests/converter/fixtures"; }

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The names in a directory (not following into subdirectories).
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

inline void copy_fixture(const std::string& name, const std::filesystem::path& dir) {
  std::filesystem::copy_file(fixtures() / name, dir / name);
}

}  // namespace kalvo::testing
