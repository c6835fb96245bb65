// What a step that should fail with a FileError threw: the file's path and the failure, both empty when
// the step threw none, so that comparing with the expected pair fails and shows what came instead.
#pragma once

#include <ostream>
#include <string>

#include "common/text_file.h"

namespace pavu::test {

struct ThrownFileError {
  std::string path, failure;
  friend bool operator==(const ThrownFileError&, const ThrownFileError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ThrownFileError& e) {
    if (e.path.empty() && e.failure.empty()) return out << "no FileError";
    return out << "FileError(\"" << e.path << "\", \"" << e.failure << "\")";
  }
};

template <class Step>
ThrownFileError file_error_of(Step&& step) {
  try {
    step();
  } catch (const FileError& error) {
    return {error.path(), error.failure()};
  }
  return {};
}

}  // namespace pavu::test
