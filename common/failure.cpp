/*
 * Tells the kind of an exception by dynamic_cast, so callers must catch by reference: a copy made
 * as std::exception would lose its kind.
 */
#include "common/failure.h"

#include <new>

#include "common/text_file.h"

namespace pavu {

std::string failure_text(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) return std::string(kOutOfMemory);
  return error.what();
}

std::string failure_reason_text(const std::exception& error) {
  if (const auto* file_error = dynamic_cast<const FileError*>(&error)) return file_error->failure();
  return failure_text(error);
}

}  // namespace pavu
