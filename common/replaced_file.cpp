/*
 * Claims a new temporary file beside the target, leaves the caller to fill it by path, then either
 * renames it in commit() or unlinks it in the destructor.
 */
#include "common/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/interrupt_cleanup.h"
#include "common/text_file.h"

namespace pavu {

ReplacedFile::ReplacedFile(std::string sjis_path) : path_(std::move(sjis_path)) {
  // rows.csv → rows.csv.<process>.tmp, or with a number added when a file of that name stands there.
  const std::string stem = path_ + "." + std::to_string(::getpid());
  for (int attempt = 0;; ++attempt) {
    // For process 4321 the names tried are rows.csv.4321.tmp, then rows.csv.4321-1.tmp, up to
    // -100.
    std::string candidate = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + ".tmp";
    const std::filesystem::path name = os_path(candidate);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      temporary_ = std::move(candidate);
      remove_on_interrupt(name);
      return;
    }
    // Only a name already taken is worth another try; other errors would not go away with a new
    // number.
    if (errno != EEXIST || attempt >= 100) throw FileError(path_, std::strerror(errno));
  }
}

ReplacedFile::~ReplacedFile() {
  if (committed_) return;
  const std::filesystem::path name = os_path(temporary_);
  ::unlink(name.c_str());
  keep_on_interrupt(name);
}

void ReplacedFile::commit() {
  const std::filesystem::path from = os_path(temporary_), to = os_path(path_);
  // If this throws, committed_ stays false, so the destructor still removes the temporary file.
  if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(path_, std::strerror(errno));
  committed_ = true;
  keep_on_interrupt(from);
}

}  // namespace pavu
