// The window edge of the predictor's texts: Shift-JIS from files and the run becomes what Qt shows, and
// what the user types comes back as Shift-JIS. Nothing inside the program holds the converted forms.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pavu {

// One line of Shift-JIS text for a caption, list entry or single-line text box.
QString display_text(std::string_view sjis);

// Multi-line Shift-JIS text whose lines end with CR LF, for a multi-line text box: each CR LF (or a
// lone CR or LF) becomes one line break.
QString display_lines(std::string_view sjis);

// Shift-JIS lines each ended by CR LF, appended to a multi-line text box at once: each CR LF becomes
// one line break and nothing else changes, so the box gets what appending the lines one by one (each
// with display_text and a line break) gives it.
QString display_line_block(std::string_view sjis_lines);

// What a text box holds, back as Shift-JIS (a character Shift-JIS cannot hold becomes '?').
std::string sjis_text(const QString& shown);

}  // namespace pavu
