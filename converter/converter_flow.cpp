#include "converter/converter_flow.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <algorithm>
#include <unordered_map>
#include <string>
#include <system_error>
#include <vector>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/rounding.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/filing_report.h"
#include "converter/archive_list.h"
#include "converter/list_line.h"
#include "converter/state_files.h"
#include "converter/unpack_folder.h"
#include "converter/work_folder.h"

namespace kalvo {

namespace {

namespace fs = std::filesystem;

struct Archives {
  std::vector<std::string> file_names;  // accepted archives in list order: list number n at n - 1
  std::vector<std::string> list_texts;
  // For each, the other files of its meeting code (names differing in letter case only): such an
  // archive is listed once and filed only when it stands alone.
  std::vector<std::vector<std::string>> twins;
};

// Which listed archives the done-log marks: by file name, or by list number for a line of an earlier
// converter.
struct DoneLog {
  std::vector<bool> done;  // done[n - 1] for list number n
  long long count = 0;     // listed archives marked done
};

// A message at the foot of the screen, which stays in the terminal after the program has ended.
void show_message(Console& console, const std::string& sjis) {
  console.set_text_colour(text_colour::white);
  console.locate(24, 1);
  console.clear_to_end_of_row();
  console.locate(25, 1);
  console.clear_to_end_of_row();
  console.locate(24, 1);
  console.print(sjis);
  console.bell();
}

void show_file_error(Console& console, const pavu::FileError& error, const std::string& what) {
  show_message(console, pavu::sjis("ファイル ") + error.path() + what + pavu::sjis("（") + error.failure() +
                            pavu::sjis("）。"));
}

// A name the converter needs is taken by something that is not the converter's.
void show_name_taken(Console& console, const std::string& name, StateFile::Status status) {
  const std::string what = status == StateFile::Status::users
                               ? pavu::sjis("は利用者のファイルで、kalvo14 の作業記録ではありません。")
                               : pavu::sjis("は普通のファイルではありません（リンク、フォルダ、FIFO など）。");
  show_message(console, pavu::sjis("「") + name + pavu::sjis("」") + what +
                            pavu::sjis("kalvo14 はこの名前を使います。名前を変えるか移してから起動してください。"));
}

// The state files as they stand at the start of a pass; false (with the message shown) when one of
// them is not the converter's to use.
bool state_files_usable(Console& console, const StateFile& state, const std::string& name) {
  switch (state.status) {
    case StateFile::Status::absent:
    case StateFile::Status::ours:
      return true;
    case StateFile::Status::users:
    case StateFile::Status::not_regular:
      show_name_taken(console, name, state.status);
      return false;
    case StateFile::Status::unreadable:
      show_file_error(console, pavu::FileError(name, state.failure), pavu::sjis(" を使えません"));
      return false;
  }
  return false;
}

DoneLog done_log_of(const StateFile& state, const Archives& archives) {
  DoneLog log;
  log.done.assign(archives.file_names.size(), false);
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t i = 0; i < archives.file_names.size(); ++i) by_name.emplace(archives.file_names[i], i);
  for (std::size_t i = 1; i < state.lines.size(); ++i) {
    const DoneLogLine line = read_done_log_line(state.lines[i]);
    if (!line.archive.empty()) {
      if (auto it = by_name.find(line.archive); it != by_name.end()) log.done[it->second] = true;
      continue;
    }
    const long long n = pavu::round_half_even(line.number);
    if (n >= 1 && n <= static_cast<long long>(log.done.size())) log.done[static_cast<std::size_t>(n - 1)] = true;
  }
  for (bool done : log.done) log.count += done ? 1 : 0;
  return log;
}

std::string trim_blanks(std::string text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

void draw_frame(Console& console) {
  console.fill_rectangle(0, 0, 640, 400, 26);
  console.outline_rectangle(139, 99, 501, 381, graphics_colour::white);
  console.fill_rectangle(140, 100, 500, 380, graphics_colour::black);
  console.set_text_colour(text_colour::white);
}

Ending no_archive(Console& console) {
  static const std::string message = pavu::sjis("出馬＋競走馬のファイルがありません");
  console.clear_screen();
  console.set_text_colour(text_colour::red);
  console.locate(12, 23);
  console.print(message);
  for (int i = 0; i < 7; ++i) console.bell();
  console.wait_key(std::chrono::seconds(1));
  // The message stays, so that it can still be read in the terminal after the end.
  return Ending::no_archive;
}

// A state file left behind would make the next start carry on from this run's choices, so a state file
// that cannot be deleted is reported and the end counts as a stop. Only the converter's own state files
// are deleted: one that a user put there meanwhile stays.
Ending end_with(Console& console, const WorkFolder& work, const StateNames& names, const std::string& farewell,
                Ending ending) {
  std::optional<pavu::FileError> left;
  for (const std::string& name : {names.batch_position, names.done_log}) {
    const StateFile state =
        name == names.done_log ? read_done_log(work, name) : read_batch_position(work, name);
    if (state.status != StateFile::Status::ours) continue;
    try {
      work.remove(name);
    } catch (const pavu::FileError& error) {
      if (!left) left = error;
    }
  }
  console.clear_screen();
  console.print(farewell);
  console.new_line();
  if (left) {
    static const std::string cannot_delete = pavu::sjis(" を消せません");
    show_file_error(console, *left, cannot_delete);
    return Ending::stopped;
  }
  return ending;
}

Ending finish(Console& console, const WorkFolder& dir, const StateNames& names) {
  static const std::string text = pavu::sjis("おわり");
  return end_with(console, dir, names, text, Ending::finished);
}

Ending goodbye(Console& console, const WorkFolder& dir, const StateNames& names) {
  static const std::string text = pavu::sjis("さいなら");
  return end_with(console, dir, names, text, Ending::goodbye);
}

std::string prompt(Console& console) {
  static const std::string question = pavu::sjis("  リネームするファイルの番号を入力してください ");
  console.clear_rows(4, 6);
  console.show_cursor(true);
  console.set_cursor_shape(13, 14);
  console.set_text_colour(text_colour::white);
  console.locate(5, 16);
  console.print(question);
  return trim_blanks(console.read_line(5, 62));
}

Archives list_archives(Console& console, const std::vector<std::string>& matches) {
  Archives archives;
  std::unordered_map<std::string, std::size_t> by_code;
  for (const std::string& name : matches) {
    if (!pavu::is_accepted_meeting_code(name)) continue;
    const std::string code = name.substr(0, 7);
    if (auto it = by_code.find(code); it != by_code.end()) {
      archives.twins[it->second].push_back(name);
      continue;
    }
    by_code.emplace(code, archives.file_names.size());
    archives.file_names.push_back(name);
    archives.list_texts.push_back(pavu::list_text(code));
    archives.twins.emplace_back();
    draw_list_line(console, static_cast<long long>(archives.list_texts.size()), archives.list_texts);
  }
  return archives;
}

// Two files of one meeting day: which of them is the day's data is the user's to say, so neither is
// filed.
void show_twins(Console& console, const std::string& name, const std::vector<std::string>& twins) {
  std::string names = pavu::utf8_to_sjis(name);
  for (const std::string& twin : twins) names += pavu::sjis(" と ") + pavu::utf8_to_sjis(twin);
  console.clear_rows(6, kRows);
  console.set_text_colour(text_colour::white);
  console.locate(7, 1);
  console.print(pavu::sjis("書庫 ") + names + pavu::sjis(" は同じ開催日の書庫です。"));
  console.new_line();
  console.print(pavu::sjis("  どちらを登録するか決められないので、一方だけを残してから選んでください。"));
  console.bell();
  console.flush();
}

// The end of a batch that could not file some archives: they are named, and the done-log stays, so
// that the next start shows what was filed and asks.
Ending batch_refused(Console& console, const WorkFolder& work, const StateNames& names,
                     const std::vector<std::string>& refused) {
  const StateFile batch = read_batch_position(work, names.batch_position);
  if (batch.status == StateFile::Status::ours) work.remove(names.batch_position);
  console.clear_screen();
  console.print(pavu::sjis("さいなら"));
  console.new_line();
  console.print(pavu::sjis("登録できなかった書庫:"));
  for (const std::string& name : refused) console.print(" " + pavu::utf8_to_sjis(name));
  console.new_line();
  console.print(pavu::sjis("次に起動すると、登録できた書庫には完了の印が付き、番号を尋ねます。"));
  console.new_line();
  console.bell();
  return Ending::stopped;
}

// One pass: nullopt when the next pass is to begin.
// `notices` (one row each) are shown at the foot of the screen.
std::optional<Ending> run_pass(Console& console, const WorkFolder& work, const StateNames& names,
                               const std::vector<std::string>& notices) {
  console.clear_screen();
  draw_frame(console);

  std::vector<std::string> matches = find_archives(work.path());
  if (matches.empty()) return no_archive(console);

  // Both state files are looked at before anything is written: one that is not the converter's
  // ends the program with every file as it was.
  StateFile log_file = read_done_log(work, names.done_log);
  const StateFile batch_file = read_batch_position(work, names.batch_position);
  if (!state_files_usable(console, log_file, names.done_log) ||
      !state_files_usable(console, batch_file, names.batch_position))
    return Ending::stopped;
  if (log_file.status == StateFile::Status::absent) {
    work.write_whole(names.done_log, done_log_header(), false);
    log_file.lines = {"0"};
  }
  Archives archives = list_archives(console, matches);
  const DoneLog log = done_log_of(log_file, archives);
  const long long listed = static_cast<long long>(archives.file_names.size());

  console.locate(2, 2);
  console.print(number_style(log.count) + " / " + number_style(listed));
  if (listed <= log.count) return finish(console, work, names);
  for (long long n = 1; n <= listed; ++n)
    if (log.done[static_cast<std::size_t>(n - 1)]) draw_done_mark(console, n, archives.list_texts);

  static const std::string title = "KALVO Ver1.4";
  console.set_text_colour(text_colour::white);
  console.locate(1, 65);
  console.print(title);
  for (std::size_t i = 0; i < notices.size() && i < 2; ++i) {
    console.locate(24 + static_cast<int>(i), 1);
    console.print(notices[i]);
  }

  // A batch takes, in list order, each archive after the last one it finished that is neither filed
  // nor refused in this batch.
  bool batch = batch_file.status == StateFile::Status::ours;
  std::vector<std::string> refused;
  if (batch) refused.assign(batch_file.lines.begin() + 1, batch_file.lines.end());
  bool continuing = batch;
  std::string answer;
  double value = 0;
  for (;;) {
    if (continuing) {
      answer = "*";
    } else {
      answer = prompt(console);
      if (answer.empty()) return finish(console, work, names);
    }
    if (answer == "*") {
      double last = 0;
      if (continuing) {
        last = pavu::read_leading_number(batch_file.lines.front());
      } else {
        work.write_whole(names.batch_position, batch_position_text("0"), batch);
        batch = true;
        refused.clear();
      }
      long long next = 0;
      for (long long n = 1; n <= listed && next == 0; ++n) {
        const std::string& name = archives.file_names[static_cast<std::size_t>(n - 1)];
        if (static_cast<double>(n) > last && !log.done[static_cast<std::size_t>(n - 1)] &&
            std::find(refused.begin(), refused.end(), name) == refused.end())
          next = n;
      }
      if (next == 0) return refused.empty() ? goodbye(console, work, names) : batch_refused(console, work, names, refused);
      answer = std::to_string(next);
    }
    continuing = false;
    value = pavu::read_leading_number(answer);
    // An answer that rounds to 0 (up to one half) names no archive, so it is asked again like 0.
    if (value > 0 && value <= static_cast<double>(listed) && pavu::round_half_even(value) >= 1) break;
  }

  static const std::string loading = pavu::sjis("◆出馬＋競走馬ファイル読込中");
  const long long chosen = pavu::round_half_even(value);
  console.clear_rows(4, 6);
  console.show_cursor(false);
  console.set_text_colour(text_colour::green);
  console.locate(5, 24);
  console.print(loading);
  draw_list_line(console, chosen, archives.list_texts);

  const std::size_t index = static_cast<std::size_t>(chosen - 1);
  const std::string& file_name = archives.file_names[index];
  bool filed = false;
  if (!archives.twins[index].empty()) {
    show_twins(console, file_name, archives.twins[index]);
  } else {
    filed = file_archive_shown(console, work, file_name).filed;
  }
  // Only a filed archive is marked done; the mark is written after the pair stands, so that a kill
  // before it offers the archive again.
  if (filed) {
    std::string text = done_log_header();
    for (std::size_t i = 1; i < log_file.lines.size(); ++i) text += log_file.lines[i] + "\r\n";
    work.write_whole(names.done_log, text + done_log_line(chosen, file_name), true);
  }
  if (batch) {
    if (!filed) refused.push_back(file_name);
    work.write_whole(names.batch_position, batch_position_text(std::to_string(chosen), refused), true);
    return std::nullopt;
  }
  if (!filed) return Ending::stopped;

  static const std::string press_return = pavu::sjis("[ ﾘﾀｰﾝ ]");
  console.show_cursor(false);
  console.locate(23, 37);
  console.print(press_return);
  console.wait_key(std::nullopt);
  console.discard_keys();
  return std::nullopt;
}

}  // namespace

Ending run_converter(Console& console, const fs::path& work_dir) {
  try {
    WorkFolder work(work_dir);
    if (!work.lock()) {
      show_message(console, pavu::sjis("この作業フォルダでは別の kalvo14 が動いています。それが終わってから起動してください。"));
      return Ending::busy;
    }
    // What a converter killed in the middle left: a filing whose journal stands is completed, anything
    // else of its own removed; the first pass says which.
    work.remove_unfinished_write();
    const UnpackFolder::Leftover leftover = UnpackFolder::recover(work);
    std::vector<std::string> notices;
    switch (leftover.kind) {
      case UnpackFolder::Leftover::Kind::none:
        break;
      case UnpackFolder::Leftover::Kind::not_ours:
        show_message(console, pavu::sjis("「") + kUnpackFolder +
                                  pavu::sjis("」は kalvo14 の作業用フォルダではありません。kalvo14 はこの名前を使います。"
                                             "名前を変えるか移してから起動してください。"));
        return Ending::stopped;
      case UnpackFolder::Leftover::Kind::removed:
        notices.push_back(pavu::sjis("前回は書庫の展開の途中で終わりました。登録してあったファイルは元のままです。"));
        break;
      case UnpackFolder::Leftover::Kind::completed: {
        const std::string pair = pavu::utf8_to_sjis(leftover.race_cards) + pavu::sjis(" と ") +
                                 pavu::utf8_to_sjis(leftover.horse_records);
        if (leftover.error != 0) {
          show_message(console, pavu::sjis("前回の途中で終わった ") + pair + pavu::sjis(" の登録を終えられません（") +
                                    failure_text(leftover.error) + pavu::sjis("）。"));
          return Ending::stopped;
        }
        notices.push_back(pavu::sjis("中断した登録を終えました: ") + pair + pavu::sjis(" は新しいものです。"));
        break;
      }
    }
    const StateNames names = choose_state_names(work);
    if (names.reserved)
      notices.push_back(pavu::sjis("「tmp」か「ooo.tmp」が利用者のものなので、記録は ") + kReservedDoneLog +
                        pavu::sjis(" などに置きます。"));
    for (;;) {
      if (std::optional<Ending> ending = run_pass(console, work, names, notices)) return *ending;
      notices.clear();
    }
  } catch (const pavu::FileError& error) {
    static const std::string cannot_use = pavu::sjis(" を使えません");
    show_file_error(console, error, cannot_use);
    return Ending::stopped;
  }
}

}  // namespace kalvo
