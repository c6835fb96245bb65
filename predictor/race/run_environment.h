// The one surface between the prediction run and the predictor's windows: three program-wide texts that
// the windows set and the run reads, and the operations by which the run fills and reveals the two result
// windows. The windows implement it over Qt; MemoryRunEnvironment serves tests and command-line tools.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pavu {

class RunEnvironment {
 public:
  virtual ~RunEnvironment() = default;

  // Program-wide values (Shift-JIS). Folder texts are plain prefixes: a path is the folder text
  // immediately followed by the file name.
  virtual std::string data_folder() const = 0;
  virtual std::string output_folder() const = 0;
  virtual std::string selected_meeting_day() const = 0;

  // Result operations. Lines are Shift-JIS without a line end; the environment adds CR LF.
  virtual void hide_result() = 0;                                // SHO and KA invisible
  virtual void clear_report_text() = 0;                          // report text emptied
  virtual void set_betting_text(const std::string& text) = 0;    // betting text replaced (text holds its CR LFs)
  virtual void append_report_line(const std::string& line) = 0;
  // Several report lines at once, each already ended by CR LF (a line holds no CR LF of its own): the
  // same as append_report_line for each of them.
  virtual void append_report_lines(std::string_view lines) {
    std::string line;
    for (std::size_t start = 0; start < lines.size();) {
      std::size_t end = lines.find("\r\n", start);
      if (end == std::string_view::npos) end = lines.size();
      line.assign(lines.substr(start, end - start));
      append_report_line(line);
      start = end + 2;
    }
  }
  virtual void append_betting_line(const std::string& line) = 0;
  virtual void reveal_result() = 0;                              // SHO shown, KA shown in front, the rest hidden

  // The pause step: lets the platform catch up (pending window events run) before long work.
  virtual void pause() = 0;
};

// Keeps the values and texts in memory and records what the run did to the result windows.
class MemoryRunEnvironment : public RunEnvironment {
 public:
  MemoryRunEnvironment(std::string data_folder, std::string output_folder, std::string selected_meeting_day)
      : data_folder_(std::move(data_folder)),
        output_folder_(std::move(output_folder)),
        selected_meeting_day_(std::move(selected_meeting_day)) {}

  std::string data_folder() const override { return data_folder_; }
  std::string output_folder() const override { return output_folder_; }
  std::string selected_meeting_day() const override { return selected_meeting_day_; }

  void hide_result() override {
    result_visible_ = false;
    operations_.push_back("hide result");
  }
  void clear_report_text() override {
    report_text_.clear();
    operations_.push_back("clear report text");
  }
  void set_betting_text(const std::string& text) override {
    betting_text_ = text;
    operations_.push_back("set betting text");
  }
  void append_report_line(const std::string& line) override { report_text_.append(line).append("\r\n"); }
  void append_report_lines(std::string_view lines) override { report_text_.append(lines); }
  void append_betting_line(const std::string& line) override { betting_text_.append(line).append("\r\n"); }
  void reveal_result() override {
    result_visible_ = true;
    operations_.push_back("reveal result");
  }
  void pause() override {
    ++pauses_;
    operations_.push_back("pause");
  }

  const std::string& report_text() const { return report_text_; }
  const std::string& betting_text() const { return betting_text_; }
  bool result_visible() const { return result_visible_; }
  int pauses() const { return pauses_; }
  // Every operation but the line appends, in the order the run used them ("pause", "hide result",
  // "clear report text", "set betting text", "reveal result").
  const std::vector<std::string>& operations() const { return operations_; }

 private:
  std::string data_folder_, output_folder_, selected_meeting_day_;
  std::string report_text_, betting_text_;
  bool result_visible_ = false;
  int pauses_ = 0;
  std::vector<std::string> operations_;
};

}  // namespace pavu
