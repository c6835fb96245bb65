// The real kalvo14 in a real terminal: each test starts it under tmux (a private server of its own)
// in a directory of real archives, types as a user would and reads the pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "converter_fixtures.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::copy_fixture;
using test::names_in;
using test::read_file;
using pavu::test::TempFolder;
using test::write_file;

// Drives the kalvo14 program through tmux and checks both what the pane shows and what files are
// left in the directory. Terminal builds tmux command lines, output_of runs them through the
// shell, and lines_of or with_colours turns the captured text into rows that the tests address
// from 1. The program runs on its own clock, so a test sends keys, waits for a text or for the
// end, and only then reads the screen or the files. This helper wraps text as one shell word: a
// quote inside closes the word, adds an escaped quote and opens it again, so a'b becomes 'a'\''b'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a command line and returns what it wrote.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts, and a final newline adds no empty line:
    // "a\n\nb\n" gives "a", "" and "b". Blank rows in between must stay, because the tests find
    // rows by number.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// One character of a captured screen with the colours it was drawn in (SGR numbers, -1 for default).
struct Shown {
  std::string character;
  int fg = -1, bg = -1;
};

// Splits a screen captured with escape sequences (capture-pane -e) into rows of characters with their
// colours. The colours carry on from row to row as tmux writes them.
std::vector<std::vector<Shown>> with_colours(const std::string& capture) {
  // Starts with one open row, and each newline opens another, so a capture that ends in a newline
  // has an empty row at the end, unlike in lines_of.
  std::vector<std::vector<Shown>> rows(1);
  int fg = -1, bg = -1;
  for (std::size_t i = 0; i < capture.size();) {
    if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = capture.find('m', i);
      if (end == std::string::npos) break;
      std::string codes = capture.substr(i + 2, end - i - 2);
      std::size_t at = 0;
      // The <= lets an empty code list run once: "\x1b[m" has no number, is read as 0 and resets
      // both colours. For "1;37;41" the loop passes over 1, sets fg to 37 and bg to 41, and stops
      // once at is past the end.
      while (at <= codes.size()) {
        std::size_t semi = codes.find(';', at);
        if (semi == std::string::npos) semi = codes.size();
        int code = semi > at ? std::stoi(codes.substr(at, semi - at)) : 0;
        if (code == 0) fg = bg = -1;
        if (code >= 30 && code <= 37) fg = code;
        if (code == 39) fg = -1;
        if (code >= 40 && code <= 47) bg = code;
        if (code == 49) bg = -1;
        at = semi + 1;
      }
      i = end + 1;
      continue;
    }
    if (capture[i] == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(capture[i]);
    // The lead byte gives the length of the UTF-8 character: リ starts with 0xE3 and takes 3 bytes.
    // A full-width character is therefore one entry although it covers two columns, so an index
    // into a row is not a screen column.
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    rows.back().push_back({capture.substr(i, len), fg, bg});
    i += len;
  }
  return rows;
}

// The colours of the first character of `needle` in row `row` (from 1); fg = -2 when it is not there.
Shown colours_at(const std::vector<std::vector<Shown>>& rows, int row, const std::string& needle) {
  // -2 differs from the -1 of a default colour, so a text that is missing cannot pass for one
  // drawn in default colours.
  if (row < 1 || row > static_cast<int>(rows.size())) return {"", -2, -2};
  const std::vector<Shown>& shown = rows[row - 1];
  // The needle goes through the same splitter so that both sides are compared character by
  // character; its own colours are ignored.
  std::vector<Shown> wanted = with_colours(needle).front();
  // Adding on the left instead of subtracting on the right keeps the unsigned arithmetic from
  // wrapping when the row is shorter than the needle.
  for (std::size_t i = 0; i + wanted.size() <= shown.size(); ++i) {
    bool match = true;
    for (std::size_t j = 0; j < wanted.size() && match; ++j) match = shown[i + j].character == wanted[j].character;
    if (match) return shown[i];
  }
  return {"", -2, -2};
}

// SGR numbers as with_colours stores them: 30 to 37 for the foreground, 40 to 47 for the
// background.
constexpr int kRed = 31, kWhite = 37, kRedBack = 41, kBlackBack = 40;

// A private tmux server running kalvo14 in one pane of the given size.
class Terminal {
 public:
  Terminal(const fs::path& dir, int columns = 80, int rows = 25, const std::string& locale = "C",
           const std::string& environment = "") {
    static int count = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // terminals within one program, so no two share a server: process 4711 gets
    // kalvo14-test-4711-1, then -2.
    socket_ = "kalvo14-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    const std::string program = std::string(PAVU_BIN_DIR) + "/kalvo14";
    // The environment text stands right after env because it may be an option such as "-u TERM",
    // which env accepts only before the assignments. The program path is quoted here and the whole
    // command again below, since two shells read it in turn: the one that starts tmux and the one
    // that tmux starts in the pane.
    const std::string command = "env " + environment + " LC_ALL=" + locale + " LANG=" + locale + " " + quoted(program);
    // remain-on-exit keeps the pane, and what the program left in it, after kalvo14 ends.
    tmux("start-server \\; set-option -g remain-on-exit on \\; new-session -d -s kalvo -x " +
         std::to_string(columns) + " -y " + std::to_string(rows) + " -c " + quoted(dir.string()) + " " +
         quoted(command));
    // Asked for while the server runs, because the destructor needs the path after the server is
    // gone.
    socket_path_ = tmux("display-message -p '#{socket_path}'");
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }
  ~Terminal() {
    // Ends the server first, and the program with it if it still runs; the socket file is removed
    // afterwards.
    tmux("kill-server");
    std::error_code error;
    if (!socket_path_.empty()) fs::remove(socket_path_, error);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::vector<std::string> screen() const { return lines_of(tmux("capture-pane -p -t kalvo")); }
  std::vector<std::vector<Shown>> coloured_screen() const { return with_colours(tmux("capture-pane -p -e -t kalvo")); }
  // Typed literally, as a user types text.
  void type(const std::string& text) const { tmux("send-keys -t kalvo -l " + quoted(text)); }
  // Named keys: Enter, BSpace, Space…
  void press(const std::string& key) const { tmux("send-keys -t kalvo " + key); }
  // tmux prints 1 for a pane whose program has ended. This works only because remain-on-exit keeps
  // the pane there to be asked.
  bool ended() const { return tmux("display-message -p -t kalvo '#{pane_dead}'").rfind("1", 0) == 0; }

  // Waits until the screen satisfies `ready`; false after ten seconds.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& ready) const {
    // Polls every 20 ms, and each poll runs tmux anew, so a screen that stands only very briefly
    // can be missed. Wait for states that last until the next key or the end.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready(screen())) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  bool wait_for(const std::string& text) const {
    return wait_until([&](const std::vector<std::string>& lines) {
      // The text must lie within one row; a message wrapped over two rows is not found.
      for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
      return false;
    });
  }
  bool wait_for_end() const {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ended()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string dump() const {
    std::string all;
    for (const std::string& line : screen()) all += line + "\n";
    return all;
  }
  // Everything the pane shows and has scrolled away, for reading what the program left when it ended
  // (tmux adds a line of its own below, which may scroll the top row away).
  std::vector<std::string> left_behind() const { return lines_of(tmux("capture-pane -p -S - -t kalvo")); }
  std::string left_text() const {
    std::string all;
    for (const std::string& line : left_behind()) all += line + "\n";
    return all;
  }

 private:
  std::string tmux(const std::string& arguments) const {
    // Dropping TMUX lets the tests run from inside a tmux session, -L picks the private server,
    // and -f /dev/null keeps the user's configuration from changing the pane. Error output is
    // merged in so that a tmux failure shows up in the dumps.
    return output_of("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
  }
  std::string socket_;
  std::string socket_path_;
};

// While this prompt stands, the converter takes a typed answer, so the tests wait for it before
// they type.
const std::string kPrompt = "リネームするファイルの番号を入力してください";

std::string line(const std::vector<std::string>& screen, int row) {
  // A row below the captured screen gives an empty string, so a comparison fails with a readable
  // message instead of reading past the vector.
  return row <= static_cast<int>(screen.size()) ? screen[row - 1] : std::string();
}

void three_archives(const fs::path& dir) {
  // The extensions differ in case on purpose of the listing, which must find both. The screen
  // orders the archives by date, not by name: 9612155 is of 1996 and comes first, before 2405125
  // and 2412010 of 2024.
  for (const char* name : {"9612155.LZH", "2405125.lzh", "2412010.lzh"}) copy_fixture(name, dir);
}

TEST(TerminalTest, SingleChoiceFilesTheArchiveAndMarksItDone) {
  TempFolder dir;
  three_archives(dir.path());
  Terminal terminal(dir.path());  // a C locale: the converter switches to UTF-8 itself
  ASSERT_TRUE(terminal.wait_for(kPrompt)) << terminal.dump();
  std::vector<std::string> screen = terminal.screen();
  EXPECT_EQ(line(screen, 1), std::string(64, ' ') + "KALVO Ver1.4");
  EXPECT_EQ(line(screen, 2), "  0  /  3");
  EXPECT_EQ(line(screen, 5), std::string(17, ' ') + kPrompt);
  EXPECT_EQ(line(screen, 8), std::string(22, ' ') + "( 1) ９６年１２月１５日（東京）");
  // A one-digit month or day is padded with a full-width space, which keeps the columns aligned.
  EXPECT_EQ(line(screen, 9), std::string(22, ' ') + "( 2) ２４年　５月１２日（東京）");
  EXPECT_EQ(line(screen, 10), std::string(22, ' ') + "( 3) ２４年１２月　１日（小倉）");
  std::vector<std::vector<Shown>> coloured = terminal.coloured_screen();
  Shown title = colours_at(coloured, 1, "KALVO");
  EXPECT_EQ(title.fg, kWhite);
  EXPECT_EQ(title.bg, kRedBack);  // the red frame around the panel
  Shown list = colours_at(coloured, 9, "(");
  EXPECT_EQ(list.fg, kWhite);
  EXPECT_EQ(list.bg, kBlackBack);  // the black panel

  terminal.type("2");
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for("[ ﾘﾀｰﾝ ]")) << terminal.dump();
  screen = terminal.screen();
  EXPECT_EQ(line(screen, 23), std::string(36, ' ') + "[ ﾘﾀｰﾝ ]");
  EXPECT_NE(line(screen, 5).find("リネーム終了しました"), std::string::npos) << terminal.dump();
  EXPECT_EQ(read_file(dir / "R2405125.JRA"), read_file(test::fixtures() / "data/2405125/JRA#DEN1.DAT"));
  EXPECT_EQ(read_file(dir / "H2405125.JRA"), read_file(test::fixtures() / "data/2405125/JRA#UMAJ.DAT"));
  // The tmp file is the record of the session: a header line, then the list number and name of
  // each archive filed, with CRLF line ends.
  EXPECT_EQ(read_file(dir / "tmp"), "0 kalvo14\r\n2 2405125.lzh\r\n");

  terminal.press("Space");
  ASSERT_TRUE(terminal.wait_for("完了")) << terminal.dump();
  // Both the mark and the prompt are awaited, since a capture may catch the screen half drawn.
  ASSERT_TRUE(terminal.wait_for(kPrompt));
  screen = terminal.screen();
  EXPECT_EQ(line(screen, 2), "  1  /  3");
  EXPECT_EQ(line(screen, 9), std::string(22, ' ') + "( 2) ２４年　５月１２日（東京） 完了");
  Shown done = colours_at(terminal.coloured_screen(), 9, "完了");
  EXPECT_EQ(done.fg, kRed);
  EXPECT_EQ(done.bg, kBlackBack);

  // Enter on an empty line ends the converter, which removes tmp on the way out.
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for_end()) << terminal.dump();
  EXPECT_EQ(line(terminal.left_behind(), 1), "おわり") << terminal.left_text();
  EXPECT_FALSE(fs::exists(dir / "tmp"));
}

TEST(TerminalTest, BatchTakesEveryArchiveAndEnds) {
  TempFolder dir;
  three_archives(dir.path());
  Terminal terminal(dir.path(), 80, 25, "C.UTF-8");
  ASSERT_TRUE(terminal.wait_for(kPrompt)) << terminal.dump();
  terminal.type("*");
  terminal.press("Enter");
  // No key is sent after the answer: unlike a single choice, the batch does not stop at the ﾘﾀｰﾝ
  // message.
  ASSERT_TRUE(terminal.wait_for_end()) << terminal.dump();
  EXPECT_EQ(line(terminal.left_behind(), 1), "おわり") << terminal.left_text();
  for (const char* code : {"2405125", "2412010", "9612155"}) {
    EXPECT_TRUE(fs::exists(dir / (std::string("R") + code + ".JRA"))) << code;
    EXPECT_TRUE(fs::exists(dir / (std::string("H") + code + ".JRA"))) << code;
  }
  EXPECT_EQ(read_file(dir / "readme.txt"), read_file(test::fixtures() / "data/2405125/readme.txt"));
  EXPECT_FALSE(fs::exists(dir / "tmp"));
  EXPECT_FALSE(fs::exists(dir / "ooo.tmp"));
}

TEST(TerminalTest, WrongAnswersAskAgainAndTheLineCanBeEdited) {
  TempFolder dir;
  three_archives(dir.path());
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.wait_for(kPrompt)) << terminal.dump();
  const std::string prompt_line = std::string(17, ' ') + kPrompt;
  // In turn: no number, below the list, above its three entries, a full-width digit, and far more
  // digits than an answer needs.
  for (const std::string answer : {"abc", "0", "4", "２", "123456789012345678901234567890"}) {
    terminal.type(answer);
    // The typed text has to show first. Otherwise the next wait could be met by the prompt as it
    // stood before the typing, and tmp would be checked before the answer was handled.
    ASSERT_TRUE(terminal.wait_until([&](const std::vector<std::string>& s) { return line(s, 5) != prompt_line; }));
    terminal.press("Enter");
    ASSERT_TRUE(terminal.wait_until([&](const std::vector<std::string>& s) { return line(s, 5) == prompt_line; }))
        << answer << "\n" << terminal.dump();
    EXPECT_EQ(read_file(dir / "tmp"), "0 kalvo14\r\n") << answer;
  }
  // The typed text shows where it is typed, and Backspace takes it back.
  terminal.type("9");
  ASSERT_TRUE(terminal.wait_until([&](const std::vector<std::string>& s) { return line(s, 5) == prompt_line + "9"; }))
      << terminal.dump();
  terminal.press("BSpace");
  terminal.type("3");
  // Expecting "3" and not "93" proves that Backspace removed the 9.
  ASSERT_TRUE(terminal.wait_until([&](const std::vector<std::string>& s) { return line(s, 5) == prompt_line + "3"; }))
      << terminal.dump();
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for("[ ﾘﾀｰﾝ ]")) << terminal.dump();
  EXPECT_EQ(read_file(dir / "tmp"), "0 kalvo14\r\n3 2412010.lzh\r\n");
  EXPECT_TRUE(fs::exists(dir / "R2412010.JRA"));
}

TEST(TerminalTest, DamagedArchiveIsReportedAndTheOldPairKept) {
  TempFolder dir;
  copy_fixture("2503015.lzh", dir.path());
  // Recognisable old contents, so that the checks below can tell an untouched pair from a
  // rewritten one.
  write_file(dir / "R2503015.JRA", "old race cards");
  write_file(dir / "H2503015.JRA", "old horse records");
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.wait_for(kPrompt)) << terminal.dump();
  terminal.type("1");
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for_end()) << terminal.dump();
  // The last screen stays in the terminal after the converter ends.
  std::string left = terminal.left_text();
  EXPECT_NE(left.find("書庫 2503015.lzh の出馬表と競走馬のファイルを登録できません:"), std::string::npos) << left;
  EXPECT_NE(left.find("JRA#UMAJ.DAT が壊れています（長さが違います）。"), std::string::npos) << left;
  EXPECT_NE(left.find("R2503015.JRA と H2503015.JRA は元のままです。"), std::string::npos) << left;
  EXPECT_EQ(read_file(dir / "R2503015.JRA"), "old race cards");
  EXPECT_EQ(read_file(dir / "H2503015.JRA"), "old horse records");
  EXPECT_EQ(read_file(dir / "tmp"), "0 kalvo14\r\n");  // refused: not marked done
  // Comparing the whole set also catches leftovers of the unpacking. tmp is still there, unlike
  // after a normal end.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"2503015.lzh", "R2503015.JRA", "H2503015.JRA", "tmp"}));
}

TEST(TerminalTest, NoArchiveShowsTheMessageInRedForASecond) {
  TempFolder dir;
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.wait_for("出馬＋競走馬のファイルがありません")) << terminal.dump();
  EXPECT_EQ(colours_at(terminal.coloured_screen(), 12, "出馬").fg, kRed);
  EXPECT_EQ(line(terminal.screen(), 12), std::string(22, ' ') + "出馬＋競走馬のファイルがありません");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(terminal.wait_for_end());
  // Measured from the first sight of the message, with room above the one second for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // With nothing to list, not even tmp is written.
  EXPECT_TRUE(names_in(dir.path()).empty());
  // After the end the message still stands in the terminal.
  bool standing = false;
  for (const std::string& row : terminal.screen()) standing |= row.find("出馬＋競走馬のファイルがありません") != std::string::npos;
  EXPECT_TRUE(standing) << terminal.dump();
}

TEST(TerminalTest, SmallTerminalIsToldSoAndNoFileIsTouched) {
  TempFolder dir;
  three_archives(dir.path());
  // Too small in both directions: the message asks for 80 columns and 24 rows.
  Terminal terminal(dir.path(), 70, 20);
  ASSERT_TRUE(terminal.wait_for_end()) << terminal.dump();
  std::string left = terminal.left_text();
  EXPECT_NE(left.find("端末が小さすぎます"), std::string::npos) << left;
  EXPECT_NE(left.find("80 桁 × 24 行"), std::string::npos) << left;
  // The check comes before any work on files, so tmp is missing too.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"9612155.LZH", "2405125.lzh", "2412010.lzh"}));
}

// 24 rows, the default of most terminals: the whole screen shows, without its empty row 3.
TEST(TerminalTest, TwentyFourRowsShowTheWholeScreen) {
  TempFolder dir;
  three_archives(dir.path());
  Terminal terminal(dir.path(), 80, 24);
  ASSERT_TRUE(terminal.wait_for(kPrompt)) << terminal.dump();
  std::vector<std::string> screen = terminal.screen();
  EXPECT_NE(line(screen, 1).find("KALVO Ver1.4"), std::string::npos) << terminal.dump();
  EXPECT_EQ(line(screen, 2), "  0  /  3");
  // With row 3 left out, everything below it moves up by one: the prompt from 5 to 4, the list
  // from 8 to 7 and the ﾘﾀｰﾝ message from 23 to 22.
  EXPECT_NE(line(screen, 4).find(kPrompt), std::string::npos) << terminal.dump();
  EXPECT_EQ(line(screen, 7), std::string(22, ' ') + "( 1) ９６年１２月１５日（東京）");
  EXPECT_EQ(line(screen, 9), std::string(22, ' ') + "( 3) ２４年１２月　１日（小倉）");
  terminal.type("2");
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for("[ ﾘﾀｰﾝ ]")) << terminal.dump();
  screen = terminal.screen();
  EXPECT_NE(line(screen, 22).find("[ ﾘﾀｰﾝ ]"), std::string::npos) << terminal.dump();
  EXPECT_NE(line(screen, 4).find("リネーム終了しました"), std::string::npos) << terminal.dump();
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for("完了")) << terminal.dump();
  terminal.press("Enter");
  ASSERT_TRUE(terminal.wait_for_end()) << terminal.dump();
  EXPECT_TRUE(fs::exists(dir / "R2405125.JRA"));
  EXPECT_TRUE(fs::exists(dir / "H2405125.JRA"));
}

// A terminal that cannot place the cursor is refused with one line, and nothing is touched.
TEST(TerminalTest, TerminalWithoutCursorAddressingIsRefused) {
  // Both texts go to env in front of the program, replacing or removing the TERM that tmux sets in
  // the pane.
  for (const char* term : {"TERM=dumb", "-u TERM"}) {
    SCOPED_TRACE(term);
    TempFolder dir;
    three_archives(dir.path());
    Terminal terminal(dir.path(), 80, 25, "C", term);
    ASSERT_TRUE(terminal.wait_for_end()) << terminal.dump();
    const std::string left = terminal.left_text();
    EXPECT_NE(left.find("はカーソルを動かせないので使えません"), std::string::npos) << left;
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"9612155.LZH", "2405125.lzh", "2412010.lzh"}));
  }
}

}  // namespace
}  // namespace kalvo
