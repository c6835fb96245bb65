// A meeting day of which no race was predicted: whether that is the predictor's own rules at work (every
// race excluded, too small or too large a field) or lines that cannot be read at all (a file in another
// encoding, lines of NULs, no digits where the number of runners belongs), which passes every race over
// just as silently and is a failure of the day's files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text_file.h"

namespace pavu {

// The failure of a day whose lines cannot be read: its path is the file, its failure names the day and
// the first such line.
class UnreadableDay : public FileError {
 public:
  using FileError::FileError;
};

// Why a line of a day's file cannot be read, or nothing when it can: a NUL byte, bytes that are no
// Shift-JIS text. An empty line can be read (a file ending in two line ends has one).
std::optional<std::string> unreadable_line_reason(std::string_view line);

// Called when no race of the day was predicted. Throws UnreadableDay when a line of the race-card file,
// or of the horse-record file when it is there, cannot be read, or a race-card line that is not empty
// has no digit where its number of runners belongs (bytes 106-107); returns when every line could be
// read, so that the races were passed over by the predictor's own rules.
void require_readable_day(const std::string& race_card_path, const std::string& horse_record_path,
                          std::string_view day_text);

}  // namespace pavu
