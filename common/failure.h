// What went wrong, told the same way by every program: a file error names its file and the reason,
// memory running out is "out of memory" (not the library's "std::bad_alloc"), anything else gives the
// exception's own text. Programs catch every exception their work throws and report it with this text,
// so none ends with "terminate called".
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace pavu {

inline constexpr std::string_view kOutOfMemory = "out of memory";

// The failure of any exception, for a message line: "path: reason" for a FileError.
std::string failure_text(const std::exception& error);

// The reason alone, without a FileError's path (the message boxes show the path on a line of its own).
std::string failure_reason_text(const std::exception& error);

// For a catch (...) that caught something that is no std::exception.
inline constexpr std::string_view kUnknownFailure = "unknown failure";

}  // namespace pavu
