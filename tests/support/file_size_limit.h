// A disk that fills up at a chosen size, for tests of failing writes without root: while a
// FileSizeLimit lives, no file of this process may grow beyond `bytes`; a write that would is cut short
// there and the next one fails with EFBIG, as a write to a full disk fails part of the way. SIGXFSZ is
// ignored meanwhile, so that the write fails instead of the process ending. Pipes and terminals are not
// limited.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>

namespace pavu::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uintmax_t bytes) {
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

// The same limit for a child process started through the shell: text to put before its command.
inline std::string shell_file_size_limit(std::uintmax_t blocks_of_512) {
  return "trap '' XFSZ; ulimit -f " + std::to_string(blocks_of_512) + ";";
}

}  // namespace pavu::test
