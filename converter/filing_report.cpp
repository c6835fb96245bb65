/*
 * Turns the result of filing one archive into Shift-JIS text on the console, both while the
 * archive is read and after it is settled. file_archive_shown drives it: file_archive calls
 * FilingReport::progress at its stages, and FilingReport::outcome then draws the final result. On
 * success that is the entry lines and a closing message; on failure the lines built from
 * FilingResult are wrapped and share the area from row 6 down with the entry lines. The text
 * builders only return strings, so drawing stays in show_entries, show_failure and the two
 * FilingReport methods, which also flush the console.
 */
#include "converter/filing_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/data_file_names.h"
#include "common/sjis.h"
#include "converter/unpack_folder.h"

namespace kalvo {

namespace {

// The first rows of the entry lines and the last row of the screen.
constexpr int kFirstEntryRow = 6;

// Columns a Shift-JIS text takes on the screen.
std::size_t columns_of(std::string_view sjis) { return sjis.size(); }

// At most `width` columns of a name, never half a character; control bytes show as "?".
std::string shown(std::string_view name, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    auto b = static_cast<unsigned char>(name[i]);
    std::size_t len = pavu::sjis_char_length(name, i);
    // The result can be one column short of the width: with 5 allowed and 4 taken, a double-byte
    // character is left out whole. Callers that need a fixed width must pad by the returned size.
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

// The failure field holds a different thing for each outcome: a limit in MiB, a compression method
// or the reason a write failed. The method is cut to 5 columns here, so that its length cannot
// push the closing words off the row.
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
      return pavu::sjis("展開しません（上限の ") + report.failure + pavu::sjis(" MiB を超えます）");
    case EntryOutcome::unknown_method:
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
  // The name is cut to 30 columns first, so the padding count 30 - name.size() cannot wrap below
  // zero. With 2 blanks, 30 for the name, 10 for the length and 2 more blanks, the outcome starts
  // at column 45. A length of more than 10 digits moves it to the right, and the final cut still
  // keeps the line within the row.
  std::string name = shown(report.shown_name, 30);
  char length[24];
  std::snprintf(length, sizeof length, "%10llu", static_cast<unsigned long long>(report.length));
  std::string line = "  " + name + std::string(30 - name.size(), ' ') + length + "  " + outcome_text(report);
  return shown(line, kColumns);
}

// Yellow is for entries passed over on purpose; everything else is green, damaged entries
// included, so the text alone tells those apart.
int entry_colour(EntryOutcome outcome) {
  return is_skip(outcome) ? text_colour::yellow : text_colour::green;
}

// Shows the last entries that fit in rows first..last.
void show_entries(Console& console, const std::vector<EntryReport>& entries, int first, int last) {
  const int rows = std::max(last - first + 1, 0);
  // With 25 entries and rows 6 to 25, 20 rows are free and drawing starts at index 5. When last is
  // first - 1 there are no rows, from equals the entry count and nothing is drawn; show_failure
  // relies on this when the report takes all the room.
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
    if (columns_of(row) + len > static_cast<std::size_t>(kColumns)) {
      rows.push_back(row);
      // The indent counts towards the width of the new row, so a continuation row holds four
      // columns less text. An empty text still gives one empty row.
      row = "    ";
    }
    row.append(text, i, len);
    i += len;
  }
  rows.push_back(row);
  return rows;
}

std::string number_text(std::uint64_t n) { return std::to_string(n); }

std::string problem_text(const FilingResult& result, const UnpackLimits& limits) {
  const std::string entry = number_text(result.problem_entry), offset = number_text(result.problem_offset);
  switch (result.problem) {
    case ArchiveProblem::none:
      break;
    case ArchiveProblem::not_an_archive:
      // The words for an empty file need offset 0, entry 0 and no entries together; if one of them
      // differs, the general message is used.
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
      // The limit is kept in bytes, and shifting by 20 gives whole MiB: 268435456 shows as 256.
      return pavu::sjis("書庫が大きすぎます（展開すると ") + number_text(limits.archive >> 20) +
             pavu::sjis(" MiB の上限を超えます）。");
  }
  return {};
}

// Each text is the rest of a sentence and starts with a particle, so the caller puts the name
// before it and the full stop after it. Outcomes without a case here give an empty text.
std::string entry_damage(const EntryReport& report) {
  switch (report.outcome) {
    case EntryOutcome::too_large:
      return pavu::sjis("は上限の ") + report.failure + pavu::sjis(" MiB を超えています");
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
      // The order matters: a full disk or a problem in the archive may have ended the reading
      // before this file was reached, so the plain statement that it is absent is made only when
      // neither holds.
      if (result.stopped_for_room) return file + pavu::sjis(" は読んでいません（ディスクがいっぱいです）。");
      if (result.problem != ArchiveProblem::none)
        return file + pavu::sjis(" は書庫の読めた所にありません。");
      return file + pavu::sjis(" がありません。");
    case DataFileState::empty:
      return file + pavu::sjis(" が空です（0 バイト）。");
    case DataFileState::damaged:
    case DataFileState::not_written:
      return file + " " + (last_report ? entry_damage(*last_report) : pavu::sjis("が壊れています")) + pavu::sjis("。");
    case DataFileState::unpacked:
      if (result.filed) return {};
      // failure_lines prints the rename failure itself, so a sound file gets no line of its own
      // then.
      if (!result.rename_failure.empty()) return {};
      if (!partner_sound)
        return file + pavu::sjis(" は正しく読めましたが、") + std::string(partner) + pavu::sjis(" が使えないので捨てました。");
      return file + pavu::sjis(" は正しく読めましたが、書庫を登録しないので捨てました。");
  }
  return {};
}

// Matches what the entry was planned to be, not its outcome, because a damaged data file has a
// damage outcome and would not be found by that. If several entries match, the last one wins. The
// pointer refers into the vector and holds only while that is unchanged.
const EntryReport* last_of(const std::vector<EntryReport>& entries, EntryOutcome kind) {
  const EntryReport* found = nullptr;
  for (const EntryReport& entry : entries)
    if (entry.planned == kind) found = &entry;
  return found;
}

std::vector<std::string> failure_lines(const FilingResult& result, const UnpackLimits& limits) {
  const std::string cards = pavu::race_card_file_name(result.meeting_code);
  const std::string horses = pavu::horse_record_file_name(result.meeting_code);
  std::vector<std::string> lines;
  lines.push_back(pavu::sjis("書庫 ") + result.archive_name + pavu::sjis(" の出馬表と競走馬のファイルを登録できません:"));
  // The closing line says what now stands on disk. Unchanged files are the default, and only a
  // rename failure below can replace it.
  std::string kept = cards + pavu::sjis(" と ") + horses + pavu::sjis(" は元のままです。");
  if (!result.open_failure.empty()) {
    lines.push_back("  " + pavu::sjis("書庫を開けません（") + result.open_failure + pavu::sjis("）。"));
  } else if (!result.unpack_failure.empty()) {
    lines.push_back("  " + pavu::sjis("作業用フォルダ ") + kUnpackFolder + pavu::sjis(" に展開できません（") +
                    result.unpack_failure + pavu::sjis("）。"));
  } else {
    if (result.problem != ArchiveProblem::none) lines.push_back("  " + problem_text(result, limits));
    // For something that is not an archive, lines about absent data files would add nothing to the
    // problem already named.
    if (result.problem != ArchiveProblem::not_an_archive) {
      const bool cards_sound = result.race_cards == DataFileState::unpacked;
      const bool horses_sound = result.horse_records == DataFileState::unpacked;
      std::string text = data_file_text(result, kRaceCardFile, kHorseRecordFile, result.race_cards,
                                        last_of(result.entries, EntryOutcome::race_cards), horses_sound);
      if (!text.empty()) lines.push_back("  " + text);
      text = data_file_text(result, kHorseRecordFile, kRaceCardFile, result.horse_records,
                            last_of(result.entries, EntryOutcome::horse_records), cards_sound);
      if (!text.empty()) lines.push_back("  " + text);
      // Damage in the other entries spoils the archive too; the first one is named.
      std::size_t damaged = 0;
      const EntryReport* first = nullptr;
      for (const EntryReport& entry : result.entries) {
        // The two data files have had their own lines above, so they are left out of this count.
        if (is_data_file(entry.planned) || !is_damage(entry.outcome)) continue;
        if (!first) first = &entry;
        ++damaged;
      }
      if (first) {
        std::string text2 = shown(first->shown_name, 30) + " " + entry_damage(*first) + pavu::sjis("。");
        // With three damaged entries the first is named and the text adds that 2 others are
        // unusable.
        if (damaged > 1) text2 += pavu::sjis("ほかに ") + number_text(damaged - 1) + pavu::sjis(" 個の項目も使えません。");
        lines.push_back("  " + text2);
      }
    }
    if (!result.rename_failure.empty()) {
      lines.push_back("  " + result.rename_failure);
      // Tested before race_cards_renamed, so that a fully replaced pair is not reported as half
      // replaced.
      if (result.pair_replaced) {
        kept = cards + pavu::sjis(" と ") + horses + pavu::sjis(" は新しくなりましたが、ディスクに残ったか分かりません。");
      } else if (result.race_cards_renamed) {
        kept = cards + pavu::sjis(" は新しくなり、") + horses + pavu::sjis(" は元のままです。");
      }
    }
  }
  lines.push_back("  " + kept);
  return lines;
}

// The report goes below the entries; when the entries would push it off the screen, the first
// entries give way.
void show_failure(Console& console, const FilingResult& result, const UnpackLimits& limits) {
  std::vector<std::string> rows;
  for (const std::string& line : failure_lines(result, limits))
    for (std::string& row : wrapped(line)) rows.push_back(std::move(row));
  // The report gets its rows first and the entries share what is left. On a screen of 25 rows, 20
  // are available from row 6: a report of 5 rows and 18 entries leaves 15 entry rows, so entries 4
  // to 18 show and the report starts at row 21. A report longer than the area loses its last rows.
  const int report_rows = std::min(static_cast<int>(rows.size()), kRows - kFirstEntryRow + 1);
  const int entry_rows = std::min(static_cast<int>(result.entries.size()), kRows - kFirstEntryRow + 1 - report_rows);
  // Progress has already drawn entry lines here, and the report may use fewer rows than they did.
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

// This text and the renaming message in outcome are both 28 columns wide, blanks included, as is
// the loading message run_pass prints at the same place. Each therefore covers the one before it
// without clearing the row; keep the widths equal when changing the words.
const std::string& unpacking_text() {
  static const std::string text = pavu::sjis("　　　　　解凍中です　　　　");
  return text;
}

// The entry lines are drawn again at most so often while an archive is read.
constexpr std::chrono::milliseconds kRedrawSpacing{50};

}  // namespace

void FilingReport::progress(FilingStage stage, const FilingResult& result) {
  const auto now = std::chrono::steady_clock::now();
  // Only entry_read is held back; other stages are drawn at once. For entries read at 0, 20 and 60
  // ms, the second is skipped and the third drawn. Nothing is lost by skipping, since each drawing
  // starts from the full entry list.
  if (stage == FilingStage::entry_read && last_drawn_ && now < *last_drawn_ + kRedrawSpacing) return;
  show_entries(console_, result.entries, kFirstEntryRow, kRows);
  if (stage == FilingStage::archive_read) {
    console_.set_text_colour(text_colour::red);
    console_.locate(5, 24);
    console_.print(unpacking_text());
  }
  console_.flush();
  last_drawn_ = now;
}

void FilingReport::outcome(const FilingResult& result) {
  static const std::string renamed = pavu::sjis("     リネーム終了しました 　");
  if (result.filed) {
    // Drawn again because the last progress calls may have been skipped and outcomes may have
    // changed since.
    show_entries(console_, result.entries, kFirstEntryRow, kRows);
    console_.set_text_colour(text_colour::red);
    console_.locate(5, 24);
    console_.print(renamed);
  } else {
    show_failure(console_, result, limits_);
  }
  console_.flush();
}

// The same limits go to the report and to the filing, so the limit named in a message is the one
// applied. The callback holds report by reference, which is sound because report outlives the
// call. If file_archive throws, no outcome is drawn and the exception goes on to the caller.
FilingResult file_archive_shown(Console& console, const WorkFolder& work, std::string_view file_name,
                                const UnpackLimits& limits) {
  FilingReport report(console, limits);
  FilingResult result = file_archive(
      work, file_name, [&](FilingStage stage, const FilingResult& so_far) { report.progress(stage, so_far); }, limits);
  report.outcome(result);
  return result;
}

}  // namespace kalvo
