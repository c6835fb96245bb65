// The converter's two state files in the working directory: the done-log "tmp" (a header line, then
// one line per filed archive: its list number and its file name, "2 9612155.LZH") and, while a batch
// runs, the batch-position file "ooo.tmp" (the list number last finished, then the file names of the
// archives the batch could not file, one a line). Lines end in CR LF.
//
// A done-log line of an earlier converter holds the answer alone ("2.5"): it marks the list number it
// reads as, as it did then. A line with a file name marks that archive, wherever it stands in the list,
// so that archives added or removed between two runs never move a mark to another archive.
//
// Both names are ordinary names a user may have taken. So the converter marks its own files: the
// done-log's header is "0 kalvo14", the batch position is followed by " kalvo14". A file without the
// mark is taken as the converter's only when it is exactly what an earlier, unmarked converter wrote
// (a header "0" and answers that read as list numbers; a position alone), so that a run interrupted
// before the mark existed still resumes. Anything else standing under either name is the user's: a
// file without the mark, a link, a FIFO or another kind of file, or a file longer than any done-log
// can be. The converter then keeps its state under reserved names of its own instead (StateNames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalvo {

class WorkFolder;

inline constexpr const char* kDoneLog = "tmp";
inline constexpr const char* kBatchPosition = "ooo.tmp";
// The names of the converter's own that take their place when a file that is not the converter's
// stands under either of them (a user's folder named tmp, a link, a FIFO): it is then never written
// or removed, and it does not stop the converter.
inline constexpr const char* kReservedDoneLog = ".kalvo14-tmp";
inline constexpr const char* kReservedBatchPosition = ".kalvo14-ooo.tmp";
// Far more than any done-log holds: one short line per archive taken in one run.
inline constexpr std::uint64_t kLargestStateFile = 1u << 20;

struct StateFile {
  enum class Status {
    absent,
    ours,        // written by this converter; lines holds its lines without line ends
    users,       // a regular file that is not one of the converter's
    not_regular, // a link, a folder, a FIFO or a device
    unreadable,  // failure holds the system's reason
  } status = Status::absent;
  std::vector<std::string> lines;
  std::string failure;
};

StateFile read_done_log(const WorkFolder& work, const std::string& name = kDoneLog);
StateFile read_batch_position(const WorkFolder& work, const std::string& name = kBatchPosition);

// The names the state files are kept under in this working directory: the reserved pair when it holds
// state of an earlier run, or when "tmp" or "ooo.tmp" is not the converter's; else those two.
struct StateNames {
  std::string done_log = kDoneLog;
  std::string batch_position = kBatchPosition;
  bool reserved = false;
};
StateNames choose_state_names(const WorkFolder& work);

// One line of the done-log: the list number it reads as and, when it names one, the archive's file name.
struct DoneLogLine {
  double number = 0;
  std::string archive;
};
DoneLogLine read_done_log_line(const std::string& line);

// What the converter writes: the done-log when it is created and a line for each filed archive, and
// the whole batch-position file.
std::string done_log_header();
std::string done_log_line(long long list_number, const std::string& archive);
std::string batch_position_text(const std::string& position, const std::vector<std::string>& refused = {});

}  // namespace kalvo
