/*
 * Checks the betting and report outputs line by line against layouts written out here and collects
 * a text for each rule found broken. Checker splits the texts with crlf_lines and passes the lines
 * to parser functions, which walk them with a Cursor and return the facts they hold, or nothing
 * when the layout is broken. The betting output has to come first: it fills course_name_ and
 * bets_, which the report blocks are then compared with.
 */
#include "output_layout.h"

#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "common/sjis.h"

namespace pavu::fuzz {

namespace {

constexpr std::size_t kNameBytes = 18;
constexpr int kMaxRunners = 18;

// The layouts' fixed texts, written out here rather than taken from the code under test.
struct FixedTexts {
  std::string rating_header_file = sjis("No.　 馬       名      総合 LK  芝均  芝最  ダ均  ダ最  人気  安定  印  休");
  std::string rating_header_window =
      sjis("  No.　 馬       名        総合 LK  芝均 芝最  ダ均 ダ最  人気 安定  印  休");
  std::string place_header_file = sjis("馬番  　馬    名         １着率　 ２着率　 ３着率   ４着率   ５着率");
  std::string place_header_window = sjis("馬番  　馬    名            １着率　 ２着率　 ３着率   ４着率   ５着率");
  // Indexed by rank: entries 1 to 6 belong to those ranks and entry 0 serves every other rank, so
  // the order matters. △ stands twice because ranks 4 and 5 share it.
  std::array<std::string, 7> marks = {sjis("‥"), sjis("◎"), sjis("○"), sjis("▲"),
                                      sjis("△"), sjis("△"), sjis("×")};
  std::array<std::string, 4> rest_marks = {sjis("▽"), sjis("▼"), sjis("×"), sjis("‥")};
  std::string open = sjis("［"), close = sjis("］"), race_mark = sjis("Ｒ"), metre_mark = sjis("Ｍ");
  std::string year_mark = sjis("年 "), meeting_mark = sjis(" 回 "), report_day_mark = sjis(" 日目  "),
              betting_day_mark = sjis(" 日目 "), month_mark = sjis("月"), day_mark = sjis("日");
  std::string start_mark = sjis(" 発走］");
  std::string banner = sjis("「ＰＡＶＵ for WIN v1.02」");
};

const FixedTexts& texts() {
  // Built on the first call and shared afterwards, so the conversions to Shift-JIS are not
  // repeated for each line.
  static const FixedTexts fixed;
  return fixed;
}

// Lines of a text whose every line ends with CR LF.
std::vector<std::string_view> crlf_lines(std::string_view text, std::string_view what, std::vector<std::string>& problems) {
  // The views point into text, which must outlive them. Empty text gives no lines and no problem,
  // and a closing CR LF adds no empty line after it: "a\r\nb\r\n" gives "a" and "b".
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) {
      problems.push_back(std::string(what) + ": last line has no CR LF");
      lines.push_back(text.substr(pos));
      break;
    }
    std::string_view line = text.substr(pos, end - pos);
    if (line.find('\n') != std::string_view::npos) problems.push_back(std::string(what) + ": bare LF inside a line");
    lines.push_back(line);
    pos = end + 2;
  }
  return lines;
}

// Reads a line from left to right against its layout.
class Cursor {
 public:
  explicit Cursor(std::string_view line) : line_(line) {}

  // Moves on only when the text matches; a miss leaves the position alone, which lets callers try
  // an optional text or one choice after another. No method moves pos_ past the end, so
  // substr(pos_) cannot throw.
  bool literal(std::string_view text) {
    if (line_.substr(pos_, text.size()) != text) return false;
    pos_ += text.size();
    return true;
  }
  // Any n bytes (fields copied from the data files).
  std::optional<std::string_view> bytes(std::size_t n) {
    if (line_.size() - pos_ < n) return std::nullopt;
    std::string_view out = line_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  // min_digits or more decimal digits.
  std::optional<long> digits(std::size_t min_digits, std::size_t max_digits = 9) {
    // Reading stops at max_digits even if more digits follow; the surplus is left for the caller's
    // next step. Too few digits put the position back.
    std::size_t start = pos_;
    while (pos_ < line_.size() && pos_ - start < max_digits && line_[pos_] >= '0' && line_[pos_] <= '9') ++pos_;
    if (pos_ - start < min_digits) {
      pos_ = start;
      return std::nullopt;
    }
    // min_digits has to be 1 or more, as std::stol throws on an empty string. The default limit of
    // nine digits keeps the value at 999999999 or less, which fits a 32-bit long.
    return std::stol(std::string(line_.substr(start, pos_ - start)));
  }
  // The one-decimal picture: at least two integer digits, or a minus sign and at least one.
  bool one_decimal() {
    // "05.3" and "-5.3" pass, "5.3" and "nan" do not, and "12345.0" fails because the point is
    // expected after four digits. A failure may leave part of the number consumed, so the caller
    // has to give up on the line.
    bool negative = literal("-");
    if (!digits(negative ? 1 : 2, 4)) return false;
    return literal(".") && digits(1, 1).has_value();
  }
  // A whole percentage of three digits and "%", at most 100.
  bool percentage() {
    std::optional<long> value = digits(3, 3);
    return value && *value <= 100 && literal("%");
  }
  // A whole number as the date conversion writes it: optional minus, digits.
  bool whole_number() {
    literal("-");
    return digits(1).has_value();
  }
  template <std::size_t N>
  std::optional<std::size_t> one_of(const std::array<std::string, N>& choices) {
    for (std::size_t i = 0; i < N; ++i)
      if (literal(choices[i])) return i;
    return std::nullopt;
  }
  bool at_end() const { return pos_ == line_.size(); }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

struct BettingLine {
  long race_number = 0;
  long top_runner = 0;
  std::vector<std::array<long, 2>> pairs;  // the combinations written (a blank one is left out)
};

struct MeetingFacts {
  std::string course_name;  // bytes 1-4 of race 1's summary
};

// Fields read with bytes may hold anything of the right width, while the marks between them must
// match exactly. Month and day must be numbers, but their range is not tested.
std::optional<MeetingFacts> meeting_line(std::string_view line) {
  const FixedTexts& t = texts();
  Cursor c(line);
  MeetingFacts facts;
  if (!c.literal(" ")) return std::nullopt;
  std::optional<std::string_view> course = c.bytes(4);
  if (!course || !c.literal("  ") || !c.bytes(2) || !c.literal(" ") || !c.literal(t.year_mark) || !c.bytes(1) ||
      !c.literal(t.meeting_mark) || !c.bytes(1) || !c.literal(t.betting_day_mark))
    return std::nullopt;
  // These two blanks may be present or absent, so the result is not tested.
  c.literal("  ");
  if (!c.whole_number() || !c.literal(t.month_mark) || !c.whole_number() || !c.literal(t.day_mark) ||
      !c.literal(" [0003] ") || !c.literal(t.banner) || !c.at_end())
    return std::nullopt;
  facts.course_name = std::string(*course);
  return facts;
}

std::optional<BettingLine> combination_line(std::string_view line) {
  Cursor c(line);
  BettingLine out;
  std::optional<long> race = c.digits(2);
  if (!race || !c.literal("R  ")) return std::nullopt;
  std::optional<long> top = c.digits(2, 2);
  if (!top) return std::nullopt;
  out.race_number = *race;
  out.top_runner = *top;
  // Four slots of six bytes each: either all blank, or a blank and a pair, as in " 03-07", which
  // gives {3, 7}. The blank slot is tried first because a written pair also starts with a blank.
  for (int k = 0; k < 4; ++k) {
    if (c.literal("      ")) continue;
    std::optional<long> lower, higher;
    if (!c.literal(" ") || !(lower = c.digits(2, 2)) || !c.literal("-") || !(higher = c.digits(2, 2)))
      return std::nullopt;
    out.pairs.push_back({*lower, *higher});
  }
  if (!c.at_end()) return std::nullopt;
  return out;
}

struct RatingLine {
  std::string name;
  long rank = 0;
};

// runner is the number expected on this line, counted from 1. The window form has one blank in
// front and is otherwise read alike, so both forms share this parser.
std::optional<RatingLine> rating_line(std::string_view line, int runner, bool window) {
  const FixedTexts& t = texts();
  Cursor c(line);
  if (window && !c.literal(" ")) return std::nullopt;
  std::optional<long> number = c.digits(2, 2);
  if (!number || *number != runner || !c.literal(".")) return std::nullopt;
  std::optional<std::string_view> name = c.bytes(kNameBytes);
  if (!name || !c.literal("  ") || !c.one_decimal() || !c.literal(" ")) return std::nullopt;
  std::optional<long> rank = c.digits(2, 2);
  if (!rank) return std::nullopt;
  // The six columns between rank and mark; a nan or inf in one of them has no digits and breaks
  // the line here.
  for (int k = 0; k < 6; ++k)
    if (!c.literal("  ") || !c.one_decimal()) return std::nullopt;
  if (!c.literal("  ")) return std::nullopt;
  // The mark follows from the rank: ◎ ○ ▲ △ △ × for ranks 1 to 6, ‥ below.
  if (!c.literal(t.marks[*rank >= 1 && *rank <= 6 ? static_cast<std::size_t>(*rank) : 0])) return std::nullopt;
  if (!c.literal("  ") || !c.one_of(t.rest_marks) || !c.at_end()) return std::nullopt;
  return RatingLine{std::string(*name), *rank};
}

// Returns the name so that the caller can match it against the rating table. Each of the five
// percentages is checked alone, not their sum.
std::optional<std::string> place_rate_line(std::string_view line, int runner) {
  Cursor c(line);
  std::optional<long> number;
  if (!c.literal(" ") || !(number = c.digits(2, 2)) || *number != runner || !c.literal(".  ")) return std::nullopt;
  std::optional<std::string_view> name = c.bytes(kNameBytes);
  if (!name || !c.literal("   ") || !c.percentage()) return std::nullopt;
  for (int k = 0; k < 4; ++k)
    if (!c.literal("     ") || !c.percentage()) return std::nullopt;
  if (!c.at_end()) return std::nullopt;
  return std::string(*name);
}

// The race header: fixed marks around the summary's fields; returns the race number and the course name.
std::optional<std::pair<long, std::string>> race_header(std::string_view line) {
  // The || chain runs strictly from left to right, so each test starts where the one before it
  // stopped; reordering the terms changes the layout that is accepted.
  const FixedTexts& t = texts();
  Cursor c(line);
  std::optional<std::string_view> course;
  std::optional<long> race;
  // The race number is written with one blank where a sign would stand.
  if (!c.literal(t.open) || !(course = c.bytes(4)) || !c.literal("  ") || !(race = c.digits(1)) ||
      !c.literal(t.race_mark) || !c.literal("  ") || !c.bytes(4) || !c.literal(t.metre_mark) || !c.literal(" ") ||
      !c.bytes(4) || !c.literal(t.close) || !c.literal(" '") || !c.bytes(2) || !c.literal(" ") ||
      !c.literal(t.year_mark) || !c.bytes(1) || !c.literal(t.meeting_mark) || !c.bytes(1) ||
      !c.literal(t.report_day_mark) || !c.bytes(2) || !c.literal(t.month_mark) || !c.bytes(2) ||
      !c.literal(t.day_mark) || !c.literal("  ") || !c.literal(t.open) || !c.bytes(5) || !c.literal(t.start_mark) ||
      !c.at_end())
    return std::nullopt;
  return std::make_pair(*race, std::string(*course));
}

class Checker {
 public:
  explicit Checker(const RunOutput& output) : output_(output) {}

  // The order matters: check_report compares against what check_betting stored. The problems are
  // moved out at the end, so an object serves for one run.
  std::vector<std::string> run() {
    check_betting();
    check_report();
    return std::move(problems_);
  }

 private:
  void problem(std::string text) { problems_.push_back(std::move(text)); }

  void check_betting() {
    std::vector<std::string_view> file = crlf_lines(output_.betting_file, "betting file", problems_);
    std::vector<std::string_view> window = crlf_lines(output_.betting_text, "betting text", problems_);
    if (file.size() < 3 || window.size() < 3) return problem("betting header missing");
    if (file[0] != std::string(78, '-') || file[2] != file[0]) problem("betting file rules are not 78 \"-\"");
    if (window[0] != std::string(46, '-') || window[2] != window[0]) problem("betting text rules are not 46 \"-\"");
    if (file[1] != window[1]) problem("meeting lines of the betting file and text differ");
    std::optional<MeetingFacts> meeting = meeting_line(file[1]);
    if (!meeting) return problem("meeting line breaks its layout: " + std::string(file[1]));
    course_name_ = meeting->course_name;
    if (file.size() != window.size()) return problem("betting file and text hold different line counts");
    long last_race = 0;
    for (std::size_t i = 3; i < file.size(); ++i) {
      if (file[i] != window[i]) problem("betting line " + std::to_string(i + 1) + " differs between file and text");
      std::optional<BettingLine> line = combination_line(file[i]);
      if (!line) {
        problem("betting line breaks its layout: " + std::string(file[i]));
        continue;
      }
      // Numbers must strictly rise, which also rules out a repeated race; starting from 0 makes 1
      // the lowest that passes.
      if (line->race_number <= last_race) problem("betting lines are not in race order");
      last_race = line->race_number;
      // {3, 7} passes; {7, 3}, {5, 5}, {0, 4} and {4, 19} do not. The limit here is the general
      // one, as the number of runners in the race is known only from the report.
      for (const auto& pair : line->pairs)
        if (pair[0] < 1 || pair[0] >= pair[1] || pair[1] > kMaxRunners)
          problem("combination names no pair of runners, lower first: " + std::string(file[i]));
      bets_.push_back(*line);
    }
  }

  // One report block from both forms, starting at line `at`; false when the rest cannot be read.
  bool report_block(const std::vector<std::string_view>& file, const std::vector<std::string_view>& window,
                    std::size_t& at, std::size_t block) {
    const FixedTexts& t = texts();
    const std::string file_rule(78, '-'), window_rule(49, '-');
    // Gives line i of both forms, or nothing when either has run out, so the reading below never
    // indexes past an end.
    auto line_pair = [&](std::size_t i) -> std::optional<std::pair<std::string_view, std::string_view>> {
      if (i >= file.size() || i >= window.size()) return std::nullopt;
      return std::make_pair(file[i], window[i]);
    };
    auto rule_at = [&](std::size_t i) {
      auto lines = line_pair(i);
      return lines && lines->first == file_rule && lines->second == window_rule;
    };
    std::string where = "report block " + std::to_string(block + 1) + ": ";
    if (!rule_at(at)) return problem(where + "no opening rule"), false;
    auto header = line_pair(at + 1);
    if (!header) return problem(where + "ends after its rule"), false;
    if (header->first != header->second) problem(where + "race headers of file and text differ");
    std::optional<std::pair<long, std::string>> race = race_header(header->first);
    // A broken header does not stop the block: race stays empty and the comparisons that need it
    // are skipped further down.
    if (!race) problem(where + "race header breaks its layout: " + std::string(header->first));
    if (!rule_at(at + 2)) return problem(where + "no rule after the header"), false;
    auto rating_header = line_pair(at + 3);
    if (!rating_header || rating_header->first != t.rating_header_file ||
        rating_header->second != t.rating_header_window)
      return problem(where + "rating table header missing"), false;
    at += 4;
    std::vector<RatingLine> runners;
    while (at < file.size() && !rule_at(at)) {
      auto lines = line_pair(at);
      if (!lines) return problem(where + "report file and text end at different lines"), false;
      // The line's place in the table is the number it must carry, so a gap or a repeat fails in
      // rating_line.
      int runner = static_cast<int>(runners.size()) + 1;
      std::optional<RatingLine> in_file = rating_line(lines->first, runner, false);
      std::optional<RatingLine> in_window = rating_line(lines->second, runner, true);
      if (!in_file || !in_window) {
        problem(where + "rating line breaks its layout: " + std::string(lines->first));
        return false;
      }
      // substr(1) drops the leading blank of the window form; rating_line has just confirmed that
      // it is there.
      if (lines->second.substr(1) != lines->first) problem(where + "rating lines of file and text differ");
      runners.push_back(*in_file);
      ++at;
    }
    const int n = static_cast<int>(runners.size());
    if (n < 4 || n > kMaxRunners) problem(where + "a table of " + std::to_string(n) + " runners");
    std::set<long> ranks;
    long top_runner = 0;
    for (int i = 0; i < n; ++i) {
      ranks.insert(runners[i].rank);
      if (runners[i].rank == 1) top_runner = i + 1;
    }
    if (ranks.size() != static_cast<std::size_t>(n) || *ranks.begin() != 1 || *ranks.rbegin() != n)
      problem(where + "ranks are not 01 to n, each once");
    if (!rule_at(at)) return problem(where + "no rule after the rating table"), false;
    auto place_header = line_pair(at + 1);
    if (!place_header || place_header->first != t.place_header_file || place_header->second != t.place_header_window)
      return problem(where + "place-rate table header missing"), false;
    at += 2;
    // Reads exactly as many lines as the rating table had. A surplus line is met where the closing
    // rule is expected and reported there.
    for (int i = 0; i < n; ++i, ++at) {
      auto lines = line_pair(at);
      if (!lines) return problem(where + "place-rate table cut short"), false;
      if (lines->first != lines->second) problem(where + "place-rate lines of file and text differ");
      std::optional<std::string> name = place_rate_line(lines->first, i + 1);
      if (!name) problem(where + "place-rate line breaks its layout: " + std::string(lines->first));
      else if (*name != runners[i].name) problem(where + "the two tables name runner " + std::to_string(i + 1) + " differently");
    }
    if (!rule_at(at)) return problem(where + "no closing rule"), false;
    ++at;

    // The block and the betting line of the same race tell the same race.
    if (block < bets_.size()) {
      // Blocks are paired by position with the betting lines that could be read; blocks beyond the
      // last of them are left to the count in check_report.
      const BettingLine& bet = bets_[block];
      if (race && race->first != bet.race_number) problem(where + "race number differs from the betting line's");
      if (race && race->second != course_name_) problem(where + "course name differs from the meeting line's");
      if (bet.top_runner != top_runner) problem(where + "top runner differs from the betting line's");
      // combination_line reads four slots, so fewer than four pairs means a blank one. A race of
      // four runners may have blanks.
      if (n >= 5 && bet.pairs.size() != 4) problem(where + "a blank combination in a race of five or more");
      // Tightens the general limit: {4, 12} passes check_betting but not a race of ten.
      for (const auto& pair : bet.pairs)
        if (pair[1] > n) problem(where + "combination names a runner the race does not have");
    }
    return true;
  }

  void check_report() {
    std::vector<std::string_view> file = crlf_lines(output_.report_file, "report file", problems_);
    std::vector<std::string_view> window = crlf_lines(output_.report_text, "report text", problems_);
    // Reading goes on after this, as line_pair guards both forms. Surplus window lines after the
    // last block are noticed only here.
    if (file.size() != window.size()) problem("report file and text hold different line counts");
    std::size_t at = 0, blocks = 0;
    while (at < file.size() && report_block(file, window, at, blocks)) ++blocks;
    if (at < file.size()) return;  // the failure is recorded already
    if (blocks != bets_.size())
      problem("report holds " + std::to_string(blocks) + " blocks, the betting file " + std::to_string(bets_.size()) +
              " lines");
  }

  const RunOutput& output_;
  std::vector<std::string> problems_;
  std::string course_name_;
  std::vector<BettingLine> bets_;
};

}  // namespace

std::vector<std::string> layout_problems(const RunOutput& output) { return Checker(output).run(); }

}  // namespace pavu::fuzz
