#include "common/standard_output.h"

#include <cerrno>
#include <cstring>

namespace pavu {

bool standard_output_written(std::ostream& out, std::ostream& err, std::string_view program) {
  if (out) errno = 0;
  out.flush();
  if (out) return true;
  // The stream keeps no reason; the failed write left it in errno.
  const int reason = errno;
  err << program << ": standard output: " << (reason != 0 ? std::strerror(reason) : "the texts could not be written")
      << "\n";
  return false;
}

bool print_checked(std::ostream& out, std::string_view text, std::ostream& err, std::string_view program) {
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return standard_output_written(out, err, program);
}

}  // namespace pavu
