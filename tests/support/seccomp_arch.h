// The architecture a seccomp filter checks before it looks at a system call number: the numbers mean
// other calls on another architecture. 0 where the tests know none, and their filters are then not made.
#pragma once

#include <linux/audit.h>

#include <cstdint>

namespace pavu::test {

#if defined(__x86_64__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr std::uint32_t kAuditArch = 0;
#endif

}  // namespace pavu::test
