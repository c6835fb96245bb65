#include "common/interrupt_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pavu {

namespace {

std::mutex g_mutex;
std::vector<std::filesystem::path> g_paths;
std::vector<std::pair<std::filesystem::path, long long>> g_lengths;
pthread_t g_cleaner{};
bool g_started = false;
bool g_ending = false;  // the cleaner has taken its list: nothing more can be added to it

// Called with g_mutex held, before a path is added. Once the cleaner has taken the list, the process
// is about to end, but its other threads go on working until it does: a thread that would now add a
// file (a partial file just made, a report it is about to write into) waits here instead, so that
// nothing is written into a file the cleaner no longer knows of.
void wait_when_ending(std::unique_lock<std::mutex>& lock) {
  if (!g_ending) return;
  lock.unlock();
  for (;;) pause();
}

sigset_t ending_signals(bool with_pipe) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
  if (with_pipe) sigaddset(&set, SIGPIPE);
  return set;
}

// A write to a closed pipe raises SIGPIPE in the writing thread itself; it is passed on to the cleaner,
// and the writing thread waits here until the cleaner ends the process. Were it to return, the failed
// write would go on to be reported and the program could end with its own exit status first, or rename
// a finished file into place: a closed pipe ends the program by SIGPIPE every time, with nothing
// replaced.
extern "C" void pass_on_closed_pipe(int) {
  pthread_kill(g_cleaner, SIGPIPE);
  for (;;) pause();
}

void clean_and_end() {
  sigset_t waited = ending_signals(true);
  int signal_number = 0;
  while (sigwait(&waited, &signal_number) != 0) {
  }
  std::vector<std::filesystem::path> paths;
  std::vector<std::pair<std::filesystem::path, long long>> lengths;
  {
    std::lock_guard lock(g_mutex);
    g_ending = true;
    paths = g_paths;
    lengths = g_lengths;
  }
  auto remove_them = [&paths, &lengths] {
    for (const std::filesystem::path& path : paths) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    // By its descriptor, never through a link that may have taken the name.
    for (const auto& [path, length] : lengths) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) continue;
      struct stat status {};
      if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > length)
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(length)));
      ::close(fd);
    }
  };
  // The other threads go on working until the process ends, and could write into a folder while it
  // is removed, or fail on its missing files and abort first. So the process ends at once, and a
  // helper process removes the paths once it has ended.
  const pid_t process = getpid();
  const pid_t helper = fork();
  if (helper == 0) {
    while (getppid() == process) usleep(1000);
    remove_them();
    _exit(0);
  }
  if (helper < 0) remove_them();
  // End as the signal would have ended the process.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

}  // namespace

void start_interrupt_cleanup() {
  if (g_started) return;
  g_started = true;
  // The cleaner is made with every ending signal blocked, as the other threads keep them.
  sigset_t all = ending_signals(true), ending = ending_signals(false);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread cleaner(clean_and_end);
  g_cleaner = cleaner.native_handle();
  cleaner.detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  struct sigaction pipe_action {};
  pipe_action.sa_handler = pass_on_closed_pipe;
  sigemptyset(&pipe_action.sa_mask);
  sigaction(SIGPIPE, &pipe_action, nullptr);
}

void remove_on_interrupt(const std::filesystem::path& path) {
  std::unique_lock lock(g_mutex);
  wait_when_ending(lock);
  g_paths.push_back(path);
}

void keep_on_interrupt(const std::filesystem::path& path) {
  std::lock_guard lock(g_mutex);
  g_paths.erase(std::remove(g_paths.begin(), g_paths.end(), path), g_paths.end());
}

void cut_back_on_interrupt(const std::filesystem::path& path, long long length) {
  std::unique_lock lock(g_mutex);
  wait_when_ending(lock);
  g_lengths.emplace_back(path, length);
}

void keep_length_on_interrupt(const std::filesystem::path& path) {
  std::lock_guard lock(g_mutex);
  std::erase_if(g_lengths, [&path](const auto& entry) { return entry.first == path; });
}

void restore_signals_in_child() {
  if (!g_started) return;
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &default_action, nullptr);
  sigset_t ending = ending_signals(false);
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

}  // namespace pavu
