// PAVU102, the predictor: the opening window, the meeting-day list, the confirmation, the prediction
// run and the two result windows.
#include <QApplication>
#include <optional>

#include "predictor/scoring/prediction.h"
#include "predictor/shell/application.h"
#include "predictor/shell/shell.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pavu::prepare_application(app);
  int exit_code = 0;
  {
    pavu::Shell shell({
        .show_error = pavu::show_error_box,
        .leave_program = [] { QCoreApplication::exit(0); },
        .run_prediction = [](pavu::RunEnvironment& env) { pavu::run_prediction(env, std::nullopt); },
    });
    shell.start();
    exit_code = QApplication::exec();
  }
  return exit_code;
}
