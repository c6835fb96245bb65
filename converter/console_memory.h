// The console kept in memory, for tests: it shows what the program drew (text cells with colours, the
// graphics plane, the cursor), answers the keyboard from a script and counts bells, waits and
// discards. Scripted keys count as typed at the moment the program asks for them, so nothing is ever
// typed ahead and discard_keys() throws none of them away.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "converter/screen_console.h"

namespace kalvo {

// Thrown when the program asks for a key the script does not have: a test that expected the program
// to end instead sees where it kept waiting.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the console script has no more keys") {}
};

class MemoryConsole : public ScreenConsole {
 public:
  struct Printed {
    int row, column, colour;
    std::string sjis;
  };

  MemoryConsole() = default;

  // Queues the characters of a UTF-8 text, each as one key; "\n" is Enter and "\b" Backspace.
  void type(std::string_view utf8);
  // The same followed by Enter.
  void type_line(std::string_view utf8);
  // Queues one key that is neither a character nor Enter nor Backspace (a function key).
  void press_other_key();

  // Runs `look` whenever the program starts waiting for the keyboard (a line or a key), so a test can
  // see the screen the user sees at that moment.
  void when_waiting(std::function<void()> look) { look_ = std::move(look); }

  void print(std::string_view sjis) override;
  std::string read_line(int row, int column) override;
  bool wait_key(std::optional<std::chrono::milliseconds> limit) override;
  void discard_keys() override { ++discards_; }
  void bell() override { ++bells_; }

  // Every print in order, with where and in which colour it started.
  const std::vector<Printed>& printed() const { return printed_; }
  // The limits of every key wait in order (nullopt: no limit).
  const std::vector<std::optional<std::chrono::milliseconds>>& waits() const { return waits_; }
  int bells() const { return bells_; }
  int discards() const { return discards_; }
  std::size_t keys_left() const { return keys_.size(); }
  // A row as UTF-8 without trailing blanks, for readable assertions.
  std::string row_utf8(int row) const;

 protected:
  std::optional<Key> next_key(std::optional<std::chrono::milliseconds> limit) override;

 private:
  std::function<void()> look_;
  std::deque<Key> keys_;
  std::vector<Printed> printed_;
  std::vector<std::optional<std::chrono::milliseconds>> waits_;
  int bells_ = 0;
  int discards_ = 0;
};

}  // namespace kalvo
