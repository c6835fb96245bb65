/*
 * Queues scripted keys, which next_key() hands out oldest first, and records prints and key waits
 * before passing them on to ScreenConsole.
 */
#include "converter/console_memory.h"

#include "common/sjis.h"

namespace kalvo {

void MemoryConsole::type(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the UTF-8 sequence: あ starts with 0xE3, so its 3 bytes
    // become one key holding 2 Shift-JIS bytes.
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string_view one = utf8.substr(i, len);
    if (one == "\n") {
      keys_.push_back({Key::Kind::enter, {}});
    } else if (one == "\b") {
      keys_.push_back({Key::Kind::backspace, {}});
    } else {
      keys_.push_back({Key::Kind::character, pavu::utf8_to_sjis(one)});
    }
    i += len;
  }
}

void MemoryConsole::type_line(std::string_view utf8) {
  type(utf8);
  keys_.push_back({Key::Kind::enter, {}});
}

void MemoryConsole::press_other_key() { keys_.push_back({Key::Kind::other, {}}); }

void MemoryConsole::print(std::string_view sjis) {
  // Recorded before the base class prints, because printing moves the cursor and the start
  // position would be lost.
  printed_.push_back({cursor_row(), cursor_column(), current_text_colour(), std::string(sjis)});
  ScreenConsole::print(sjis);
}

std::optional<Key> MemoryConsole::next_key(std::optional<std::chrono::milliseconds> limit) {
  if (keys_.empty()) {
    // No real time passes: a limited wait on an empty script ends at once.
    if (limit) return std::nullopt;  // the time ran out
    throw ScriptExhausted();
  }
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string MemoryConsole::read_line(int row, int column) {
  locate(row, column);
  // Runs after locate(), so the callback sees the cursor already at the input field.
  if (look_) look_();
  return ScreenConsole::read_line(row, column);
}

bool MemoryConsole::wait_key(std::optional<std::chrono::milliseconds> limit) {
  if (look_) look_();
  // Noted before waiting, so the limit stays on record even if the script runs out and throws.
  waits_.push_back(limit);
  return ScreenConsole::wait_key(limit);
}

std::string MemoryConsole::row_utf8(int row) const { return pavu::sjis_to_utf8(row_text(row)); }

}  // namespace kalvo
