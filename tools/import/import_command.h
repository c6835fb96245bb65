// The command line of pavu-import and its whole run:
//   pavu-import [--data DIR] [--season] [--replace] [--encoding ENC] TABLE...
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "common/command_line.h"

namespace pavu::import {

extern const cli::Program kImportProgram;

// Runs pavu-import on the words after the program name; what it prints goes to out (a line per day
// written, the last line of counts) and err (one line per problem). Returns the exit status: 0 when
// every day was written and every row read, 1 otherwise, 2 for a wrong command line.
int run_import(const std::vector<std::string_view>& words, std::ostream& out, std::ostream& err);

}  // namespace pavu::import
