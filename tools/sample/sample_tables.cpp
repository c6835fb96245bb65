/*
 * Retells the generated days as CSV tables of results, entries and payouts, each in Shift-JIS and
 * in UTF-8. The latest day is held back: the next day's arrival sends it to the results, while the
 * day still held at commit becomes the entries, so days must be added in date order. Race details
 * are cut from the race-card text at fixed byte positions and joined with the runner lists, so
 * both must have the same races in the same order. Rows are built in Shift-JIS and converted only
 * on writing.
 */
#include "tools/sample/sample_tables.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "tools/sample/jra_layout.h"

namespace pavu::sample {

namespace {

// Races of the runs horses brought along are numbered from here, after the day's own races.
constexpr int kFirstRaceBeforeSeason = kRacesPerDay + 1;
// Numbering from 13 leaves room for 987 earlier runs on one date at one course.
constexpr int kLastRaceNumber = 999;

// Results and entries share these 19 columns, so a row leaves a column empty rather than dropping
// it. The text is converted once, at the first call.
const std::string& header() {
  static const std::string text = sjis(
      "日付,競馬場,回,日目,R,レース名,発走,コース,馬場,頭数,クラス,条件,馬番,馬名,着順,タイム,斤量,人気,単勝\r\n");
  return text;
}
const std::string& payout_header() {
  static const std::string text = sjis("日付,競馬場,R,券種,組番,払戻\r\n");
  return text;
}

// The card pads its fields with blanks, which are dropped at the end only.
std::string field(const std::string& line, const Field& f) {
  std::string_view text = cut_bytes(line, f.pos, f.width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}
int number(const std::string& line, const Field& f) { return static_cast<int>(read_number(cut_bytes(line, f.pos, f.width))); }

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// 550 becomes "55.0"; used for weights and for odds.
std::string tenths_text(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// The field holds minutes × 1000 + tenths of a second: 1345 gives 1, then 345 / 10 = 34, then 5,
// so "1:34.5".
std::string time_text(int field) { return std::to_string(field / 1000) + ":" + two(field % 1000 / 10) + "." + std::to_string(field % 10); }

// The tests run from the highest codes down: obstacles from 51, dirt from 23, turf below. Track 18
// over 1600 metres becomes "芝右 外1600".
std::string course_text(int track, int metres) {
  std::string text;
  if (track >= 51) text = "障";
  else if (track >= 23) text = track == 23 ? "ダ左" : "ダ右";
  else text = std::string(track <= 16 ? "芝左" : "芝右") + ((track == 11 || track == 18) ? " 外" : "");
  return sjis(text) + std::to_string(metres);
}

// A code outside 1 to 4, such as the 0 of a race nobody ran, gives an empty column.
std::string going_text(int going) {
  static const std::string names[] = {sjis("良"), sjis("稍重"), sjis("重"), sjis("不良")};
  return going >= 1 && going <= 4 ? names[going - 1] : std::string();
}

// The age condition of a breed and age code, counted as the tables of that year count ages.
std::string condition_text(int breed_and_age, int year) {
  // Japanese racing counts a horse one year younger from 2001 on, so code 12 reads "4歳" in 2000
  // and "3歳" in 2001.
  const bool younger = year >= 2001;
  const int age = breed_and_age % 10;
  std::string text = breed_and_age >= 21 && breed_and_age <= 24 ? "アラ系" : "";
  switch (age) {
    case 1: text += younger ? "2歳" : "3歳"; break;
    case 2: text += younger ? "3歳" : "4歳"; break;
    case 3: text += younger ? "3歳以上" : "4歳以上"; break;
    case 4: text += younger ? "4歳以上" : "5歳以上"; break;
    case 8: text = younger ? "障害3歳以上" : "障害4歳以上"; break;
    case 9: text = younger ? "障害4歳以上" : "障害5歳以上"; break;
    default: break;
  }
  return sjis(text);
}

// The codes stand in a row, three characters each, and the age picks one: the first for age code
// 1, the third for 4 and 9, otherwise the second. An amount code such as "005" becomes 5 × 100,
// "500万下".
std::string class_text(const std::string& codes, int breed_and_age) {
  const int age = breed_and_age % 10;
  const std::size_t slot = age == 1 ? 0 : age == 4 || age == 9 ? 2 : 1;
  std::string code = codes.size() >= slot * 3 + 3 ? codes.substr(slot * 3, 3) : "";
  // Takes the first filled code when the chosen one is blank. It may also be empty, since a caller
  // that strips trailing blanks passes a shorter text.
  if (code.find_first_not_of(' ') == std::string::npos)
    for (std::size_t s = 0; s < 4 && code.find_first_not_of(' ') == std::string::npos; ++s)
      code = codes.size() >= s * 3 + 3 ? codes.substr(s * 3, 3) : "";
  if (code == "701") return sjis("新馬");
  if (code == "702") return sjis("未出走");
  if (code == "703") return sjis("未勝利");
  if (code == "999") return sjis("オープン");
  const int amount = static_cast<int>(read_number(code));
  return amount > 0 ? std::to_string(amount * 100) + sjis("万下") : std::string();
}

// A field as CSV writes it: quoted when it holds a comma or a quote.
std::string csv(const std::string& text) {
  // Searching by bytes works in Shift-JIS, because the second byte of a character is never a comma
  // or a quote.
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Plain blanks go first, as they may stand behind the full-width padding. Full-width blanks take
// two bytes each.
std::string trimmed_name(const std::string& name) {
  static const std::string wide_blank = sjis("　");
  std::string out = name;
  while (out.ends_with(' ')) out.pop_back();
  while (out.size() >= 2 && out.ends_with(wide_blank)) out.resize(out.size() - 2);
  return out;
}

// The chance the public gives the runner of each popularity order: falling with the order.
double public_share(int popularity, int runners) {
  // Dividing by the total makes the shares of a field add up to 1: two runners weigh 1 and 0.406,
  // so they get about 0.71 and 0.29. Popularity counts from 1.
  double total = 0;
  for (int k = 1; k <= runners; ++k) total += 1.0 / std::pow(k, 1.3);
  return 1.0 / std::pow(popularity, 1.3) / total;
}

}  // namespace

// In tenths, rounded down: the favourite of two has 0.8 / 0.711 = 1.12, so 11. A lone runner would
// come to 8 and is lifted to 10, odds of 1.0.
int SampleTables::win_odds(int popularity, int runners) {
  const double odds = 0.8 / public_share(popularity, runners);
  return std::max(10, static_cast<int>(std::floor(odds * 10)));
}

SampleTables::Table::Table(const std::string& folder, const std::string& stem)
    : utf8(folder + stem + ".csv"), cp932(folder + stem + "-cp932.csv") {}

// Takes Shift-JIS rows, which go unchanged into one file and converted into the other, so the two
// hold the same table.
void SampleTables::Table::write(const std::string& sjis_rows) {
  cp932.write(sjis_rows);
  std::string text;
  append_sjis_as_utf8(text, sjis_rows);
  utf8.write(text);
}

namespace {
// Runs once per table, while the members are being built, because the folder must exist before
// their files are opened. From the second call on the folder is there already, which is no error.
std::string prepared(const std::string& folder) {
  std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (!prefix.empty()) {
    std::error_code error;
    std::filesystem::create_directories(os_path(prefix), error);
    if (error) throw FileError(prefix, error.message());
  }
  return prefix;
}
}  // namespace

SampleTables::SampleTables(const std::string& folder)
    : results_(prepared(folder), "results"), entries_(prepared(folder), "entries"), payouts_(prepared(folder), "payouts") {
  // Written before any day, so a table without rows still has its header.
  results_.write(header());
  entries_.write(header());
  payouts_.write(payout_header());
}

void SampleTables::add_day(const MeetingDayFiles& day) {
  // These runs are results even when the day itself turns out to be the last and goes to the
  // entries, so they are written before that is known.
  results_.write(before_season_rows(day));
  if (held_) write_day(*held_, false);
  held_ = day;
}

// The day still held is the last one, and only now is that certain. It has to be written before
// the files are committed.
void SampleTables::commit() {
  if (held_) write_day(*held_, true);
  held_.reset();
  for (Table* table : {&results_, &entries_, &payouts_}) {
    table->utf8.commit();
    table->cp932.commit();
  }
}

// The runs the day's new horses brought along, each a race of its own after the day's races.
std::string SampleTables::before_season_rows(const MeetingDayFiles& day) {
  std::string rows;
  std::size_t start = 0;
  for (std::size_t r = 0; r < day.runners.size(); ++r) {
    // Card lines end in CR LF, so the next one starts two bytes after the end found.
    const std::size_t end = day.race_cards.find("\r\n", start);
    const std::string card = day.race_cards.substr(start, end - start);
    start = end + 2;
    // The runs a horse brought along are flat races, also for a horse entered in a steeplechase.
    int breed = number(card, race_card::kBreedAndAge);
    // Turns 18 and 19 into 13 and 14, whose last digits choose the flat-race conditions for the
    // same ages.
    if (breed == 18 || breed == 19) breed -= 5;
    const std::string codes(cut_bytes(card, race_card::kClassCodes.pos, race_card::kClassCodes.width));
    for (const SampledRunner& runner : day.runners[r])
      for (const PastRun& run : runner.before_season) {
        const int year = full_year(run.date.year2);
        const Racecourse* course = racecourse_by_course_number(run.course_number);
        // A run at a course number without a racecourse has no name to print and gets no row.
        if (!course) continue;
        // The counter is kept per date and course across days, so a later horse's run on the same
        // date continues the numbering: the first run gets 13, the next 14.
        int& race = next_race_.try_emplace({year * 10000 + run.date.month * 100 + run.date.day, run.course_number},
                                           kFirstRaceBeforeSeason).first->second;
        if (race > kLastRaceNumber)
          throw std::runtime_error("the tables cannot hold the earlier runs of so many horses on one day at one course");
        // The start time stays empty, as a past run does not record one. A run that was not
        // finished has a word in place of its position and no time.
        rows += std::to_string(year) + "/" + two(run.date.month) + "/" + two(run.date.day) + "," + course->name + "," +
                std::to_string(run.date.meeting_number) + "," + std::to_string(run.date.day_number) + "," +
                std::to_string(race++) + "," + csv(trimmed_name(run.race_name)) + ",," +
                course_text(run.track, run.distance * 100) + "," + going_text(run.going) + "," +
                std::to_string(run.runners) + "," + class_text(codes, breed) + "," + condition_text(breed, year) + "," +
                std::to_string(run.horse_number) + "," + trimmed_name(runner.name) + "," +
                (run.finished ? std::to_string(run.position) : sjis("中止")) + "," +
                (run.finished ? time_text(run.time_field) : "") + "," + tenths_text(run.weight) + "," +
                std::to_string(run.popularity) + "," + tenths_text(win_odds(run.popularity, run.runners)) + "\r\n";
      }
  }
  return rows;
}

// As entries, going, runner count, positions, times, popularity and odds stay empty, so the rows
// tell nothing of the outcome.
void SampleTables::write_day(const MeetingDayFiles& day, bool as_entries) {
  std::string rows, payouts;
  std::size_t start = 0;
  for (std::size_t r = 0; r < day.runners.size(); ++r) {
    const std::size_t end = day.race_cards.find("\r\n", start);
    const std::string card = day.race_cards.substr(start, end - start);
    start = end + 2;
    const Racecourse* course = racecourse_by_course_number(number(card, race_card::kCourseCode));
    const int year = full_year(number(card, race_card::kYear));
    const int month_day = number(card, race_card::kMonthDay);
    const std::string date = std::to_string(year) + "/" + two(month_day / 100) + "/" + two(month_day % 100);
    const int breed = number(card, race_card::kBreedAndAge);
    const int race_number = static_cast<int>(r) + 1;
    // Going and number of starters belong to the race but are kept with each run, so they are
    // taken from the runners that ran.
    int going = 0, starters = 0;
    for (const SampledRunner& runner : day.runners[r])
      if (runner.run) {
        going = runner.run->going;
        starters = runner.run->runners;
      }
    const std::string race = date + "," + course->name + "," + field(card, race_card::kMeetingNumber) + "," +
                             field(card, race_card::kDayNumber) + "," + std::to_string(race_number) + "," +
                             csv(field(card, race_card::kRaceName)) + "," + two(number(card, race_card::kStartHour)) + ":" +
                             two(number(card, race_card::kStartMinute)) + "," +
                             course_text(number(card, race_card::kTrackCode), number(card, race_card::kDistance)) + "," +
                             (as_entries ? "" : going_text(going)) + "," + (as_entries ? "" : std::to_string(starters)) +
                             "," + class_text(field(card, race_card::kClassCodes), breed) + "," + condition_text(breed, year) + ",";
    int winner = 0, second = 0, winner_popularity = 0, second_popularity = 0;
    for (std::size_t i = 0; i < day.runners[r].size(); ++i) {
      const SampledRunner& runner = day.runners[r][i];
      rows += race + std::to_string(i + 1) + "," + trimmed_name(runner.name) + ",";
      // Tested first, so an excluded runner is marked as such in the entries too.
      if (runner.excluded) {
        rows += sjis("除外") + ",," + tenths_text(runner.weight) + ",,\r\n";
      } else if (as_entries || !runner.run) {
        rows += ",," + tenths_text(runner.weight) + ",,\r\n";
      } else {
        const PastRun& run = *runner.run;
        rows += (run.finished ? std::to_string(run.position) : sjis("中止")) + "," +
                (run.finished ? time_text(run.time_field) : "") + "," + tenths_text(run.weight) + "," +
                std::to_string(run.popularity) + "," + tenths_text(win_odds(run.popularity, run.runners)) + "\r\n";
        if (run.finished && run.position == 1) winner = static_cast<int>(i) + 1, winner_popularity = run.popularity;
        if (run.finished && run.position == 2) second = static_cast<int>(i) + 1, second_popularity = run.popularity;
      }
    }
    // Nothing is paid for the entries, whose outcome is withheld, or for a race without a winner.
    if (!as_entries && winner > 0) {
      const std::string at = date + "," + course->name + "," + std::to_string(race_number) + ",";
      // Payouts are per 100 yen and the odds are in tenths, so odds of 1.1, held as 11, pay 110.
      payouts += at + sjis("単勝") + "," + std::to_string(winner) + "," +
                 std::to_string(win_odds(winner_popularity, starters) * 10) + "\r\n";
      if (second > 0) {
        // The quinella pays on the chance of the two finishing first and second in either order.
        const double a = public_share(winner_popularity, starters), b = public_share(second_popularity, starters);
        // Once the first has won, the other's share counts among the rest only: shares 0.5 and
        // 0.25 give 0.125 / 0.5 + 0.125 / 0.75 = 0.417. The pay is then 77.5 / 0.417 = 186,
        // rounded down to 180, and never below 100.
        const double chance = a * b / (1 - a) + b * a / (1 - b);
        const long pay = std::max(100L, static_cast<long>(std::floor(0.775 * 100 / chance / 10)) * 10);
        // The order of finish does not matter for this bet, so the smaller horse number comes
        // first.
        payouts += at + sjis("馬連") + "," + std::to_string(std::min(winner, second)) + "-" +
                   std::to_string(std::max(winner, second)) + "," + std::to_string(pay) + "\r\n";
      }
    }
  }
  (as_entries ? entries_ : results_).write(rows);
  // For the entries this text is empty and adds no row.
  payouts_.write(payouts);
}

}  // namespace pavu::sample
