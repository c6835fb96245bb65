#include "predictor/shell/window_run_environment.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "predictor/shell/display_text.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"

namespace pavu {

namespace {

// The text box of a result window. Using it loads the window hidden when it is not loaded; once the
// program has ended the run goes no further.
QPlainTextEdit& result_text(Shell& shell, Window window) {
  if (shell.ended()) throw ProgramEnded{};
  return *shell.use(window).control_as<QPlainTextEdit>("Text1");
}

// Appends at the end of the text whatever the user's cursor does. The run's lines are not the user's
// edits: they stay off the box's undo history, so that Ctrl+Z (or Undo in its menu) never takes them
// out again; what the user types afterwards can still be undone.
void append_text(QPlainTextEdit& box, const QString& text) {
  QTextDocument& document = *box.document();
  document.setUndoRedoEnabled(false);
  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  document.setUndoRedoEnabled(true);
}

// Each line ends with a line break.
void append_line(QPlainTextEdit& box, const std::string& line) { append_text(box, display_text(line) + QLatin1Char('\n')); }

}  // namespace

std::string WindowRunEnvironment::data_folder() const { return shell_.values().data_folder; }
std::string WindowRunEnvironment::output_folder() const { return shell_.values().output_folder; }
std::string WindowRunEnvironment::selected_meeting_day() const { return shell_.values().selected_meeting_day; }

void WindowRunEnvironment::hide_result() {
  if (shell_.ended()) throw ProgramEnded{};
  shell_.hide(Window::SHO);
  shell_.hide(Window::KA);
}

void WindowRunEnvironment::clear_report_text() { result_text(shell_, Window::SHO).clear(); }

void WindowRunEnvironment::set_betting_text(const std::string& text) {
  result_text(shell_, Window::KA).setPlainText(display_lines(text));
}

void WindowRunEnvironment::append_report_line(const std::string& line) {
  append_line(result_text(shell_, Window::SHO), line);
}

// A race's whole block in one insertion: the text box lays out and signals its change once a block
// instead of once a line, and holds the same lines.
void WindowRunEnvironment::append_report_lines(std::string_view lines) {
  append_text(result_text(shell_, Window::SHO), display_line_block(lines));
}

void WindowRunEnvironment::append_betting_line(const std::string& line) {
  append_line(result_text(shell_, Window::KA), line);
}

void WindowRunEnvironment::reveal_result() {
  if (shell_.ended()) throw ProgramEnded{};
  shell_.show(Window::SHO);
  shell_.show(Window::KA);
  for (Window w : {Window::KAISAI, Window::YOSOU, Window::OP, Window::YS}) shell_.hide(w);
}

void WindowRunEnvironment::pause() { shell_.pause(); }

}  // namespace pavu
