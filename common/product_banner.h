// The product banner. The opening window shows it as it stands; the meeting line of the betting file has a
// 26-byte field for it, one full-width character too short for the window's text, so the file carries the
// same banner with "ver" shortened to "v".
#pragma once

#include <string_view>

namespace pavu {

inline constexpr std::string_view kProductBanner = "「ＰＡＶＵ for WIN ver1.02」";  // UTF-8, 28 bytes in Shift-JIS
inline constexpr std::string_view kBettingFileBanner = "「ＰＡＶＵ for WIN v1.02」";  // UTF-8, 26 bytes in Shift-JIS

}  // namespace pavu
