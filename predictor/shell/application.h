// What the predictor sets up in its Qt application before the first window: the locale and Qt's own
// translations, style, font substitutions, the watch over held keys, and the program's own handling of
// the last window (the program ends only through Shell::end_program).
#pragma once

#include <QString>

class QApplication;

namespace pavu {

void prepare_application(QApplication& app);

// The modal message box of the real program.
void show_error_box(const QString& text);

}  // namespace pavu
