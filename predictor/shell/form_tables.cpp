// The layout of the predictor's windows and their controls.
#include <algorithm>
#include <array>
#include <cmath>

#include "common/product_banner.h"
#include "predictor/shell/form_layout.h"

namespace pavu {

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kOrange{255, 128, 0};
constexpr Rgb kLightPeach{255, 224, 192};

// The number in a name drops the fraction of the size: kGothic13 is 13.5 points and kMincho8 is
// 8.25.
constexpr FontChoice kGothic18{"ＭＳ ゴシック", 18};
constexpr FontChoice kGothic13{"ＭＳ ゴシック", 13.5};
constexpr FontChoice kMincho18{"ＭＳ 明朝", 18};
constexpr FontChoice kMincho13{"ＭＳ 明朝", 13.5};
constexpr FontChoice kMincho8{"ＭＳ 明朝", 8.25};
constexpr FontChoice kSystem13{"System", 13.5};
// Its empty face makes form_font put the program's default font in its place.
constexpr FontChoice kDefault{};

using enum ControlKind;
constexpr auto kCentred = Alignment::centred;
constexpr auto kLeft = Alignment::left;
// An empty optional: Form then leaves that colour of the control's palette as it is.
constexpr std::optional<Rgb> kNone;

// Form keeps a reference to its row, so rows must live as long as the windows; this static table
// does. At 96 dots per inch the OP row's 7335 by 3510 twips become 489 by 234 pixels, frame
// included.
constexpr WindowLayout kWindows[] = {
    // name      caption                     left  top   width height background font      border                 state
    {"OP",     "ＰＡＶＵ for WIN ver1.02",  1125, 1245, 7335, 3510, kLightGrey, kDefault,  Border::fixed_single, WindowState::normal},
    {"YS",     "ＰＡＶＵ for WIN ver1.02",  1440,  510, 6105, 4965, kLightGrey, kDefault,  Border::fixed_single, WindowState::normal},
    {"KAISAI", "ＰＡＶＵ for WIN  ver1.02",  780, 1215, 8100, 3750, kLightGrey, kGothic13, Border::sizable,      WindowState::normal},
    {"YOSOU",  "ＰＡＶＵ for WIN ver1.00",  1170, 2760, 7140, 1755, kLightGrey, kMincho18, Border::sizable,      WindowState::hidden_and_disabled},
    {"SHO",    "詳細",                        210,  570, 8670, 4740, kLightGrey, kMincho8,  Border::sizable,      WindowState::normal},
    {"KA",     "買い目表示",                  795, 1350, 8655, 4290, kLightGrey, kDefault,  Border::sizable,      WindowState::normal},
};

// The opening window's banner: the product banner, then the maker's line below it.
constexpr auto kBannerBytes = [] {
  // Room for both texts and the line break between them, with no terminating zero; the text must
  // therefore be read through a view that carries its size.
  std::array<char, kProductBanner.size() + 1 + kMakerLine.size()> bytes{};
  // std::copy returns the position after the last byte written, which is where the line break
  // goes.
  auto end = std::copy(kProductBanner.begin(), kProductBanner.end(), bytes.begin());
  *end++ = '\n';
  std::copy(kMakerLine.begin(), kMakerLine.end(), end);
  return bytes;
}();
// Points into the static array above, so the label row that uses it stays valid for the whole run.
constexpr std::string_view kBanner(kBannerBytes.data(), kBannerBytes.size());

// Rows of one window must stay together, because controls_of returns a single unbroken run. Within
// a window, controls other than labels need distinct tab numbers: Form keys its focus order by
// them, and a repeated number would drop the earlier control from the chain. Labels also carry
// numbers but are skipped, so YS goes from LIST1 (0) to Text1 (2) to Command2 (3). Rows that stop
// after the tab number are visible and have no scroll bars.
constexpr ControlLayout kControls[] = {
    // window  name        elem kind                 text                 left  top   width height font       text colour background   alignment tab visible scroll bars
    {"OP",     "Label1",     -1, label,               kBanner,              480, 1080, 6615,  735, kGothic18, kRed,  kLightGrey,  kCentred, 0},
    {"OP",     "C1",         -1, command_button,      "予想",              1680, 2400, 1695,  615, kMincho18, kNone, kNone,       kLeft,    1},
    {"OP",     "C3",         -1, command_button,      "終了",              4080, 2400, 1695,  615, kMincho18, kNone, kLightPeach, kLeft,    2},
    {"OP",     "Label2",     -1, label,               "競馬予想ソフト",     360,  720, 6975,  375, kGothic18, kRed,  kLightGrey,  kCentred, 3},

    {"YS",     "LIST1",      -1, list_box,            "",                   600, 1200, 3255, 3630, kMincho18, kNone, kNone,       kLeft,    0},
    {"YS",     "Label1",     -1, label,               "開催日選択",        1200,  120, 2055,  495, kMincho18, kBlue, kLightGrey,  kCentred, 1},
    {"YS",     "Text1",      -1, text_box,            "＊．＊",             600,  600, 3255,  495, kGothic18, kNone, kNone,       kLeft,    2},
    {"YS",     "Command2",   -1, command_button,      "中断",              4320, 4200, 1455,  615, kSystem13, kNone, kNone,       kLeft,    3},

    {"KAISAI", "Command1",   -1, command_button,      "実 行",              600, 3000, 2415,  495, kGothic13, kNone,   kNone,      kLeft,    0},
    {"KAISAI", "Command2",   -1, command_button,      "戻 る",             4920, 3000, 2415,  495, kGothic13, kNone,   kNone,      kLeft,    1},
    {"KAISAI", "Label1",      0, label,               "",                   120, 1200, 7815,  375, kGothic13, kOrange, kLightGrey, kCentred, 2},
    {"KAISAI", "Label1",      1, label,               "ＰＡＶＵ for WIN ver1.02", 1080, 120, 5535, 495, kGothic18, kBlue, kLightGrey, kCentred, 3},
    {"KAISAI", "Label2",     -1, label,               "予想を開始する場合は実行をクリックして下さい", 840, 2280, 6015, 375, kMincho13, kNone, kLightGrey, kCentred, 4, false},

    {"YOSOU",  "Label2",     -1, label,               "予想中ですしばらくお待ち下さい", 720, 960, 5775, 375, kMincho13, kNone, kLightGrey, kCentred, 0},
    {"YOSOU",  "Label1",     -1, label,               "ＰＡＶＵ for WIN ver1.00", 960, 360, 5535, 495, kGothic18, kBlue, kLightGrey, kCentred, 1},

    {"SHO",    "Command15",  -1, command_button,      "買い目",             120, 4200, 2295,  375, kDefault, kNone, kNone,        kLeft,    0},
    {"SHO",    "Command13",  -1, command_button,      "終了",              6120, 4200, 2295,  375, kDefault, kNone, kNone,        kLeft,    1},
    {"SHO",    "Text1",      -1, multi_line_text_box, "",                   120,  240, 8535, 3855, kDefault, kNone, kNone,        kLeft,    2, true, ScrollBars::vertical},
    {"SHO",    "Command14",  -1, command_button,      "戻る",              3120, 4200, 2295,  375, kDefault, kNone, kNone,        kLeft,    3},

    {"KA",     "Text1",      -1, multi_line_text_box, "",                   240,  240, 8175, 3255, kDefault, kNone, kNone,        kLeft,    0, true, ScrollBars::none},
    {"KA",     "Command1",   -1, command_button,      "戻る",               600, 3840, 2055,  375, kDefault, kNone, kNone,        kLeft,    1},
    {"KA",     "Command2",   -1, command_button,      "詳細",              3360, 3840, 2055,  375, kDefault, kNone, kNone,        kLeft,    2},
    {"KA",     "Command3",   -1, command_button,      "終了",              6120, 3840, 2055,  390, kDefault, kNone, kNone,        kLeft,    3},
};

}  // namespace

// The span covers static storage, so callers may keep it or pointers into it.
std::span<const WindowLayout> window_layouts() { return kWindows; }

std::span<const ControlLayout> control_layouts() { return kControls; }

// Matches the exact name, case included, and gives nullptr for an unknown one. The pointer leads
// into the static table and is not the caller's to free.
const WindowLayout* find_window_layout(std::string_view window) {
  for (const WindowLayout& layout : kWindows)
    if (layout.name == window) return &layout;
  return nullptr;
}

// Finds the window's first row, then the first row after it that belongs to another window. For
// "YS" these are indexes 4 and 8, which gives four controls.
std::span<const ControlLayout> controls_of(std::string_view window) {
  // An unknown name leaves this at the table's end; the second search then has nothing to scan and
  // the result is an empty span.
  const ControlLayout* first = std::find_if(std::begin(kControls), std::end(kControls),
                                          [&](const ControlLayout& c) { return c.window == window; });
  // For the last window in the table no other row follows, so the run ends at the table's end.
  const ControlLayout* last = std::find_if(first, std::end(kControls),
                                         [&](const ControlLayout& c) { return c.window != window; });
  return {first, last};
}

// The same function names the widgets and looks them up in Form, so a change to the format keeps
// both in step.
std::string control_object_name(std::string_view name, int element) {
  std::string object_name(name);
  // Element 0 is a real array element and gets a suffix, so the test is against zero and not for a
  // positive number; -1 leaves the name bare.
  if (element >= 0) object_name += "_" + std::to_string(element);
  return object_name;
}

int twips_to_pixels(int twips, double dots_per_inch) {
  // The product is computed in double, so fractions survive until lround, which rounds to the
  // nearest pixel and halves away from zero: 1125 twips at 120 dots per inch is 93.75, giving 94.
  // Form converts places and sizes separately, so a right or bottom edge can land a pixel away
  // from the rounded sum.
  return static_cast<int>(std::lround(twips * dots_per_inch / 1440.0));
}

}  // namespace pavu
