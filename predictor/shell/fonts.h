// The fonts of the predictor's windows. The forms name the old Japanese system faces; on this platform
// IPA Gothic and IPA Mincho stand in for them, with the same character widths.
#pragma once

#include <QFont>
#include <QStringList>
#include <string>

#include "predictor/shell/form_layout.h"

namespace pavu {

// Maps ＭＳ ゴシック, ＭＳ 明朝, their Latin spellings and System to the IPA faces. Call once, after
// the application object exists and before any window is built.
void install_font_substitutions();

// The font a control or window of the forms uses. A control without a font of its own gets the
// program's default font: ＭＳ ゴシック 9 pt, fixed-pitch, so that the report's tables line up in the
// result windows as they do in the report file.
QFont form_font(const FontChoice& layout);

// The note for standard error when the faces that stand in for the old Japanese ones are not among the
// installed font families: which faces are missing, what that does to the windows and which Debian
// package provides them. Empty when both are there.
std::string missing_fonts_note(const QStringList& families);
// The same for the fonts of this system, whatever the language of their names.
std::string missing_fonts_note();

}  // namespace pavu
