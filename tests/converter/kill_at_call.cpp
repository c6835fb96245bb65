// Loaded into kalvo14 with LD_PRELOAD by the crash tests: kills the process (SIGKILL, no clean-up) at
// the n-th call of one file-system function, just before the call is made. KALVO_KILL_CALL names the
// function, KALVO_KILL_AT the count (from 1). KALVO_FOLDER_FSYNC_ERRNO answers every fsync of a folder
// with that error instead, as file systems do that cannot write a folder out (EINVAL) or whose disk
// fails (EIO). Without them every call goes through unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool is_chosen(const char* call) {
  static const char* chosen = getenv("KALVO_KILL_CALL");
  static long at = getenv("KALVO_KILL_AT") ? atol(getenv("KALVO_KILL_AT")) : 0;
  static long count = 0;
  if (!chosen || at <= 0 || strcmp(chosen, call) != 0) return false;
  return ++count == at;
}

void maybe_die(const char* call) {
  if (is_chosen(call)) kill(getpid(), SIGKILL);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  maybe_die("renameat");
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  maybe_die("renameat2");
  static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(from_dir, from, to_dir, to, flags);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  maybe_die("linkat");
  static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return real(from_dir, from, to_dir, to, flags);
}

int unlinkat(int dir, const char* name, int flags) {
  maybe_die("unlinkat");
  static auto real = next<int (*)(int, const char*, int)>("unlinkat");
  return real(dir, name, flags);
}

int mkdirat(int dir, const char* name, mode_t mode) {
  maybe_die("mkdirat");
  static auto real = next<int (*)(int, const char*, mode_t)>("mkdirat");
  return real(dir, name, mode);
}

int fsync(int fd) {
  maybe_die("fsync");
  static const char* folder_errno = getenv("KALVO_FOLDER_FSYNC_ERRNO");
  struct stat status;
  if (folder_errno && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = atoi(folder_errno);
    return -1;
  }
  static auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

int syncfs(int fd) {
  maybe_die("syncfs");
  static auto real = next<int (*)(int)>("syncfs");
  return real(fd);
}

int openat(int dir, const char* name, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  // Only creates are counted: the reads of terminal descriptions and locales vary from system to system.
  if (flags & O_CREAT) maybe_die("openat");
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, name, flags, mode);
}

}  // extern "C"
