// The predictor's windows as the program uses them, with the old window life cycle: a window is loaded
// (built, and its load handler run) when it is first shown or used; a hidden window keeps its state;
// unloading discards the window and everything in it; using a window that is not loaded loads it
// hidden. The shell also holds the program-wide values the windows share with the prediction run and
// the one action that ends the program.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "predictor/race/run_environment.h"

namespace pavu {

class Form;

enum class Window { OP, YS, KAISAI, YOSOU, SHO, KA };
inline constexpr std::array kAllWindows{Window::OP,    Window::YS,  Window::KAISAI,
                                        Window::YOSOU, Window::SHO, Window::KA};

std::string_view window_name(Window window);

// What the shell needs from outside the windows; the program and the tests supply their own.
struct ShellServices {
  // Shows a modal error message and returns when the user has answered it.
  std::function<void(const QString& text)> show_error;
  // Called once when the program ends, after every window is unloaded: leaves the event loop with the
  // program's exit status, 0 when the user ended it, 1 after a failure message.
  std::function<void(int exit_status)> leave_program;
  // The whole prediction run over the given environment (the load of YOSOU).
  std::function<void(RunEnvironment& env)> run_prediction;
};

// Program-wide values shared by the windows and the run, in Shift-JIS. All start empty.
struct ProgramValues {
  std::string data_folder;
  std::string output_folder;
  std::string selected_meeting_day;
};

class Shell {
 public:
  explicit Shell(ShellServices services);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Program start: the opening window is shown and nothing else is loaded.
  void start();

  // The window, loading it hidden when it is not loaded.
  Form& use(Window window);
  // Loads the window when needed, makes it visible and brings it to the front.
  void show(Window window);
  // Loads the window when needed and hides it.
  void hide(Window window);
  // Discards the window and its contents; nothing happens when it is not loaded.
  void unload(Window window);
  // The window when it is loaded, nullptr otherwise.
  Form* loaded(Window window) const;
  // The same by window name (OP, YS, ...), for tests and tools.
  Form* loaded(std::string_view name) const;

  // Performs the prediction run over the given environment.
  void run_prediction(RunEnvironment& env) { services_.run_prediction(env); }

  ProgramValues& values() { return values_; }
  const ProgramValues& values() const { return values_; }

  // Runs one event handler of the windows. A file error (the configuration file, a race file) shows a
  // message naming the file and the failure, and the program ends; any other failure (memory running
  // out, ...) shows its reason and the program ends too; after the end no handler runs.
  void handle(const std::function<void()>& handler);

  // The pause step: pending window events (painting, windows just hidden leaving the screen) are
  // processed; user input waits, so that nothing re-enters the handler that is running.
  void pause();

  // Ends the program at once: every window is unloaded and the event loop is left with exit status 0,
  // or with 1 when a failure message has been shown.
  void end_program(int exit_status = 0);
  bool ended() const { return ended_; }

 private:
  Form& load(Window window);
  // Shows the message of a failure and ends the program.
  void fail(std::string_view sjis_path, std::string_view failure);
  // The user closed the window through its frame or system menu.
  void frame_closed(Window window);

  ShellServices services_;
  ProgramValues values_;
  std::array<Form*, kAllWindows.size()> forms_{};
  bool ended_ = false;
};

// Thrown out of the run when the program ended while the run was paused, so that the run stops there.
struct ProgramEnded {};

}  // namespace pavu
