/*
 * Unpacks one LZH archive and files its race cards and horse records in the work folder, the two
 * together or neither. Each entry is first given a planned outcome from its kind and name, then
 * decompressed into a separate unpacking folder, or merely read through when it is not wanted, and
 * checked against its header. After the last entry the archive's own headers are compared with
 * what the library read. Files are moved into the work folder only when nothing was found damaged.
 * The outcome gathers in one FilingResult, from which the screen shows either the finished entries
 * or a report of what went wrong.
 */
#include "converter/archive_filing.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/archive_list.h"
#include "converter/entry_name.h"
#include "converter/unpack_folder.h"
#include "converter/work_folder.h"

namespace kalvo {

namespace {

// The names the two data files bear inside an archive, the same for every meeting; they are filed
// under names made from the meeting code instead.
constexpr std::string_view kRaceCardFile = "JRA#DEN1.DAT";
constexpr std::string_view kHorseRecordFile = "JRA#UMAJ.DAT";
// Names of the converter's own files all start so; an entry of such a name is never unpacked.
constexpr std::string_view kOwnPrefix = ".kalvo14-";

// Folds only A to Z, so the answer does not depend on the locale.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// A race-card or horse-record file of any meeting day, in any letter case. An archive entry under such a
// name would replace the filed data of a day it does not belong to.
bool is_filed_data_name(std::string_view base) {
  // The length has to be tested first, since substr(1, 7) throws on an empty name.
  if (base.size() != pavu::kDataFileNameLength || !pavu::is_accepted_meeting_code(base.substr(1, 7))) return false;
  const std::string code(base.substr(1, 7));
  return same_ignoring_case(base, pavu::race_card_file_name(code)) ||
         same_ignoring_case(base, pavu::horse_record_file_name(code));
}

// The archive pattern is tried on the file-system form of the name, so an entry cannot be unpacked
// as something that looks like a further archive to file.
bool is_reserved_name(std::string_view base) {
  return same_ignoring_case(base, "tmp") || same_ignoring_case(base, "ooo.tmp") || is_filed_data_name(base) ||
         base.substr(0, kOwnPrefix.size()) == kOwnPrefix || matches_archive_pattern(pavu::os_path(base).string());
}

bool is_data_file(EntryOutcome outcome) {
  return outcome == EntryOutcome::race_cards || outcome == EntryOutcome::horse_records;
}

// True for every outcome that leaves no file, damage and discarding included. For a planned
// outcome it means that the entry is not wanted; for a reported one it picks the colour.
bool is_skip(EntryOutcome outcome) { return !is_data_file(outcome) && outcome != EntryOutcome::unpacked; }

// Whether an entry with this outcome spoils the whole archive.
bool is_damage(EntryOutcome outcome) {
  // beyond_limit is absent because it is set together with ArchiveProblem::too_large, which
  // refuses the archive by itself.
  return outcome == EntryOutcome::too_large || outcome == EntryOutcome::unknown_method ||
         outcome == EntryOutcome::damaged_length || outcome == EntryOutcome::damaged_crc ||
         outcome == EntryOutcome::write_failed;
}

// After unpack_entry, `file` is non-empty only when the outcome is `unpacked` and a folder was
// given, so callers can take a non-empty name as a checked file.
struct Unpacked {
  EntryOutcome outcome = EntryOutcome::unpacked;
  std::string failure;
  std::string file;  // its name in the unpacking folder; empty when it was only checked
  std::uint64_t written = 0;
};

// Decompresses the current entry, into a new file of the unpacking folder when `folder` is set (else
// only to check it), and checks it against its header.
Unpacked unpack_entry(LzhReader& reader, const ArchiveEntry& entry, UnpackFolder* folder, std::uint64_t largest) {
  Unpacked result;
  // Both refusals come before a file is created, so there is nothing to remove, and an entry that
  // declares too great a length is never decompressed.
  if (!entry.known_method) {
    result.outcome = EntryOutcome::unknown_method;
    result.failure = entry.method;
    return result;
  }
  if (entry.length > largest) {
    result.outcome = EntryOutcome::too_large;
    return result;
  }
  int fd = -1;
  if (folder) {
    fd = folder->create_entry(result.file);
    if (fd < 0) {
      result.outcome = EntryOutcome::write_failed;
      result.failure = std::strerror(errno);
      result.file.clear();
      return result;
    }
  }
  std::array<unsigned char, 65536> buffer;
  std::uint64_t length = 0;
  std::uint16_t crc = 0;
  int write_errno = 0;
  // Reading goes on after a failed write, because the length and CRC must still be judged: a
  // damaged entry is reported as damaged even when the disk failed too.
  for (;;) {
    std::size_t n = reader.read(buffer.data(), buffer.size());
    if (n == 0) break;
    length += n;
    // Data beyond the declared length stop the loop before they are written, so a file never grows
    // past what the header promised. `length` is then greater than entry.length, which gives
    // damaged_length below, or damaged_crc for a MacBinary entry.
    if (length > entry.length) break;
    crc = update_crc16(crc, buffer.data(), n);
    if (fd >= 0 && write_errno == 0 && !pavu::write_all(fd, std::string_view(reinterpret_cast<const char*>(buffer.data()), n))) write_errno = errno;
  }
  if (fd >= 0) {
    // The system may report a failed write only at fsync or close, so both are asked before the
    // file counts as written. close is called in every case, and the first error is the one kept.
    if (write_errno == 0 && ::fsync(fd) != 0) write_errno = errno;
    if (::close(fd) != 0 && write_errno == 0) write_errno = errno;
  }
  result.written = length;
  if (entry.mac_binary) {
    // The library stripped a MacBinary header (and perhaps a resource fork): the data come out shorter
    // than declared, and the declared CRC covers what was stripped too. The library checks the whole.
    if (length > entry.length || !reader.library_check_current()) result.outcome = EntryOutcome::damaged_crc;
  } else if (length != entry.length) {
    result.outcome = EntryOutcome::damaged_length;
  } else if (crc != entry.crc) {
    result.outcome = EntryOutcome::damaged_crc;
  }
  // A write error counts only for sound data; damage found above keeps its own outcome.
  if (result.outcome == EntryOutcome::unpacked && write_errno != 0) {
    result.outcome = EntryOutcome::write_failed;
    result.failure = std::strerror(write_errno);
  }
  // A file that failed a check is removed at once and its name cleared, so nobody can move it in
  // later. `folder` is not null here, as the name is set only when a folder was given.
  if (result.outcome != EntryOutcome::unpacked && !result.file.empty()) {
    folder->remove_entry(result.file);
    result.file.clear();
  }
  return result;
}

// --- What the screen shows.

// The first rows of the entry lines and the last row of the screen.
constexpr int kFirstEntryRow = 6;

// Columns a Shift-JIS text takes on the screen.
std::size_t columns_of(std::string_view sjis) { return sjis.size(); }

// At most `width` columns of a name, never half a character; control bytes show as "?".
std::string shown(std::string_view name, std::size_t width) {
  // With a width of 5, a name of three double-byte characters gives two of them: the third would
  // bring 4 columns to 6, so the result stays at 4 and the caller pads it.
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    auto b = static_cast<unsigned char>(name[i]);
    std::size_t len = pavu::sjis_char_length(name, i);
    if (out.size() + len > width) break;
    if (len == 1 && (b < 0x20 || b == 0x7F)) {
      out += '?';
    } else {
      out.append(name.substr(i, len));
    }
    i += len;
  }
  return out;
}

// Gives the state column of an entry line, in Shift-JIS. The two data files read like any other
// unpacked entry.
std::string outcome_text(const EntryReport& report) {
  switch (report.outcome) {
    case EntryOutcome::race_cards:
    case EntryOutcome::horse_records:
    case EntryOutcome::unpacked:
      return pavu::sjis("展開しました");
    case EntryOutcome::skipped_link:
      return pavu::sjis("取り出しません（リンク）");
    case EntryOutcome::skipped_folder:
      return pavu::sjis("取り出しません（フォルダ）");
    case EntryOutcome::skipped_special:
      return pavu::sjis("取り出しません（特殊なファイル）");
    case EntryOutcome::skipped_outside:
      return pavu::sjis("取り出しません（作業フォルダの外）");
    case EntryOutcome::skipped_no_name:
      return pavu::sjis("取り出しません（使えない名前）");
    case EntryOutcome::skipped_reserved:
      return pavu::sjis("取り出しません（作業用の名前）");
    case EntryOutcome::skipped_existing:
      return pavu::sjis("取り出しません（同名のファイルあり）");
    case EntryOutcome::too_large:
      return pavu::sjis("壊れています（長すぎます）");
    case EntryOutcome::unknown_method:
      // The method name comes from the archive itself, so it goes through shown(), which cuts it
      // to 5 columns and replaces control bytes.
      return pavu::sjis("展開できません（圧縮方式 ") + shown(report.failure, 5) + pavu::sjis("）");
    case EntryOutcome::damaged_length:
      return pavu::sjis("壊れています（長さが違います）");
    case EntryOutcome::damaged_crc:
      return pavu::sjis("壊れています（CRC が違います）");
    case EntryOutcome::write_failed:
      return pavu::sjis("書き込めません（") + report.failure + pavu::sjis("）");
    case EntryOutcome::discarded:
      return pavu::sjis("捨てました（書庫を登録しないため）");
    case EntryOutcome::beyond_limit:
      return pavu::sjis("展開しません（書庫が大きすぎます）");
  }
  return {};
}

// One entry line, cut to the row: a line never wraps onto the next.
std::string entry_line(const EntryReport& report) {
  // The name is cut to 30 columns first; without that, 30 - name.size() below would wrap round to
  // a huge count of spaces.
  std::string name = shown(report.shown_name, 30);
  // A 64-bit number has at most 20 digits, so it fits with its closing zero even when it is wider
  // than the 10 columns.
  char length[24];
  std::snprintf(length, sizeof length, "%10llu", static_cast<unsigned long long>(report.length));
  std::string line = "  " + name + std::string(30 - name.size(), ' ') + length + "  " + outcome_text(report);
  return shown(line, kColumns);
}

int entry_colour(EntryOutcome outcome) {
  return is_skip(outcome) ? text_colour::yellow : text_colour::green;
}

// Shows the last entries that fit in rows first..last.
void show_entries(Console& console, const std::vector<EntryReport>& entries, int first, int last) {
  // A `last` before `first` means no rows. Then `from` equals the number of entries and nothing is
  // drawn, which show_failure relies on when its report takes all the room.
  const int rows = std::max(last - first + 1, 0);
  // For rows 6 to 10 and 8 entries, 5 rows are free and `from` is 3, so the entries with index 3
  // to 7 are shown.
  const std::size_t from = entries.size() > static_cast<std::size_t>(rows) ? entries.size() - rows : 0;
  int row = first;
  for (std::size_t i = from; i < entries.size(); ++i, ++row) {
    console.locate(row, 1);
    console.set_text_colour(entry_colour(entries[i].outcome));
    console.print(entry_line(entries[i]));
    console.clear_to_end_of_row();
  }
}

// Splits a text into rows of the screen at character boundaries; rows after the first are indented.
std::vector<std::string> wrapped(const std::string& text) {
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = pavu::sjis_char_length(text, i);
    // The four spaces that open a continued row count towards its width. An empty text still gives
    // one empty row.
    if (columns_of(row) + len > static_cast<std::size_t>(kColumns)) {
      rows.push_back(row);
      row = "    ";
    }
    row.append(text, i, len);
    i += len;
  }
  rows.push_back(row);
  return rows;
}

std::string number_text(std::uint64_t n) { return std::to_string(n); }

// Words the archive's own problem, with entries counted from 1 and offsets in bytes. It gives an
// empty text when there is no problem.
std::string problem_text(const FilingResult& result, const UnpackLimits& limits) {
  const std::string entry = number_text(result.problem_entry), offset = number_text(result.problem_offset);
  switch (result.problem) {
    case ArchiveProblem::none:
      break;
    case ArchiveProblem::not_an_archive:
      // An empty file is told from other non-archives by the entry number: check_layout sets 0 for
      // a file of no bytes and 1 otherwise, while the offset may be 0 in both cases.
      return result.problem_offset == 0 && result.entries.empty() && result.problem_entry == 0
                 ? pavu::sjis("LZH 書庫ではありません（空のファイルです）。")
                 : pavu::sjis("LZH 書庫ではありません。");
    case ArchiveProblem::cut_in_header:
      return pavu::sjis("書庫が途中で切れています（") + entry + pavu::sjis(" 番目の項目の見出しの中、") + offset +
             pavu::sjis(" バイト目から）。");
    case ArchiveProblem::cut_in_data:
      return pavu::sjis("書庫が途中で切れています（") + entry + pavu::sjis(" 番目の項目のデータの中）。");
    case ArchiveProblem::damaged_header:
      return pavu::sjis("書庫の ") + entry + pavu::sjis(" 番目の項目の見出しが壊れています（") + offset +
             pavu::sjis(" バイト目から）。");
    case ArchiveProblem::no_header:
      return pavu::sjis("書庫の ") + entry + pavu::sjis(" 番目の見出しがあるべき ") + offset +
             pavu::sjis(" バイト目に見出しがありません。");
    case ArchiveProblem::too_large:
      // Shifting by 20 turns bytes into units of 1048576, so a limit of 1073741824 bytes reads as
      // 1024 MB.
      return pavu::sjis("書庫が大きすぎます（展開すると ") + number_text(limits.archive >> 20) +
             pavu::sjis(" MB を超えます）。");
  }
  return {};
}

// Gives the rest of a sentence whose subject is the file name: the caller puts the name before it
// and the full stop after it. Outcomes that are no damage give an empty text.
std::string entry_damage(const EntryReport& report) {
  switch (report.outcome) {
    case EntryOutcome::too_large:
      return pavu::sjis("が壊れています（長すぎます）");
    case EntryOutcome::unknown_method:
      return pavu::sjis("は展開できません（圧縮方式 ") + shown(report.failure, 5) + pavu::sjis(" を知りません）");
    case EntryOutcome::damaged_length:
      return pavu::sjis("が壊れています（長さが違います）");
    case EntryOutcome::damaged_crc:
      return pavu::sjis("が壊れています（CRC が違います）");
    case EntryOutcome::write_failed:
      return pavu::sjis("を書き込めません（") + report.failure + pavu::sjis("）");
    default:
      return {};
  }
}

// What is said about one data file; empty when nothing is wrong with it.
std::string data_file_text(const FilingResult& result, std::string_view name, std::string_view partner,
                           DataFileState state, const EntryReport* last_report, bool partner_sound) {
  const std::string file(name);
  switch (state) {
    case DataFileState::missing:
      if (result.problem != ArchiveProblem::none)
        return file + pavu::sjis(" は書庫の読めた所にありません。");
      return file + pavu::sjis(" がありません。");
    case DataFileState::damaged:
    case DataFileState::not_written:
      return file + " " + (last_report ? entry_damage(*last_report) : pavu::sjis("が壊れています")) + pavu::sjis("。");
    case DataFileState::unpacked:
      if (result.filed) return {};
      // The file was sound and the failed rename has a line of its own in the report, so nothing
      // is said here.
      if (!result.rename_failure.empty()) return {};
      if (!partner_sound)
        return file + pavu::sjis(" は正しく読めましたが、") + std::string(partner) + pavu::sjis(" が使えないので捨てました。");
      return file + pavu::sjis(" は正しく読めましたが、書庫を登録しないので捨てました。");
  }
  return {};
}

// Goes by the planned outcome, since the report of a damaged race-card entry says damaged_crc, for
// example, and no longer race_cards. The last match is taken because later copies replace earlier
// ones. Returns null when there is none; otherwise the pointer holds only while `entries` is
// unchanged.
const EntryReport* last_of(const std::vector<EntryReport>& entries, EntryOutcome kind,
                           const std::vector<EntryOutcome>& planned) {
  const EntryReport* found = nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (planned[i] == kind) found = &entries[i];
  return found;
}

// Builds the report: a heading, the reasons, and last what now stands in the work folder. A
// failure to open the archive or to make the unpacking folder stands alone, as no entry was read
// then.
std::vector<std::string> failure_lines(const FilingResult& result, const std::vector<EntryOutcome>& planned,
                                       const UnpackLimits& limits) {
  const std::string cards = pavu::race_card_file_name(result.meeting_code);
  const std::string horses = pavu::horse_record_file_name(result.meeting_code);
  std::vector<std::string> lines;
  lines.push_back(pavu::sjis("書庫 ") + result.archive_name + pavu::sjis(" の出馬表と競走馬のファイルを登録できません:"));
  std::string kept = cards + pavu::sjis(" と ") + horses + pavu::sjis(" は元のままです。");
  if (!result.open_failure.empty()) {
    lines.push_back("  " + pavu::sjis("書庫を開けません（") + result.open_failure + pavu::sjis("）。"));
  } else if (!result.unpack_failure.empty()) {
    lines.push_back("  " + pavu::sjis("作業フォルダに展開できません（") + result.unpack_failure + pavu::sjis("）。"));
  } else {
    if (result.problem != ArchiveProblem::none) lines.push_back("  " + problem_text(result, limits));
    if (result.problem != ArchiveProblem::not_an_archive) {
      const bool cards_sound = result.race_cards == DataFileState::unpacked;
      const bool horses_sound = result.horse_records == DataFileState::unpacked;
      std::string text = data_file_text(result, kRaceCardFile, kHorseRecordFile, result.race_cards,
                                        last_of(result.entries, EntryOutcome::race_cards, planned), horses_sound);
      if (!text.empty()) lines.push_back("  " + text);
      text = data_file_text(result, kHorseRecordFile, kRaceCardFile, result.horse_records,
                            last_of(result.entries, EntryOutcome::horse_records, planned), cards_sound);
      if (!text.empty()) lines.push_back("  " + text);
      // Damage in the other entries spoils the archive too; the first one is named.
      std::size_t damaged = 0;
      const EntryReport* first = nullptr;
      for (std::size_t i = 0; i < result.entries.size(); ++i) {
        // The data files already have their lines above; they are known by their plan, because a
        // damaged one no longer carries a data-file outcome.
        if (is_data_file(planned[i]) || !is_damage(result.entries[i].outcome)) continue;
        if (!first) first = &result.entries[i];
        ++damaged;
      }
      if (first) {
        std::string text2 = shown(first->shown_name, 30) + " " + entry_damage(*first) + pavu::sjis("。");
        // With three damaged entries, the first is named and this adds that 2 more are unusable.
        if (damaged > 1) text2 += pavu::sjis("ほかに ") + number_text(damaged - 1) + pavu::sjis(" 個の項目も使えません。");
        lines.push_back("  " + text2);
      }
    }
    if (!result.rename_failure.empty()) {
      lines.push_back("  " + result.rename_failure);
      // The rename flag is still set here only when the new race cards took their name and the old
      // ones could not be put back, so the closing line must not claim that both files are
      // unchanged.
      if (result.race_cards_renamed) kept = cards + pavu::sjis(" は新しくなり、") + horses + pavu::sjis(" は元のままです。");
    }
  }
  lines.push_back("  " + kept);
  return lines;
}

// The report goes below the entries; when the entries would push it off the screen, the first
// entries give way.
void show_failure(Console& console, const FilingResult& result, const std::vector<EntryOutcome>& planned,
                  const UnpackLimits& limits) {
  std::vector<std::string> rows;
  for (const std::string& line : failure_lines(result, planned, limits))
    for (std::string& row : wrapped(line)) rows.push_back(std::move(row));
  const int report_rows = std::min(static_cast<int>(rows.size()), kRows - kFirstEntryRow + 1);
  // The report gets its rows first and the entries what is left. With 20 rows in all, a report of
  // 4 and 30 entries, the last 16 entries stay visible.
  const int entry_rows = std::min(static_cast<int>(result.entries.size()), kRows - kFirstEntryRow + 1 - report_rows);
  console.clear_rows(kFirstEntryRow, kRows);
  show_entries(console, result.entries, kFirstEntryRow, kFirstEntryRow + entry_rows - 1);
  console.set_text_colour(text_colour::white);
  int row = kFirstEntryRow + entry_rows;
  for (int i = 0; i < report_rows; ++i, ++row) {
    console.locate(row, 1);
    console.print(rows[static_cast<std::size_t>(i)]);
    console.clear_to_end_of_row();
  }
  console.bell();
}

// An end mark and the plain end of the file both count as a proper end of an archive.
ArchiveProblem problem_of(ArchiveLayout::End end) {
  switch (end) {
    case ArchiveLayout::End::cut_in_header:
      return ArchiveProblem::cut_in_header;
    case ArchiveLayout::End::cut_in_data:
      return ArchiveProblem::cut_in_data;
    case ArchiveLayout::End::no_header:
      return ArchiveProblem::no_header;
    case ArchiveLayout::End::end_mark:
    case ArchiveLayout::End::physical_end:
      break;
  }
  return ArchiveProblem::none;
}

// Compares the entries the library read with the archive's own headers.
void check_layout(FilingResult& result, const ArchiveLayout& layout, std::size_t entries_read) {
  // Needs a reading that ran until the library gave no more entries; after an early stop the count
  // would be too low and a good header would look damaged.
  if (result.problem != ArchiveProblem::none) return;
  result.problem_offset = layout.end_offset;
  if (entries_read < layout.headers) {
    // The library stopped at a header that stands complete in the file: it could not read it.
    result.problem = ArchiveProblem::damaged_header;
    // `starts` counts from 0 and problem_entry from 1: with 3 entries read of 5 headers, entry 4
    // is named, at starts[3].
    result.problem_entry = entries_read + 1;
    result.problem_offset = layout.starts[entries_read];
    return;
  }
  result.problem = problem_of(layout.end);
  // Set even when the archive ended properly, so problem_entry means something only while
  // `problem` is not `none`.
  result.problem_entry = layout.headers + 1;
  if (result.problem == ArchiveProblem::no_header && layout.headers == 0) {
    result.problem = ArchiveProblem::not_an_archive;
    result.problem_entry = layout.file_size == 0 ? 0 : 1;
  }
  // The library found more entries than there are headers by the archive's own count. The two
  // readings disagree, so the archive is refused.
  if (result.problem == ArchiveProblem::none && entries_read > layout.headers) {
    result.problem = ArchiveProblem::damaged_header;
    result.problem_entry = layout.headers + 1;
  }
}

}  // namespace

// Decides from the entry's header and name alone, without looking at the disk; file_archive checks
// for existing files. The kind is tested before the name, so a link called like a data file stays
// a link. Only the last part of the name is used: DATA/JRA#DEN1.DAT counts as the race cards.
// system_name is filled only for entries to be unpacked under their own name.
EntryPlan plan_entry(const ArchiveEntry& entry, std::string_view meeting_code) {
  static_cast<void>(meeting_code);
  const StoredName& name = entry.name;
  std::string base = name.parts.empty() ? std::string() : name.parts.back();
  switch (entry.kind) {
    case EntryKind::link:
      return {EntryOutcome::skipped_link, base, {}};
    case EntryKind::folder:
      return {EntryOutcome::skipped_folder, base, {}};
    case EntryKind::special:
      return {EntryOutcome::skipped_special, base, {}};
    case EntryKind::regular:
      break;
  }
  if (name.absolute) return {EntryOutcome::skipped_outside, base, {}};
  // A ".." anywhere refuses the entry, though the folder parts are not used for the file's name.
  for (const std::string& part : name.parts)
    if (part == "..") return {EntryOutcome::skipped_outside, base, {}};
  if (name.reading == NameReading::unusable || !is_usable_file_name(name.system_last))
    return {EntryOutcome::skipped_no_name, base, {}};
  if (same_ignoring_case(name.system_last, kRaceCardFile)) return {EntryOutcome::race_cards, base, {}};
  if (same_ignoring_case(name.system_last, kHorseRecordFile)) return {EntryOutcome::horse_records, base, {}};
  // Both the stored name and the one the file would get are tested, since a reserved name might
  // show in only one of the two spellings.
  if (is_reserved_name(base) || is_reserved_name(pavu::utf8_to_sjis(name.system_last)))
    return {EntryOutcome::skipped_reserved, base, {}};
  return {EntryOutcome::unpacked, base, name.system_last};
}

// Failures to open the archive or to make the unpacking folder are caught and noted in the result.
// Each entry must be unpacked before the reader goes on to the next, because unpack_entry reads
// the current one.
FilingResult file_archive(Console& console, const WorkFolder& work, std::string_view file_name,
                          const UnpackLimits& limits) {
  static const std::string unpacking = pavu::sjis("　　　　　解凍中です　　　　");
  static const std::string renamed = pavu::sjis("     リネーム終了しました 　");
  FilingResult result;
  // The name as text, for the screen and the meeting code; the archive itself is opened under the
  // system's name as the directory gave it.
  const std::string sjis_name = pavu::utf8_to_sjis(file_name);
  result.archive_name = sjis_name.substr(0, 11);
  // A name such as 1234567.LZH gives the meeting code 1234567 and is shown whole in 11 bytes.
  // substr takes what there is of a shorter name.
  result.meeting_code = sjis_name.substr(0, 7);

  std::vector<EntryOutcome> planned;  // what each entry was meant to become
  std::string cards, horses;          // the checked data files in the unpacking folder
  // For each entry: its file in the unpacking folder while it waits to be moved in, and its name.
  std::vector<std::string> waiting, names;
  std::optional<UnpackFolder> folder;
  std::optional<LzhReader> opened;
  try {
    // The archive is opened first, so one that cannot be opened needs no unpacking folder; the
    // inner try keeps the two failures in separate fields.
    opened.emplace(work, std::string(file_name));
    try {
      folder.emplace(work);
    } catch (const pavu::FileError& error) {
      result.unpack_failure = error.failure();
    }
  } catch (const pavu::FileError& error) {
    result.open_failure = error.failure();
  }
  if (opened && folder) {
    LzhReader& reader = *opened;
    std::uint64_t total = 0;
    std::size_t read = 0;
    bool stopped = false;
    while (std::optional<ArchiveEntry> entry = reader.next()) {
      ++read;
      EntryPlan plan = plan_entry(*entry, result.meeting_code);
      if (plan.outcome == EntryOutcome::unpacked &&
          work.kind_of_system_name(plan.system_name) != WorkFolder::Kind::absent)
        plan.outcome = EntryOutcome::skipped_existing;
      EntryReport report{entry->shown_name(), entry->length, 0, plan.outcome, {}};
      std::string file_of_entry;
      // Special entries are read and checked as well, though never kept; links and folders are
      // just listed.
      const bool has_data = entry->kind == EntryKind::regular || entry->kind == EntryKind::special;
      if (has_data) {
        // An unwanted entry is still decompressed, with no folder, because damage in it spoils the
        // archive like damage in any other.
        const bool keep = !is_skip(plan.outcome);
        if (keep && entry->known_method && entry->length <= limits.entry) {
          // The declared length is tested before unpacking. With 900 bytes kept and a limit of
          // 1000, an entry of 100 passes and one of 101 stops the run. Entries with an unknown
          // method or too great a length skip this test, as unpack_entry refuses them itself.
          if (total + entry->length > limits.archive) {
            result.problem = ArchiveProblem::too_large;
            result.problem_entry = read;
            report.outcome = EntryOutcome::beyond_limit;
            stopped = true;
          } else if (std::optional<std::uint64_t> free = work.free_bytes(); free && *free < entry->length) {
            // Reported as a full disk before anything is written. When the free space is not
            // known, the entry is simply tried.
            report.outcome = EntryOutcome::write_failed;
            report.failure = std::strerror(ENOSPC);
            stopped = true;
          }
        }
        if (!stopped) {
          Unpacked unpacked = unpack_entry(reader, *entry, keep ? &*folder : nullptr, limits.entry);
          // Entries that were only checked take no room, so they do not count towards the archive
          // limit.
          total += keep ? unpacked.written : 0;
          report.unpacked = unpacked.written;
          if (unpacked.outcome != EntryOutcome::unpacked) {
            report.outcome = unpacked.outcome;
            report.failure = unpacked.failure;
          }
          // A later copy of a data file replaces an earlier one, as unpacking over it would.
          const DataFileState state = unpacked.outcome == EntryOutcome::unpacked       ? DataFileState::unpacked
                                      : unpacked.outcome == EntryOutcome::write_failed ? DataFileState::not_written
                                                                                       : DataFileState::damaged;
          if (plan.outcome == EntryOutcome::race_cards) {
            // The earlier copy goes even when the later one is damaged: `cards` is then empty and
            // the state says damaged, so the archive is refused rather than filed with the older
            // copy.
            if (!cards.empty()) folder->remove_entry(cards);
            cards = unpacked.file;
            result.race_cards = state;
            result.race_cards_failure = unpacked.failure;
          } else if (plan.outcome == EntryOutcome::horse_records) {
            if (!horses.empty()) folder->remove_entry(horses);
            horses = unpacked.file;
            result.horse_records = state;
            result.horse_records_failure = unpacked.failure;
          } else if (plan.outcome == EntryOutcome::unpacked && !unpacked.file.empty()) {
            // A later entry of the same name replaces an earlier one of this archive.
            for (std::size_t i = 0; i < waiting.size(); ++i) {
              if (waiting[i].empty() || names[i] != plan.system_name) continue;
              folder->remove_entry(waiting[i]);
              waiting[i].clear();
            }
            file_of_entry = unpacked.file;
          }
        }
      }
      // These four lists grow together, one place for each entry read, so an index means the same
      // entry in all of them. The plan is kept beside the report because damage overwrites the
      // reported outcome.
      planned.push_back(plan.outcome);
      waiting.push_back(file_of_entry);
      names.push_back(plan.system_name);
      result.entries.push_back(std::move(report));
      show_entries(console, result.entries, kFirstEntryRow, kRows);
      if (stopped) break;
    }
    // After a stop the library has not seen every entry, so a comparison with the headers would
    // prove nothing.
    if (!stopped) {
      const ArchiveLayout layout = reader.layout();
      check_layout(result, layout, read);
    }
  }

  console.set_text_colour(text_colour::red);
  console.locate(5, 24);
  console.print(unpacking);

  // Also false when the archive or the unpacking folder could not be opened, as `folder` is then
  // empty. Past the test below, `folder` may therefore be used.
  bool sound = folder && result.problem == ArchiveProblem::none;
  for (const EntryReport& report : result.entries)
    if (is_damage(report.outcome)) sound = false;
  if (sound && result.race_cards == DataFileState::unpacked && result.horse_records == DataFileState::unpacked) {
    const std::string cards_name = pavu::race_card_file_name(result.meeting_code);
    const std::string horses_name = pavu::horse_record_file_name(result.meeting_code);
    // The old race-card file is kept aside, so that it comes back should the horse records not take
    // their name: the pair is replaced whole or not at all.
    const bool kept_aside = folder->keep_aside(system_name(cards_name));
    int error = folder->move_replacing(cards, system_name(cards_name));
    if (error == 0) {
      result.race_cards_renamed = true;
      error = folder->move_replacing(horses, system_name(horses_name));
      if (error == 0) {
        result.filed = true;
      } else {
        result.rename_failure = horses_name + pavu::sjis(" にできません（") + std::strerror(error) + pavu::sjis("）。");
        // The flag is cleared only when the old state is really back; otherwise it stays set and
        // the report says that the race cards are new.
        if (folder->put_back(system_name(cards_name), kept_aside)) result.race_cards_renamed = false;
      }
    } else {
      result.rename_failure = cards_name + pavu::sjis(" にできません（") + std::strerror(error) + pavu::sjis("）。");
    }
  }
  // The other entries follow the pair, under names no file has taken; a refused archive leaves none.
  for (std::size_t i = 0; i < result.entries.size(); ++i) {
    EntryReport& report = result.entries[i];
    if (report.outcome != EntryOutcome::unpacked && !is_data_file(report.outcome)) continue;
    // Sound entries of a refused archive change to discarded; damaged and skipped ones keep their
    // outcome, which tells the reason.
    if (!result.filed) {
      report.outcome = EntryOutcome::discarded;
      continue;
    }
    // An entry replaced by a later one of the same name has no waiting file left; its report stays
    // as it is.
    if (report.outcome != EntryOutcome::unpacked || waiting[i].empty()) continue;
    const int error = folder->move_to_new_name(waiting[i], names[i]);
    // The name was free when the entry was planned but has been taken since; the file that stands
    // there is kept.
    if (error == EEXIST) {
      report.outcome = EntryOutcome::skipped_existing;
    } else if (error != 0) {
      // This comes after the pair was filed and does not undo it: `filed` stays true and only this
      // entry's line shows the failure.
      report.outcome = EntryOutcome::write_failed;
      report.failure = std::strerror(error);
    }
  }
  folder.reset();
  opened.reset();
  if (result.filed) {
    show_entries(console, result.entries, kFirstEntryRow, kRows);
    console.set_text_colour(text_colour::red);
    console.locate(5, 24);
    console.print(renamed);
  } else {
    show_failure(console, result, planned, limits);
  }
  return result;
}

}  // namespace kalvo
