/*
 * Keeps one process-wide flag, off at start, that decides whether a finding is thrown or printed,
 * flushed and aborted on.
 */
#include "finding.h"

#include <cstdio>
#include <cstdlib>

namespace pavu::fuzz {

namespace {
bool throwing = false;
}

void throw_findings(bool on) { throwing = on; }

void report_finding(std::string_view what) {
  if (throwing) throw Finding(std::string(what));
  std::fprintf(stderr, "==FINDING== %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace pavu::fuzz
