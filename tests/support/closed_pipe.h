// A command run with its standard output a pipe whose reading end is already closed, as when the
// program a tool's output is piped into has ended: its first write raises SIGPIPE. Returns the wait
// status of the shell that runs the command (which should `exec` the tool, so that the status is the
// tool's own).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace pavu::test {

inline int status_with_closed_output(const std::string& shell_command) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    ::execl("/bin/sh", "sh", "-c", shell_command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[0]);
  ::close(ends[1]);
  int status = -1;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return status;
}

}  // namespace pavu::test
