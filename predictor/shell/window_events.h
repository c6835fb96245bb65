// The event handlers of the six windows, one source per window. connect_* ties a freshly built window's
// controls to their handlers; load_* is the window's load handler, run once each time it is loaded.
#pragma once

namespace pavu {

class Form;
class Shell;

void connect_op(Shell& shell, Form& op);
void connect_ys(Shell& shell, Form& ys);
void load_ys(Shell& shell, Form& ys);
void connect_kaisai(Shell& shell, Form& kaisai);
void load_kaisai(Shell& shell, Form& kaisai);
// KAISAI's 戻 る, also what closing KAISAI by its frame does.
void back_to_list(Shell& shell);
void load_yosou(Shell& shell, Form& yosou);
void connect_sho(Shell& shell, Form& sho);
void connect_ka(Shell& shell, Form& ka);

// Connects a command button of a window to a handler that runs through Shell::handle.
void on_click(Shell& shell, Form& form, const char* button, void (*handler)(Shell&));

// The action of every "終了" and "中断": the pause step, then the end of the program.
void quit_program(Shell& shell);

}  // namespace pavu
