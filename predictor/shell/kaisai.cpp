// KAISAI, the confirmation of the chosen meeting day before the prediction run.
#include <QLabel>
#include <QLineEdit>

#include "common/sjis.h"
#include "predictor/shell/display_text.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_events.h"

namespace pavu {

void load_kaisai(Shell& shell, Form& kaisai) {
  static const std::string before = sjis("予想する開催日は ");
  static const std::string after = sjis(" です");
  kaisai.control("Label2")->show();
  kaisai.control_as<QLabel>("Label1", 0)->setText(display_text(before + shell.values().selected_meeting_day + after));
}

// 戻 る: back to the list as it was; the choice is reset, and the next confirmation is built afresh.
void back_to_list(Shell& shell) {
  shell.show(Window::YS);
  shell.use(Window::YS).control_as<QLineEdit>("Text1")->setText(QStringLiteral("*.*"));
  shell.unload(Window::KAISAI);
}

void connect_kaisai(Shell& shell, Form& kaisai) {
  // 実 行: loading YOSOU is the prediction run.
  on_click(shell, kaisai, "Command1", [](Shell& s) { s.use(Window::YOSOU); });
  on_click(shell, kaisai, "Command2", back_to_list);
}

}  // namespace pavu
