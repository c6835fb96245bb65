// YOSOU, the prediction window: it is never shown, and loading it performs the whole prediction run,
// which fills the result windows and reveals them at its end.
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_events.h"
#include "predictor/shell/window_run_environment.h"

namespace pavu {

void load_yosou(Shell& shell, Form& /*yosou*/) {
  WindowRunEnvironment env(shell);
  shell.run_prediction(env);
}

}  // namespace pavu
