// KA, the betting combinations of the run.
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_events.h"

namespace pavu {

void connect_ka(Shell& shell, Form& ka) {
  on_click(shell, ka, "Command2", [](Shell& s) { s.show(Window::SHO); });  // 詳細
  on_click(shell, ka, "Command3", quit_program);                           // 終了
  // 戻る: as in SHO, a new choice from scratch.
  on_click(shell, ka, "Command1", [](Shell& s) {
    s.hide(Window::KA);
    s.hide(Window::SHO);
    for (Window w : {Window::KA, Window::SHO, Window::OP, Window::KAISAI, Window::YS, Window::YOSOU}) s.unload(w);
    s.show(Window::YS);
  });
}

}  // namespace pavu
