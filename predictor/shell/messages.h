// The texts of the predictor's message boxes, all in one place. A failure that ends the program is
// told in Japanese: which file (when a file is involved), what went wrong, and that the program ends.
// Failures the program names itself (file not found, input past end of file, ...) are given in
// Japanese; a reason that comes from the system (a failed write's strerror text) is shown as the C
// library gives it, in the user's language where it has its messages (Japanese under a Japanese
// locale), in English otherwise. Paths are shown whole, from the root.
#pragma once

#include <QString>
#include <string_view>

namespace pavu {

// The reason in Japanese when the program knows the failure, the failure itself otherwise.
QString failure_reason(std::string_view failure);

// The whole message for a failure with the file it concerns; an empty path leaves the file line out, a
// relative one is shown from the working directory.
QString failure_message(std::string_view sjis_path, std::string_view failure);

// The caption of every message box.
QString message_caption();

}  // namespace pavu
