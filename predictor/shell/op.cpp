// OP, the opening window: the banner and two buttons; it runs nothing when it opens.
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_events.h"

namespace pavu {

void connect_op(Shell& shell, Form& op) {
  // 予想: on to the list of meeting days (showing YS loads it).
  on_click(shell, op, "C1", [](Shell& s) {
    s.hide(Window::OP);
    s.show(Window::YS);
  });
  on_click(shell, op, "C3", quit_program);  // 終了
}

}  // namespace pavu
