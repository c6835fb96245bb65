// The console's screen model, its line editor, and the list lines drawn on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "common/meeting_code.h"
#include "common/sjis.h"
#include "converter/console_memory.h"
#include "converter/console_ncurses.h"
#include "converter/list_line.h"

namespace kalvo {
namespace {

using pavu::sjis;

TEST(ScreenTest, DoubleByteCharactersTakeTwoColumnsAndWrapWhole) {
  MemoryConsole console;
  console.locate(3, 78);
  console.print(sjis("A東京"));  // A at 78, 東 at 79–80, 京 does not fit and wraps
  EXPECT_EQ(console.cell(3, 78).byte, 'A');
  EXPECT_EQ(console.cell(3, 79).kind, Cell::Kind::lead);
  EXPECT_EQ(console.cell(3, 80).kind, Cell::Kind::trail);
  EXPECT_EQ(console.text(4, 1, 2), sjis("京"));
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.cursor_column(), 3);
}

TEST(ScreenTest, OverwritingLeavesNoHalfCharacter) {
  MemoryConsole console;
  console.locate(1, 1);
  console.print(sjis("東京"));
  // The same character again in the same place, and a half-width one over each half of the next.
  console.locate(1, 1);
  console.print(sjis("東"));
  EXPECT_EQ(console.row_text(1), sjis("東京"));
  console.locate(1, 4);
  console.print("x");
  EXPECT_EQ(console.row_text(1), sjis("東") + " x");
  console.locate(1, 2);
  console.print(sjis("小倉"));  // straddles 東 and the blanks
  EXPECT_EQ(console.row_text(1), " " + sjis("小倉"));
  EXPECT_EQ(console.cell(1, 1).kind, Cell::Kind::single);
}

TEST(ScreenTest, BottomRowNeverScrolls) {
  MemoryConsole console;
  console.locate(25, 1);
  console.print("last");
  console.new_line();
  EXPECT_EQ(console.cursor_row(), 25);
  EXPECT_EQ(console.cursor_column(), 1);
  console.locate(25, 79);
  console.print("abc");  // wraps onto row 25 itself
  EXPECT_EQ(console.row_text(25), "cast" + std::string(74, ' ') + "ab");
}

TEST(ScreenTest, ClearingRowsKeepsGraphicsAndClearingScreenWipesBoth) {
  MemoryConsole console;
  console.fill_rectangle(0, 0, 640, 400, 26);  // 26 keeps its low three bits: red
  console.locate(5, 1);
  console.print("text");
  console.locate(7, 1);
  console.print("stays");
  console.clear_rows(4, 6);
  EXPECT_EQ(console.row_text(5), "");
  EXPECT_EQ(console.row_text(7), "stays");
  EXPECT_EQ(console.dot(639, 399), graphics_colour::red);
  console.clear_screen();
  EXPECT_EQ(console.row_text(7), "");
  EXPECT_EQ(console.dot(639, 399), graphics_colour::black);
  EXPECT_EQ(console.cursor_row(), 1);
}

TEST(ScreenTest, RectanglesAndCellBackgrounds) {
  MemoryConsole console;
  console.fill_rectangle(0, 0, 640, 400, graphics_colour::red);
  console.outline_rectangle(139, 99, 501, 381, graphics_colour::white);
  console.fill_rectangle(140, 100, 500, 380, graphics_colour::black);
  EXPECT_EQ(console.dot(139, 99), graphics_colour::white);
  EXPECT_EQ(console.dot(501, 381), graphics_colour::white);
  EXPECT_EQ(console.dot(140, 100), graphics_colour::black);
  EXPECT_EQ(console.dot(138, 99), graphics_colour::red);
  // A cell shows the colour of most of its dots: the panel spans rows 8–24 and columns 18–63 fully,
  // its edge cells go to whichever colour covers more.
  EXPECT_EQ(console.cell_background(1, 1), graphics_colour::red);
  EXPECT_EQ(console.cell_background(8, 23), graphics_colour::black);
  EXPECT_EQ(console.cell_background(7, 18), graphics_colour::red);
  EXPECT_EQ(console.cell_background(8, 18), graphics_colour::black);
  EXPECT_EQ(console.cell_background(24, 63), graphics_colour::black);
  EXPECT_EQ(console.cell_background(25, 40), graphics_colour::red);
}

TEST(LineEditorTest, EchoesEditsAndReturnsTheTypedLine) {
  MemoryConsole console;
  console.type("12\b\b東x\b");
  console.type_line("５");
  EXPECT_EQ(console.read_line(5, 62), sjis("東５"));
  EXPECT_EQ(console.text(5, 62, 4), sjis("東５"));
  EXPECT_EQ(console.row_text(5).size(), 65u);  // nothing left of the taken-back characters
  EXPECT_EQ(console.keys_left(), 0u);
}

// The field ends at the row's end; a pasted line that does not fit rings once, and once more only after
// another key (here Backspace) came between.
TEST(LineEditorTest, FieldEndsAtTheRowEndWithOneBellPerRefusedRun) {
  MemoryConsole console;
  console.type_line(std::string(400, '9'));
  std::string line = console.read_line(5, 62);
  EXPECT_EQ(line, std::string(19, '9'));
  EXPECT_EQ(console.bells(), 1);
  console.type_line("1234567890123456789東");  // a double-byte character needs two free columns
  EXPECT_EQ(console.read_line(6, 61), "1234567890123456789");
  EXPECT_EQ(console.bells(), 2);
  console.type_line(std::string(30, '8') + "\b" + std::string(30, '7'));
  EXPECT_EQ(console.read_line(5, 62), std::string(18, '8') + "7");
  EXPECT_EQ(console.bells(), 4);
}

TEST(LineEditorTest, OtherKeysAreIgnoredAndAnEmptyLineIsEmpty) {
  MemoryConsole console;
  console.press_other_key();
  console.type("\b");
  console.type_line("");
  EXPECT_EQ(console.read_line(5, 62), "");
  EXPECT_THROW(console.read_line(5, 62), ScriptExhausted);
}

TEST(NumberStyleTest, BlankOrSignBeforeAndBlankAfter) {
  EXPECT_EQ(number_style(3), " 3 ");
  EXPECT_EQ(number_style(0), " 0 ");
  EXPECT_EQ(number_style(-1), "-1 ");
  EXPECT_EQ(number_style(12345678901LL), " 12345678901 ");
}

// List texts of `count` archives of consecutive days in May 2024 at 東京.
std::vector<std::string> list_of(int count) {
  std::vector<std::string> texts;
  for (int day = 1; day <= count; ++day) {
    char code[8];
    std::snprintf(code, sizeof code, "2405%02d5", day);
    texts.push_back(pavu::list_text(code));
  }
  return texts;
}

TEST(ListLineTest, ListLineAtItsRowInTheCurrentColour) {
  MemoryConsole console;
  std::vector<std::string> texts = list_of(3);
  console.set_text_colour(text_colour::white);
  draw_list_line(console, 3, texts);
  EXPECT_EQ(console.row_utf8(10), std::string(22, ' ') + "( 3) ２４年　５月　３日（東京）");
  EXPECT_EQ(console.cell(10, 23).byte, '(');
  EXPECT_EQ(console.cell(10, 28).colour, text_colour::white);
  EXPECT_EQ(console.cursor_row(), 11);  // the line is ended
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST(ListLineTest, DoneMarkInRedLeavesWhite) {
  MemoryConsole console;
  std::vector<std::string> texts = list_of(12);
  console.set_text_colour(text_colour::green);
  draw_done_mark(console, 12, texts);
  EXPECT_EQ(console.row_utf8(19), std::string(22, ' ') + "(12) ２４年　５月１２日（東京） 完了");
  for (int column : {23, 24, 28, 52, 56}) EXPECT_EQ(console.cell(19, column).colour, text_colour::red) << column;
  EXPECT_EQ(console.current_text_colour(), text_colour::white);
}

TEST(ListLineTest, DoneMarkOfNoListedArchiveDrawsNothing) {
  std::vector<std::string> texts = list_of(18);
  for (long long n : {0LL, -1LL, 17LL, 19LL, 4000000000LL}) {
    MemoryConsole console;
    console.set_text_colour(text_colour::green);
    draw_done_mark(console, n, texts);
    EXPECT_TRUE(console.printed().empty()) << n;
    EXPECT_EQ(console.current_text_colour(), text_colour::white) << n;
  }
  MemoryConsole console;
  draw_done_mark(console, 3, list_of(2));
  EXPECT_TRUE(console.printed().empty());
}

TEST(ListLineTest, ArchivesBeyondSixteenEachPrintTheWarningAgain) {
  MemoryConsole console;
  std::vector<std::string> texts = list_of(18);
  for (long long n = 1; n <= 18; ++n) draw_list_line(console, n, texts);
  std::vector<std::string> warnings;
  for (const MemoryConsole::Printed& p : console.printed())
    if (p.row >= 24) warnings.push_back(pavu::sjis_to_utf8(p.sjis));
  EXPECT_EQ(warnings, (std::vector<std::string>{"競馬詳細データーが多すぎます", " 1 個 取り除いて下さい",
                                                "競馬詳細データーが多すぎます", " 2 個 取り除いて下さい"}));
  // The list itself stays in place and the last count is what remains on screen.
  EXPECT_EQ(console.row_utf8(23), std::string(22, ' ') + "(16) ２４年　５月１６日（東京）");
  EXPECT_EQ(console.row_utf8(24), "競馬詳細データーが多すぎます");
  EXPECT_EQ(console.row_utf8(25), " 2 個 取り除いて下さい");
}

}  // namespace
}  // namespace kalvo

namespace kalvo {
namespace {

// A terminal smaller than 80 × 24 is asked to grow and looked at again; one that ignores the request
// is still too small.
TEST(TerminalSizeTest, SmallTerminalIsAskedToGrowBeforeItIsRefused) {
  struct Case {
    std::pair<int, int> before, after;
    bool asked, refused;
  } cases[] = {{{80, 25}, {80, 25}, false, false},
               {{80, 24}, {80, 24}, false, false},
               {{80, 23}, {80, 25}, true, false},
               {{80, 23}, {80, 23}, true, true},
               {{79, 30}, {79, 30}, true, true},
               {{132, 50}, {132, 50}, false, false}};
  for (const Case& c : cases) {
    std::string sent;
    bool grown = false;
    TerminalSize terminal;
    terminal.size = [&] { return std::optional<std::pair<int, int>>(grown ? c.after : c.before); };
    terminal.send = [&](std::string_view bytes) { sent += bytes; };
    terminal.wait = [&] { grown = true; };
    std::optional<std::pair<int, int>> small = too_small_after_asking(terminal);
    EXPECT_EQ(sent, c.asked ? "\x1b[8;25;80t" : "");
    EXPECT_EQ(small.has_value(), c.refused);
  }
}

// In 24 rows the screen's row 3, which the converter never writes, is left out; in 25 or more every
// row shows where it stands.
TEST(TerminalSizeTest, TwentyFourRowsLeaveOutRowThree) {
  const int shown_in_24[kRows + 1] = {0,  1,  2,  0,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(terminal_row(row, 24), shown_in_24[row]) << row;
    EXPECT_EQ(terminal_row(row, 25), row) << row;
  }
}

}  // namespace
}  // namespace kalvo
