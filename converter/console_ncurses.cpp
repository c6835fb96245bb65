// The only file that speaks to ncurses. The screen itself is kept by ScreenConsole; this backend shows
// it when asked to (flush), before the bell and whenever the program waits for a key, and turns
// terminal keys into line-editor keys.
//
// Placement follows the old screen, not the terminal's idea of character widths: every character is
// drawn at its own column, a double-byte character always takes two columns (the second is blanked
// when the terminal draws the character narrow), and the graphics plane shows as the background colour
// of each cell.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/sjis.h"
#include "converter/console_ncurses.h"
#include "converter/screen_console.h"

namespace kalvo {
namespace {

// Terminal colour numbers of the text and graphics colours.
constexpr short kTextToTerminal[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr short kGraphicsToTerminal[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_RED,    COLOR_MAGENTA,
                                          COLOR_GREEN, COLOR_CYAN, COLOR_YELLOW, COLOR_WHITE};

// The wide character a cell shows and the columns the terminal gives it; blanks for what cannot be shown.
struct Glyph {
  wchar_t wide = L' ';
  int width = 1;
};

wchar_t decode_utf8(const std::string& utf8) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  std::size_t n = std::mbrtowc(&wc, utf8.data(), utf8.size(), &state);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) return L'?';
  return wc;
}

Glyph glyph_of(const ScreenConsole& screen, int row, int column) {
  const Cell& cell = screen.cell(row, column);
  if (cell.kind == Cell::Kind::lead && column < kColumns) {
    std::string utf8 = pavu::sjis_to_utf8(screen.text(row, column, 2));
    wchar_t wc = decode_utf8(utf8);
    int width = ::wcwidth(wc);
    if (width < 1) return {L'?', 1};
    return {wc, width > 2 ? 2 : width};
  }
  unsigned char b = cell.byte;
  if (cell.kind == Cell::Kind::trail) return {L' ', 1};
  if (b >= 0x20 && b < 0x7F) return {static_cast<wchar_t>(b), 1};
  if (b >= 0xA1 && b <= 0xDF) return {static_cast<wchar_t>(0xFF61 + (b - 0xA1)), 1};  // half-width katakana
  return {L'?', 1};
}

// A read that ends without a key and without its time running out: the terminal hung up (EOF, EIO) or
// a signal came. Only the first ends the program; SIGHUP may be ignored (nohup), so it is not relied on.
bool terminal_gone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) < 0) return errno != EINTR;
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  if (!(input.revents & POLLIN)) return false;
  // Readable, yet ncurses found no key: a read gives 0 (end of input) or fails.
  char byte = 0;
  const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
  if (n == 1) ::ungetch(static_cast<unsigned char>(byte));
  return n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
}

class NcursesConsole final : public ScreenConsole {
 public:
  explicit NcursesConsole(SCREEN* screen) : screen_(screen) {
    colours_ = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64;
    if (colours_) {
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      for (short fg = 0; fg < 8; ++fg)
        for (short bg = 0; bg < 8; ++bg)
          if (fg != 0 || bg != 0) init_pair(static_cast<short>(fg * 8 + bg), fg, bg);
    }
    render();
  }

  ~NcursesConsole() override {
    render();
    endwin();
    delscreen(screen_);
    leave_text_screen();
  }

  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  void discard_keys() override { flushinp(); }
  void flush() override {
    if (changed_) render();
  }
  // Bells sent back to back sound as one in most terminals: each waits until the one before has
  // had its time.
  void bell() override {
    const auto now = std::chrono::steady_clock::now();
    if (last_bell_ && now < *last_bell_ + kBellSpacing) std::this_thread::sleep_for(*last_bell_ + kBellSpacing - now);
    flush();
    beep();
    last_bell_ = std::chrono::steady_clock::now();
  }

 protected:
  void screen_changed() override { changed_ = true; }

  std::optional<Key> next_key(std::optional<std::chrono::milliseconds> limit) override {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit.value_or(std::chrono::milliseconds(0));
    for (;;) {
      flush();
      int wait = -1;
      if (limit) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        wait = left > 0 ? static_cast<int>(left) : 0;
      }
      timeout(wait);
      wint_t ch = 0;
      int rc = get_wch(&ch);
      if (rc == ERR) {
        if (limit && clock::now() >= deadline) return std::nullopt;
        if (terminal_gone()) throw TerminalGone();
        continue;  // interrupted
      }
      if (rc == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
          clearok(curscr, TRUE);
          changed_ = true;
          continue;
        }
        if (ch == KEY_ENTER) return Key{Key::Kind::enter, {}};
        if (ch == KEY_BACKSPACE) return Key{Key::Kind::backspace, {}};
        return Key{Key::Kind::other, {}};
      }
      if (ch == L'\r' || ch == L'\n') return Key{Key::Kind::enter, {}};
      if (ch == 0x7F || ch == 0x08) return Key{Key::Kind::backspace, {}};
      if (ch < 0x20) return Key{Key::Kind::other, {}};
      char utf8[MB_LEN_MAX];
      std::mbstate_t state{};
      std::size_t n = std::wcrtomb(utf8, static_cast<wchar_t>(ch), &state);
      if (n == static_cast<std::size_t>(-1)) return Key{Key::Kind::other, {}};
      return Key{Key::Kind::character, pavu::utf8_to_sjis(std::string_view(utf8, n))};
    }
  }

 private:
  attr_t attributes(int text, int background, bool blank, short& pair) const {
    pair = 0;
    if (!colours_) return A_NORMAL;
    short fg = kTextToTerminal[text & 7], bg = kGraphicsToTerminal[background & 7];
    if (blank) fg = COLOR_WHITE;
    pair = static_cast<short>(fg * 8 + bg);
    // Text in the colour of the graphics under it would vanish, as it did on the old screen; the
    // terminal shows it bright instead so that the message can still be read.
    return !blank && fg == bg ? A_BOLD : A_NORMAL;
  }

  bool is_second_half(int row, int column) const {
    return this->cell(row, column).kind == Cell::Kind::trail && column > 1 &&
           this->cell(row, column - 1).kind == Cell::Kind::lead;
  }

  void draw(int row, int column, wchar_t wc, int text, int background, bool blank) {
    short pair = 0;
    attr_t attr = attributes(text, background, blank, pair);
    wchar_t s[2] = {wc, L'\0'};
    cchar_t cc;
    setcchar(&cc, s, attr, pair, nullptr);
    const int shown_row = terminal_row(row, LINES);
    if (shown_row > 0) mvadd_wch(shown_row - 1, column - 1, &cc);
  }

  void render() {
    changed_ = false;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = this->cell(r, c);
        if (is_second_half(r, c)) continue;  // drawn with its lead byte
        Glyph g = glyph_of(*this, r, c);
        bool blank = cell.kind == Cell::Kind::single && cell.byte == ' ';
        draw(r, c, g.wide, cell.colour, cell_background(r, c), blank);
        if (cell.kind == Cell::Kind::lead && c < kColumns && g.width == 1)
          draw(r, c + 1, L' ', cell.colour, cell_background(r, c + 1), true);
      }
    }
    if (cursor_visible()) {
      curs_set(cursor_first_line() >= 8 ? 1 : 2);
      const int row = terminal_row(cursor_row(), LINES);
      move((row > 0 ? row : terminal_row(cursor_row() + 1, LINES)) - 1, std::min(cursor_column(), kColumns) - 1);
    } else {
      curs_set(0);
    }
    refresh();
  }

  // After the terminal is given back, the last text screen stays in it as plain text.
  void leave_text_screen() {
    int last = kRows;
    while (last > 0 && row_text(last).empty()) --last;
    for (int r = 1; r <= last; ++r) {
      std::string line;
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = this->cell(r, c);
        if (is_second_half(r, c)) continue;
        Glyph g = glyph_of(*this, r, c);
        char utf8[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t n = std::wcrtomb(utf8, g.wide, &state);
        line.append(utf8, n == static_cast<std::size_t>(-1) ? 0 : n);
        if (cell.kind == Cell::Kind::lead && g.width == 1) line += ' ';
      }
      line.erase(line.find_last_not_of(' ') + 1);
      std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
  }

  static constexpr std::chrono::milliseconds kBellSpacing{150};
  SCREEN* screen_;
  bool colours_ = false;
  bool changed_ = true;
  std::optional<std::chrono::steady_clock::time_point> last_bell_;
};

bool locale_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

std::string too_small(int columns, int rows) {
  char message[256];
  std::snprintf(message, sizeof message,
                "kalvo14: 端末が小さすぎます（いまは %d 桁 × %d 行）。\n"
                "%d 桁 × %d 行以上にしてから起動してください。",
                columns, rows, kColumns, kFewestRows);
  return message;
}

}  // namespace

int terminal_row(int screen_row, int rows) {
  if (rows >= kRows || screen_row < kLeftOutRow) return screen_row;
  return screen_row == kLeftOutRow ? 0 : screen_row - 1;
}

std::optional<std::pair<int, int>> too_small_after_asking(const TerminalSize& terminal) {
  auto small = [](const std::optional<std::pair<int, int>>& size) {
    return size && (size->first < kColumns || size->second < kFewestRows);
  };
  std::optional<std::pair<int, int>> size = terminal.size();
  if (!small(size)) return std::nullopt;
  terminal.send(kWindowSizeRequest);
  terminal.wait();
  size = terminal.size();
  if (!small(size)) return std::nullopt;
  return size;
}

TerminalConsole open_terminal_console() {
  std::setlocale(LC_ALL, "");
  if (!locale_is_utf8() && (!std::setlocale(LC_ALL, "C.UTF-8") || !locale_is_utf8()))
    return {nullptr, "kalvo14: UTF-8 のロケール (C.UTF-8) が見つかりません。"};
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return {nullptr, "kalvo14: 端末の中で起動してください。"};
  // Asked before the screen is taken over, so that the message stays readable in the terminal.
  TerminalSize terminal;
  terminal.size = [] {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
      return std::optional<std::pair<int, int>>();
    return std::optional<std::pair<int, int>>(std::pair<int, int>(size.ws_col, size.ws_row));
  };
  terminal.send = [](std::string_view bytes) {
    static_cast<void>(::write(STDOUT_FILENO, bytes.data(), bytes.size()));
  };
  terminal.wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
  if (std::optional<std::pair<int, int>> small = too_small_after_asking(terminal))
    return {nullptr, too_small(small->first, small->second)};
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell buffer) would show the screen
  // as one long line.
  const char* term = std::getenv("TERM");
  const std::string cannot_place = std::string("kalvo14: この端末 (TERM=") + (term ? term : "") +
                                   ") はカーソルを動かせないので使えません。ふつうの端末の中で起動してください。";
  if (!term || !*term) return {nullptr, cannot_place};
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return {nullptr, cannot_place};
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    return {nullptr, cannot_place};
  }
  if (LINES < kFewestRows || COLS < kColumns) {
    std::string message = too_small(COLS, LINES);
    endwin();
    delscreen(screen);
    return {nullptr, message};
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  return {std::make_unique<NcursesConsole>(screen), {}};
}

}  // namespace kalvo
