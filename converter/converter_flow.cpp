#include "converter/converter_flow.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/rounding.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/archive_filing.h"
#include "converter/archive_list.h"
#include "converter/list_line.h"

namespace kalvo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDoneLog = "tmp";
constexpr const char* kBatchPosition = "ooo.tmp";

struct Archives {
  std::vector<std::string> file_names;  // accepted archives in list order: list number n at n - 1
  std::vector<std::string> list_texts;
};

struct DoneLog {
  long long count = 0;                 // logged choices: the lines after the header
  std::vector<long long> list_numbers; // what each logged line marks, in log order
};

bool file_exists(const std::string& sjis_path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(pavu::os_path(sjis_path), error));
}

// Deletes a state file; the failure when it stands there and cannot be deleted. (A read-only file system
// refuses the deletion of a file that is not there too.)
std::optional<pavu::FileError> delete_file(const std::string& sjis_path) {
  std::error_code error;
  fs::remove(pavu::os_path(sjis_path), error);
  if (error && file_exists(sjis_path)) return pavu::FileError(sjis_path, error.message());
  return std::nullopt;
}

void show_file_error(Console& console, const pavu::FileError& error, const std::string& what) {
  console.set_text_colour(text_colour::white);
  console.locate(24, 1);
  console.print(pavu::sjis("ファイル ") + error.path() + what + pavu::sjis("（") + error.failure() + pavu::sjis("）。"));
  console.clear_to_end_of_row();
  console.bell();
}

// State files as the text-file helpers name them (Shift-JIS paths).
std::string state_file(const fs::path& dir, const char* name) { return pavu::utf8_to_sjis((dir / name).string()); }

// Creates the done-log with its header when it is missing. A done-log without any line (not even the
// header) is created afresh too: otherwise the first choice would be taken for the header and lost.
DoneLog read_done_log(const fs::path& dir) {
  const std::string path = state_file(dir, kDoneLog);
  if (!file_exists(path)) pavu::write_text_file(path, "0\r\n");
  std::vector<std::string> lines = pavu::read_lines(path);
  if (lines.empty()) {
    pavu::write_text_file(path, "0\r\n");
    lines.push_back("0");
  }
  DoneLog log;
  log.count = static_cast<long long>(lines.size()) - 1;
  for (std::size_t i = 1; i < lines.size(); ++i)
    log.list_numbers.push_back(pavu::round_half_even(pavu::read_number(lines[i])));
  return log;
}

// The next list number of a batch as decimal text without blanks.
std::string decimal_text(double value) {
  char text[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(text, sizeof text, "%.15g", value);
  }
  return text;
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
  console.clear_screen();
  return Ending::no_archive;
}

// A state file left behind would make the next start carry on from this run's choices, so a state file
// that cannot be deleted is reported and the end counts as a stop.
Ending end_with(Console& console, const fs::path& dir, const std::string& farewell, Ending ending) {
  std::optional<pavu::FileError> batch_left = delete_file(state_file(dir, kBatchPosition));
  std::optional<pavu::FileError> log_left = delete_file(state_file(dir, kDoneLog));
  console.clear_screen();
  console.print(farewell);
  console.new_line();
  if (batch_left || log_left) {
    static const std::string cannot_delete = pavu::sjis(" を消せません");
    show_file_error(console, batch_left ? *batch_left : *log_left, cannot_delete);
    return Ending::stopped;
  }
  return ending;
}

Ending finish(Console& console, const fs::path& dir) {
  static const std::string text = pavu::sjis("おわり");
  return end_with(console, dir, text, Ending::finished);
}

Ending goodbye(Console& console, const fs::path& dir) {
  static const std::string text = pavu::sjis("さいなら");
  return end_with(console, dir, text, Ending::goodbye);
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
  for (const std::string& name : matches) {
    if (!pavu::is_accepted_meeting_code(name)) continue;
    archives.file_names.push_back(name);
    archives.list_texts.push_back(pavu::list_text(name.substr(0, 7)));
    draw_list_line(console, static_cast<long long>(archives.list_texts.size()), archives.list_texts);
  }
  return archives;
}

// One pass: nullopt when the next pass is to begin.
std::optional<Ending> run_pass(Console& console, const fs::path& dir) {
  console.clear_screen();
  draw_frame(console);

  std::vector<std::string> matches = find_archives(dir);
  if (matches.empty()) return no_archive(console);

  DoneLog log = read_done_log(dir);
  Archives archives = list_archives(console, matches);
  const long long listed = static_cast<long long>(archives.file_names.size());

  console.locate(2, 2);
  console.print(number_style(log.count) + " / " + number_style(listed));
  if (listed <= log.count) return finish(console, dir);
  for (long long n : log.list_numbers) draw_done_mark(console, n, archives.list_texts);

  static const std::string title = "KALVO Ver1.4";
  console.set_text_colour(text_colour::white);
  console.locate(1, 65);
  console.print(title);

  const std::string batch_file = state_file(dir, kBatchPosition);
  bool batch = file_exists(batch_file);
  bool continuing = batch;
  std::string answer;
  double value = 0;
  for (;;) {
    if (continuing) {
      answer = "*";
    } else {
      answer = prompt(console);
      if (answer.empty()) return finish(console, dir);
    }
    if (answer == "*") {
      double last = 0;
      if (continuing) {
        std::vector<std::string> lines = pavu::read_lines(batch_file);
        last = lines.empty() ? 0 : pavu::read_number(lines.front());
      } else {
        pavu::write_text_file(batch_file, "0\r\n");
      }
      batch = true;
      double next = last + 1;
      if (next > static_cast<double>(listed)) return goodbye(console, dir);
      answer = decimal_text(next);
      pavu::write_text_file(batch_file, answer + "\r\n");
    }
    continuing = false;
    value = pavu::read_number(answer);
    // An answer that rounds to 0 (up to one half) names no archive, so it is asked again like 0.
    if (value > 0 && value <= static_cast<double>(listed) && pavu::round_half_even(value) >= 1) break;
  }
  pavu::append_text_file(state_file(dir, kDoneLog), answer + "\r\n");

  static const std::string loading = pavu::sjis("◆出馬＋競走馬ファイル読込中");
  const long long chosen = pavu::round_half_even(value);
  console.clear_rows(4, 6);
  console.show_cursor(false);
  console.set_text_colour(text_colour::green);
  console.locate(5, 24);
  console.print(loading);
  draw_list_line(console, chosen, archives.list_texts);

  const std::string file_name = archives.file_names[static_cast<std::size_t>(chosen - 1)];
  if (!file_archive(console, dir, file_name).filed) return Ending::stopped;

  if (!batch) {
    static const std::string press_return = pavu::sjis("[ ﾘﾀｰﾝ ]");
    console.show_cursor(false);
    console.locate(23, 37);
    console.print(press_return);
    console.wait_key(std::nullopt);
    console.discard_keys();
  }
  return std::nullopt;
}

}  // namespace

Ending run_converter(Console& console, const fs::path& work_dir) {
  remove_leftover_temporaries(work_dir);
  try {
    for (;;)
      if (std::optional<Ending> ending = run_pass(console, work_dir)) return *ending;
  } catch (const pavu::FileError& error) {
    static const std::string cannot_use = pavu::sjis(" を使えません");
    show_file_error(console, error, cannot_use);
    return Ending::stopped;
  }
}

}  // namespace kalvo
