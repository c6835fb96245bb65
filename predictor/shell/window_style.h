// The look of the predictor's controls: Qt's Fusion style, with command buttons painted flat in their
// own background colour (Fusion shades every button with a gradient, which turns the light peach of
// OP's 終了 into a white-to-tan ramp) and framed with the raised edge of the old command buttons.
#pragma once

class QStyle;

namespace pavu {

// A new style object for QApplication::setStyle, which takes it over.
QStyle* make_window_style();

}  // namespace pavu
