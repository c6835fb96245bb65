// Paths the process removes when it is ended by Ctrl-C (SIGINT), SIGTERM, SIGHUP or a closed pipe
// (SIGPIPE), so that nothing half-made is left behind: a partial file beside an output file, a
// benchmark's folder of generated days; and files it cuts back to what they held before (a report). The process then ends by the same signal, as it would have, and a
// helper process removes the paths just after it has ended (so that no thread still writes into them).
//
// start_interrupt_cleanup() is called at the start of main(), before any other thread exists: those
// signals are then taken by a thread of their own, which may remove whole folders (a signal handler
// could not). Without it, the registrations are only recorded, which is what tests of the code that
// registers need. Once a signal has come, a thread that would register another path waits until
// the process ends, so that it never writes into a file that would not be removed or cut back.
#pragma once

#include <filesystem>

namespace pavu {

void start_interrupt_cleanup();

// A file, or a folder with everything in it, to remove when interrupted; and one no longer to remove.
void remove_on_interrupt(const std::filesystem::path& path);
void keep_on_interrupt(const std::filesystem::path& path);

// A file to cut back to `length` bytes when interrupted (a report that only ever grows, so that the
// blocks of a run cut off by the interrupt are removed), and one no longer to cut back. The helper
// process that cuts it holds the ending process's open files, and so its locks, until it is done.
void cut_back_on_interrupt(const std::filesystem::path& path, long long length);
void keep_length_on_interrupt(const std::filesystem::path& path);

// In a child made by fork(): the signals as they were before start_interrupt_cleanup(), so that Ctrl-C
// ends the child too (the cleanup thread does not exist in it).
void restore_signals_in_child();

}  // namespace pavu
