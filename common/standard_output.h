// Standard output checked as every other output is: texts that never reached their reader are a
// failure, whatever the work itself did. A closed pipe is not seen here: writing to it ends the program
// by SIGPIPE (see interrupt_cleanup.h), before any file named on the command line is renamed into place.
#pragma once

#include <ostream>
#include <string_view>

namespace pavu {

// Flushes out. When anything written to it was lost (a full disk, a failing device), says so once on
// err, "<program>: standard output: <reason>", and returns false. The reason is the one the failed write
// left in errno, so nothing should come between that write and this check.
bool standard_output_written(std::ostream& out, std::ostream& err, std::string_view program);

// Writes text to out and checks it at once (standard_output_written).
bool print_checked(std::ostream& out, std::string_view text, std::ostream& err, std::string_view program);

}  // namespace pavu
