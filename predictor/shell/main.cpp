// PAVU102, the predictor: the opening window, the meeting-day list, the confirmation, the prediction
// run and the two result windows.
#include <QApplication>
#include <QFontDatabase>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/failure.h"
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
                "Exit status: 0 when the program was ended from its windows, 1 after a failure\n"
                "message.\n",
};

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before Qt looks for a display.
  std::vector<std::string_view> words(argv + 1, argv + argc);
  if (pavu::cli::Reading asked = pavu::cli::help_or_version_asked(words); asked != pavu::cli::Reading::run)
    return pavu::cli::answer(kPredictorProgram, asked,
                             asked == pavu::cli::Reading::help ? pavu::cli::help_text(kPredictorProgram, {})
                                                               : pavu::cli::version_text(kPredictorProgram),
                             std::cout, std::cerr);

  QApplication app(argc, argv);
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
    std::cerr << pavu::missing_fonts_note(QFontDatabase::families()) << std::flush;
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
