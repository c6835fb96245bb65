// Builders for the fixed-position lines of race-card and horse-record files, and a scratch folder for
// the files of a fixture day.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "tests/support/fixed_line.h"
#include "tests/support/temp_folder.h"

namespace pavu::test {

using test::FixedLine;

struct CardFields {
  std::string track = "10";                   // bytes 103-104
  std::string breed_and_age = "13";           // bytes 81-82
  std::string class_codes = "005016999701";   // bytes 87-98
  std::string runners = "10";                 // bytes 106-107
  std::string distance = "1600";              // bytes 99-102
  std::string race_name = "TEST STAKES";      // bytes 18-77
};

inline std::string race_card_line(const CardFields& fields) {
  return FixedLine()
      .put(1, "05")
      .put(3, "96")
      .put(5, "5")
      .put(6, "8")
      .put(9, "1215")
      .put(14, "15")
      .put(16, "40")
      .put(18, fields.race_name)
      .put(81, fields.breed_and_age)
      .put(87, fields.class_codes)
      .put(99, fields.distance)
      .put(103, fields.track)
      .put(106, fields.runners)
      .extend_to(110)
      .str();
}

// One past-race block, fields at their offsets from the block's first byte.
struct BlockFields {
  std::string course_number = " 5";   // offset 0
  std::string distance = "16";        // offset 17
  std::string track = "10";           // offset 21
  std::string going = "1";            // offset 31 (the byte after it is the runner count's first)
  std::string runners = " 9";         // offset 32
  std::string status = " ";           // offset 79
  std::string time = "1355";          // offset 80
  std::string weight = "550";         // offset 84
};

struct RunnerFields {
  std::string name = "HORSE";
  std::string exclusion = "0";        // byte 166
  std::string counts = "005";         // put at byte 362: the first count of group 1, and on
  std::vector<BlockFields> blocks = std::vector<BlockFields>(5);
};

// The lines as the loading takes them: views of the lines held here.
inline std::vector<std::string_view> line_views_of(const std::vector<std::string>& lines) {
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

inline constexpr std::size_t kBlock1 = 638, kBlockLength = 136;

inline std::string runner_line(const RunnerFields& fields) {
  FixedLine line;
  line.put(10, fields.name).put(166, fields.exclusion).put(362, fields.counts).extend_to(409);
  for (std::size_t k = 0; k < fields.blocks.size(); ++k) {
    const BlockFields& b = fields.blocks[k];
    std::size_t start = kBlock1 + kBlockLength * k;
    // The runner count is put first: the going code's byte overlaps it only when a test says so.
    line.put(start + 32, b.runners)
        .put(start + 0, b.course_number)
        .put(start + 2, "96")
        .put(start + 10, "1201")
        .put(start + 17, b.distance)
        .put(start + 21, b.track)
        .put(start + 31, b.going)
        .put(start + 75, " 3")
        .put(start + 79, b.status)
        .put(start + 80, b.time)
        .put(start + 84, b.weight)
        .put(start + 120, " 2")
        .extend_to(start + kBlockLength);
  }
  return line.str();
}

// A scratch folder removed after the test; folder() is its path with the separator, as the
// configuration's folder texts are plain prefixes.
class ScratchFolder {
 public:
  std::string folder() const { return temp_.prefix(); }
  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    write_text_file(folder() + name, text);
  }

 private:
  test::TempFolder temp_;
};

}  // namespace pavu::test
