#include "predictor/race/unreadable_day.h"

#include <vector>

#include "common/sjis.h"
#include "predictor/race/record_layout.h"

namespace pavu {

std::optional<std::string> unreadable_line_reason(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) return "a NUL byte";
  // The conversion shows every byte that is no Shift-JIS as U+FFFD.
  if (sjis_to_utf8(line).find("\xEF\xBF\xBD") != std::string::npos) return "not Shift-JIS text";
  return std::nullopt;
}

namespace {

// The first line of the text that cannot be read, as "line N cannot be read (reason)".
std::optional<std::string> first_unreadable_line(std::string_view content, bool race_cards) {
  const std::vector<std::string_view> lines = line_views(content);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<std::string> reason = unreadable_line_reason(lines[i]);
    if (!reason && race_cards && !lines[i].empty()) {
      const std::string_view runners = cut_field(lines[i], race_card_field::kRunners);
      if (runners.find_first_of("0123456789") == std::string_view::npos)
        reason = "no number of runners at bytes 106-107";
    }
    if (reason) return "line " + std::to_string(i + 1) + " cannot be read (" + *reason + ")";
  }
  return std::nullopt;
}

}  // namespace

void require_readable_day(const std::string& race_card_path, const std::string& horse_record_path,
                          std::string_view day_text) {
  const std::string opening = sjis_to_utf8(day_text) + " has no race that can be predicted: ";
  if (std::optional<std::string> line = first_unreadable_line(read_text_file(race_card_path), true))
    throw UnreadableDay(race_card_path, opening + *line);
  std::string horse_records;
  try {
    horse_records = read_text_file(horse_record_path);
  } catch (const FileError&) {
    return;  // never opened by the run: every race was passed over before its runners were read
  }
  if (std::optional<std::string> line = first_unreadable_line(horse_records, false))
    throw UnreadableDay(horse_record_path, opening + *line);
}

}  // namespace pavu
