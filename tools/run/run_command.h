// What pavu-run does once its command line is read: take the folders from the command line or from
// PAVU.CFG, then list the filed meeting days or perform the prediction run of one day or of all of them,
// exactly as the predictor's windows start it, through an in-memory run environment.
#pragma once

#include <ostream>

#include "tools/run/run_arguments.h"

namespace pavu::run {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file missing, short or not writable
inline constexpr int kExitUsage = cli::kExitUsage;

// Prints the report text and then the betting text of every run (or the list) to out, and one line per
// failure, naming the file and what went wrong, to err. Returns the exit status.
int run_command(const RunArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace pavu::run
