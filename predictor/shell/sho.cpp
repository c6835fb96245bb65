// SHO, the detailed result: the report text of the run and the way back or out.
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_events.h"

namespace pavu {

void connect_sho(Shell& shell, Form& sho) {
  on_click(shell, sho, "Command15", [](Shell& s) { s.show(Window::KA); });  // 買い目
  on_click(shell, sho, "Command13", quit_program);                          // 終了
  // 戻る: every window goes, so showing YS reads the configuration and lists the days afresh. The two
  // result windows go first and twice over, KA and SHO and again KA and SHO: the program has always
  // unloaded them in this order, so that one result window left behind by the other's going is gone too.
  // Unloading a window that is not loaded does nothing, so the second pair costs nothing here.
  on_click(shell, sho, "Command14", [](Shell& s) {
    for (Window w : {Window::KA, Window::SHO, Window::KA, Window::SHO, Window::OP, Window::KAISAI, Window::YS,
                     Window::YOSOU})
      s.unload(w);
    s.show(Window::YS);
  });
}

}  // namespace pavu
