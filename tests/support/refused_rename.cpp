// refused-rename PROGRAM [WORD]...: runs the program with every rename refused (EIO), as a file system
// that fails at the last step of replacing a file does. A seccomp filter of this process, which the
// program inherits, answers the rename calls; everything else goes through. For tests of the programs'
// whole files: a rename that fails must be reported, name the user's file and leave no partial file.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/support/seccomp_arch.h"

using pavu::test::kAuditArch;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: refused-rename PROGRAM [WORD]...\n");
    return 2;
  }
  if (kAuditArch == 0) {
    std::fprintf(stderr, "refused-rename: no seccomp filter for this architecture\n");
    return 77;
  }
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  const std::vector<long> renames = {
      __NR_renameat2,
#ifdef __NR_renameat
      __NR_renameat,
#endif
#ifdef __NR_rename
      __NR_rename,
#endif
  };
  for (long nr : renames) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
    std::perror("refused-rename: seccomp");
    return 77;
  }
  ::execv(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
