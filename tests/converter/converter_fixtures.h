// The fixture archives of the converter tests and small file helpers beside them; scratch folders are
// the tests' one kind, pavu::test::TempFolder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"

namespace kalvo::test {

inline std::filesystem::path fixtures() { return std::filesystem::path(PAVU_SOURCE_DIR) / "tests/converter/fixtures"; }

using pavu::test::read_file;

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

}  // namespace kalvo::test
