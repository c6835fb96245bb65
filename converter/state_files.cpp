/*
 * Decides whether the two state files in the working directory are the converter's and builds the
 * text that goes into them. read_state loads a file and splits it into lines; read_done_log and
 * read_batch_position then check those lines against their own format and downgrade the status to
 * users when they do not fit. choose_state_names uses both checks to pick the pair of names for a
 * run. Nothing here writes to disk.
 */
#include "converter/state_files.h"

#include <optional>
#include <string_view>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "converter/archive_list.h"
#include "converter/work_folder.h"

namespace kalvo {

namespace {

constexpr std::string_view kMark = " kalvo14";

// An archive's file name as the converter writes it into its state files: an accepted meeting code, a
// point and the letters lzh in any case.
bool is_archive_name(std::string_view text) {
  // The fixed length is seven characters of code plus four for the point and extension, as in
  // 9612155.LZH.
  return text.size() == 11 && pavu::is_accepted_meeting_code(text) && matches_archive_pattern(text);
}

// The lines of a text of CR LF lines; nullopt when any line lacks its CR LF, or holds a CR, an LF or
// another control character of its own: the converter never wrote such a file.
std::optional<std::vector<std::string>> crlf_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    // The cast matters: where char is signed, Shift-JIS bytes from 0x80 up would be negative and
    // count as control characters.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    lines.emplace_back(line);
    text.remove_prefix(end + 2);
  }
  return lines;
}

// Accepts "2", "2.5", "2." and ".5"; refuses an empty text, a lone point, signs and exponents.
bool is_plain_number(std::string_view text) {
  std::size_t i = 0, digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  return digits > 0 && i == text.size();
}

StateFile read_state(const WorkFolder& work, const std::string& name) {
  StateFile state;
  WorkFolder::Contents contents = work.read_small(name, kLargestStateFile);
  switch (contents.status) {
    case WorkFolder::Contents::Status::absent:
      return state;
    case WorkFolder::Contents::Status::not_regular:
      state.status = StateFile::Status::not_regular;
      return state;
    case WorkFolder::Contents::Status::too_large:
      state.status = StateFile::Status::users;
      return state;
    case WorkFolder::Contents::Status::failed:
      state.status = StateFile::Status::unreadable;
      state.failure = contents.failure;
      return state;
    case WorkFolder::Contents::Status::read:
      break;
  }
  std::optional<std::vector<std::string>> lines = crlf_lines(contents.bytes);
  // The file counts as the user's until its lines prove otherwise, so an empty file or a broken
  // line end leaves it so. With ours, lines holds at least one entry, which lets the callers use
  // front() unchecked.
  state.status = StateFile::Status::users;
  if (lines && !lines->empty()) {
    state.lines = std::move(*lines);
    state.status = StateFile::Status::ours;
  }
  return state;
}

}  // namespace

std::string done_log_header() { return "0" + std::string(kMark) + "\r\n"; }

std::string done_log_line(long long list_number, const std::string& archive) {
  return std::to_string(list_number) + " " + archive + "\r\n";
}

DoneLogLine read_done_log_line(const std::string& line) {
  DoneLogLine read;
  read.number = pavu::read_leading_number(line);
  // The name is what follows the last blank. An answer alone, such as "2.5", has no blank and
  // leaves archive empty.
  const std::size_t blank = line.rfind(' ');
  if (blank != std::string::npos && is_archive_name(std::string_view(line).substr(blank + 1)))
    read.archive = line.substr(blank + 1);
  return read;
}

std::string batch_position_text(const std::string& position, const std::vector<std::string>& refused) {
  // position must be a plain number such as "2" or "2.5", or read_batch_position will take the
  // file for the user's.
  std::string text = position + std::string(kMark) + "\r\n";
  for (const std::string& name : refused) text += name + "\r\n";
  return text;
}

StateFile read_done_log(const WorkFolder& work, const std::string& name) {
  StateFile state = read_state(work, name);
  if (state.status != StateFile::Status::ours) return state;
  const std::string& header = state.lines.front();
  bool ours = header == "0" + std::string(kMark);
  if (header == "0") {
    // Unmarked: each answer an earlier converter logged read as a list number above 0.
    ours = true;
    // A header "0" with no lines after it passes as well. One empty line or one answer not above 0
    // makes the whole file the user's.
    for (std::size_t i = 1; i < state.lines.size(); ++i)
      if (state.lines[i].empty() || pavu::read_number(state.lines[i]) <= 0) ours = false;
  }
  if (!ours) {
    state.status = StateFile::Status::users;
    state.lines.clear();
  }
  return state;
}

StateFile read_batch_position(const WorkFolder& work, const std::string& name) {
  StateFile state = read_state(work, name);
  if (state.status != StateFile::Status::ours) return state;
  std::string_view line = state.lines.front();
  const bool marked = line.size() > kMark.size() && line.substr(line.size() - kMark.size()) == kMark;
  // Shortens the view only: the first entry of state.lines still ends in the mark when the caller
  // gets it.
  if (marked) line.remove_suffix(kMark.size());
  bool names = true;
  for (std::size_t i = 1; i < state.lines.size(); ++i) names = names && is_archive_name(state.lines[i]);
  if (!names || !is_plain_number(line)) {
    state.status = StateFile::Status::users;
    state.lines.clear();
  }
  return state;
}

StateNames choose_state_names(const WorkFolder& work) {
  StateNames reserved{kReservedDoneLog, kReservedBatchPosition, true};
  // Anything under either reserved name settles it, so an interrupted run finds its state again
  // even if the user's own file has gone since.
  if (work.kind_of(kReservedDoneLog) != WorkFolder::Kind::absent ||
      work.kind_of(kReservedBatchPosition) != WorkFolder::Kind::absent)
    return reserved;
  auto usable = [](StateFile::Status status) {
    return status == StateFile::Status::absent || status == StateFile::Status::ours;
  };
  // The names change as a pair: one that is the user's, not a regular file or unreadable moves
  // both.
  if (!usable(read_done_log(work).status) || !usable(read_batch_position(work).status)) return reserved;
  return {};
}

}  // namespace kalvo
