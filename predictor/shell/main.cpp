// PAVU102, the predictor: the opening window, the meeting-day list, the confirmation, the prediction
// run and the two result windows.
#include <QApplication>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/failure.h"
#include "common/interrupt_cleanup.h"
#include "predictor/scoring/prediction.h"
#include "predictor/shell/application.h"
#include "predictor/shell/fonts.h"
#include "predictor/shell/messages.h"
#include "predictor/shell/shell.h"

namespace {

const pavu::cli::Program kPredictorProgram = {
    .name = "pavu102",
    .synopsis = "pavu102 [QT-OPTION]...",
    .description =
        "The predictor: six small windows. It reads PAVU.CFG in the current directory,\n"
        "lists the meeting days filed in its data folder (R<code>.JRA race cards and\n"
        "H<code>.JRA horse records), predicts the chosen day and shows the report and the\n"
        "betting combinations, which it also writes to its output folder as S<code>.SHO\n"
        "(appended to) and K<code>.003.\n",
    .operands = "  QT-OPTION  Qt's own options, such as -platform offscreen, are passed to Qt\n",
    .epilogue = "PAVU.CFG holds two fields on one line, separated by a comma: the data folder\n"
                "and the output folder, each a path ending in \"/\", such as ./,output/ (\"./\" is\n"
                "the current directory; a field in double quotes may hold a comma).\n"
                "Exit status: 0 when the program was ended from its windows; 1 after a failure\n"
                "message or without a display (neither DISPLAY nor WAYLAND_DISPLAY set); 2 for a\n"
                "word neither it nor Qt knows.\n",
};

// Whether Qt would look for a display server: the platform asked for with -platform or QT_QPA_PLATFORM
// (a list of fallbacks separated by ';'), or none, which on this system means X11 or Wayland. Without
// a server to reach, Qt aborts; the program says why in one line instead.
bool wants_a_display_server(const std::vector<std::string_view>& words) {
  std::string platforms;
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM")) platforms = chosen;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--") break;
    if ((words[i] == "-platform" || words[i] == "--platform") && i + 1 < words.size()) platforms = words[i + 1];
    // X11's own -display names the server on the command line.
    if (words[i] == "-display" || words[i] == "--display") return false;
  }
  // Any platform of the list that needs no server (offscreen, minimal, vnc, linuxfb, …) is enough.
  std::string_view list = platforms;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    std::string_view name = list.substr(0, end);
    name = name.substr(0, name.find(':'));  // "xcb:option=value"
    if (!name.empty() && name != "xcb" && !name.starts_with("wayland")) return false;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return true;
}

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before Qt looks for a display.
  std::vector<std::string_view> words(argv + 1, argv + argc);
  if (pavu::cli::Reading asked = pavu::cli::help_or_version_asked(words); asked != pavu::cli::Reading::run)
    return pavu::cli::answer(kPredictorProgram, asked,
                             asked == pavu::cli::Reading::help ? pavu::cli::help_text(kPredictorProgram, {})
                                                               : pavu::cli::version_text(kPredictorProgram),
                             std::cout, std::cerr);

  if (wants_a_display_server(words) && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    std::cerr << kPredictorProgram.name
              << ": no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a desktop session, or give"
                 " -platform offscreen)\n";
    return 1;
  }

  // Before Qt starts its threads: Ctrl-C, SIGTERM or SIGHUP (the session ending) in the middle of a run
  // cuts the report back to what it held before the run, as in pavu-run, and the program then ends by
  // that signal as it would have.
  pavu::start_interrupt_cleanup();
  QApplication app(argc, argv);
  // Qt has taken its own options out of argv; what is left is refused as every program refuses what it
  // does not know.
  {
    pavu::cli::Program without_operands = kPredictorProgram;
    without_operands.operands = {};
    const pavu::cli::CommandLine rest =
        pavu::cli::read_command_line(without_operands, {}, std::vector<std::string_view>(argv + 1, argv + argc));
    if (rest.reading == pavu::cli::Reading::error)
      return pavu::cli::answer(kPredictorProgram, rest.reading, rest.message, std::cout, std::cerr);
  }
  // Every window handler reports its own failures (Shell::handle); what fails outside them (the first
  // window, a failure the shell could not show) gets the same message box here, and the program ends
  // with status 1 instead of "terminate called".
  auto report = [](std::string_view failure) {
    try {
      pavu::show_error_box(pavu::failure_message({}, failure));
    } catch (...) {
    }
    return 1;
  };
  try {
    pavu::prepare_application(app);
    // The program runs without the fonts, but the user should know why its windows look wrong.
    std::cerr << pavu::missing_fonts_note() << std::flush;
    int exit_code = 0;
    {
      pavu::Shell shell({
          .show_error = pavu::show_error_box,
          .leave_program = [](int exit_status) { QCoreApplication::exit(exit_status); },
          .run_prediction = [](pavu::RunEnvironment& env) { pavu::run_prediction(env, std::nullopt); },
      });
      shell.start();
      exit_code = QApplication::exec();
    }
    return exit_code;
  } catch (const std::exception& error) {
    return report(pavu::failure_text(error));
  } catch (...) {
    return report(pavu::kUnknownFailure);
  }
}
