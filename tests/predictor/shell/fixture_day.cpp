/*
 * Builds the input of a small meeting day as fixed-position text and files it in a scratch folder.
 * The line builders put each field at its byte position, counted from 1, and the two fixture
 * functions combine them into race cards and the matching horse records. ScratchDay creates the
 * folders and the configuration first, after which file_fixture_day writes the lines under a
 * meeting code. Names are converted to Shift-JIS before they are padded, since positions count
 * bytes.
 */
#include "fixture_day.h"

#include "common/sjis.h"
#include "common/text_file.h"
#include "tests/support/fixed_line.h"

namespace pavu::test {

namespace {

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The name field is 18 bytes: three full-width characters take 6 and get 12 blanks, and a longer
// name is cut at byte 18 even inside a character.
std::string padded_name(std::string_view sjis_name) {
  std::string name(sjis_name);
  name.resize(18, ' ');
  return name;
}

}  // namespace

std::string race_card_line(int distance, std::string_view track_code, int runners) {
  // The fields sit close together: a four-digit distance fills bytes 99 to 102, right before the
  // track code at 103, and the runner count ends at 107, the length asked for.
  return FixedLine()
      .put(1, "05").put(3, "96").put(5, "5").put(6, "8").put(9, "1215")
      .put(14, "12").put(16, "35")
      .put(18, "FIXTURE STAKES")
      .put(81, "13")
      .put(87, "005016999701")
      .put(99, std::to_string(distance))
      .put(103, track_code)
      .put(106, two_digits(runners))
      .str(107);
}

std::string horse_record_line(std::string_view sjis_name, int pace) {
  constexpr std::size_t kFirstBlock = 638, kBlockLength = 136;
  FixedLine line;
  line.put(10, padded_name(sjis_name)).put(166, "0").put(362, "002001001003");  // seven recorded starts
  for (std::size_t k = 0; k < 5; ++k) {
    const std::size_t at = kFirstBlock + kBlockLength * k;
    // The digits are minutes, seconds and tenths, but the sum is plain integer addition with no
    // carry at 60 seconds, so it must stay below 1600. The largest pace in use, 28, gives 1355 +
    // 28 + 12 = 1395 in the fifth race.
    const int time = 1355 + pace + static_cast<int>(k) * 3;  // 1 min 35.5 s and slower
    // The month falls from 11 to 07 over the five blocks, so the newest race comes first.
    line.put(at + 0, " 5").put(at + 2, "96").put(at + 10, two_digits(11 - static_cast<int>(k)) + "20")
        .put(at + 17, "16").put(at + 21, "10").put(at + 32, " 9").put(at + 31, "1")
        .put(at + 75, two_digits(1 + (pace + static_cast<int>(k)) % 9)).put(at + 79, " ")
        .put(at + 80, std::to_string(time)).put(at + 84, "550").put(at + 120, two_digits(1 + pace % 7));
  }
  // The fifth block starts at 638 + 4 × 136 = 1182 and ends at byte 637 + 680 = 1317, the length
  // of the line.
  return line.str(kFirstBlock - 1 + 5 * kBlockLength);
}

std::vector<std::string> fixture_race_cards() {
  return {race_card_line(1600, "10", 5), race_card_line(1200, "24", 3), race_card_line(1600, "24", 6)};
}

std::vector<std::string> fixture_horse_records() {
  const char* names[] = {"サクラ", "ハヤテ", "ミドリ", "ツバサ", "ホクト", "アサヒ"};
  std::vector<std::string> lines;
  // The three loops write 5, 3 and 6 records, the runner counts of fixture_race_cards in the same
  // order. The cards carry no horse names, so change both together.
  for (int i = 0; i < 5; ++i) lines.push_back(horse_record_line(sjis(names[i]), i * 7));
  for (int i = 0; i < 3; ++i) lines.push_back(horse_record_line(sjis(names[i]), i * 5));
  // Takes the names in reverse and gives the paces 0, 11, 5, 16, 10 and 4, all different.
  for (int i = 0; i < 6; ++i) lines.push_back(horse_record_line(sjis(names[5 - i]), (i * 11) % 17));
  return lines;
}

namespace {

// The test's name in the folder's name, so that a folder left by a crashed run says whose it is.
std::string stem_of(std::string_view test_name) {
  std::string stem = "pavu-windows-" + std::string(test_name);
  // Parameterised test names contain slashes, which would otherwise be read as folder separators.
  for (char& c : stem)
    if (c == '/') c = '_';
  return stem;
}

}  // namespace

// root_ is read from folder_, so folder_ must stay declared first in the class.
ScratchDay::ScratchDay(std::string_view test_name) : folder_(stem_of(test_name)), root_(folder_.path()) {
  std::filesystem::create_directories(root_ / "data");
  std::filesystem::create_directories(root_ / "out");
  write_config(data_folder() + "," + output_folder() + "\r\n");
}

void ScratchDay::write_data_file(std::string_view name, const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  write_text_file(data_folder() + std::string(name), text);
}

void ScratchDay::file_fixture_day(std::string_view meeting_code, bool with_horse_records) const {
  write_data_file("R" + std::string(meeting_code) + ".JRA", fixture_race_cards());
  // Passing false only skips the horse-record file; one written by an earlier call stays in place.
  if (with_horse_records) write_data_file("H" + std::string(meeting_code) + ".JRA", fixture_horse_records());
}

void ScratchDay::write_config(std::string_view text) const { write_text_file((root_ / "PAVU.CFG").string(), text); }

std::string ScratchDay::read(const std::filesystem::path& relative) const {
  // The path must be relative: joining an absolute one would discard the root.
  return read_file(root_ / relative);
}

}  // namespace pavu::test
