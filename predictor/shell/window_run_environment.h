// The run environment of the real program: the program-wide values of the shell, and the report and
// betting texts held by the text boxes of SHO and KA.
#pragma once

#include "predictor/race/run_environment.h"

namespace pavu {

class Shell;

class WindowRunEnvironment : public RunEnvironment {
 public:
  explicit WindowRunEnvironment(Shell& shell) : shell_(shell) {}

  std::string data_folder() const override;
  std::string output_folder() const override;
  std::string selected_meeting_day() const override;

  void hide_result() override;
  void clear_report_text() override;
  void set_betting_text(const std::string& text) override;
  void append_report_line(const std::string& line) override;
  void append_report_lines(std::string_view lines) override;
  void append_betting_line(const std::string& line) override;
  void reveal_result() override;
  void pause() override;

 private:
  Shell& shell_;
};

}  // namespace pavu
