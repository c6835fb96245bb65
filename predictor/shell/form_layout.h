// The predictor's six windows as plain data: one row per window and one row per control, the way the
// forms were laid out. The Qt layer (form.h) builds its widgets from these rows and nothing else, so the
// layout can be read, checked and changed here without touching any widget code.
//
// Places and sizes are in twips (1440 to the inch, 15 to the pixel at 96 dots per inch). A window's
// left and top are its frame's corner on the screen and its width and height include border and title
// bar; a control's place is measured from its window's client area. Texts are the program's own,
// written here in UTF-8 because they only ever go to the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pavu {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kLightGrey{192, 192, 192};

// A face name and a size in points; an empty face means the program's default font.
struct FontChoice {
  std::string_view face;
  double points = 0;
  bool is_default() const { return face.empty(); }
};

enum class Border { fixed_single, sizable };

// What a window is like once loaded: ordinary windows are enabled and wait to be shown; the prediction
// window stays hidden and takes no input.
enum class WindowState { normal, hidden_and_disabled };

enum class ControlKind { label, command_button, list_box, text_box, multi_line_text_box };

enum class ScrollBars { none, vertical };

enum class Alignment { left, centred };

struct WindowLayout {
  std::string_view name;     // OP, YS, KAISAI, YOSOU, SHO, KA
  std::string_view caption;
  int left = 0, top = 0, width = 0, height = 0;
  Rgb background = kLightGrey;
  FontChoice font;
  Border border = Border::fixed_single;
  WindowState state = WindowState::normal;
};

struct ControlLayout {
  std::string_view window;
  std::string_view name;
  int element = -1;          // element number within a control array (KAISAI's Label1), -1 otherwise
  ControlKind kind = ControlKind::label;
  std::string_view text;     // caption, or a text box's initial text
  int left = 0, top = 0, width = 0, height = 0;
  FontChoice font;
  std::optional<Rgb> text_colour;   // none: the control's default
  std::optional<Rgb> background;    // none: the control's default
  Alignment alignment = Alignment::left;
  int tab = 0;                // position in the keyboard focus order of its window (labels never hold focus)
  bool visible = true;        // visible when its window is shown
  ScrollBars scroll_bars = ScrollBars::none;
};

// The six windows in the order OP, YS, KAISAI, YOSOU, SHO, KA.
std::span<const WindowLayout> window_layouts();
// Every control of every window, grouped by window in the same order.
std::span<const ControlLayout> control_layouts();

const WindowLayout* find_window_layout(std::string_view window);
// The controls of one window, in table order.
std::span<const ControlLayout> controls_of(std::string_view window);

// The object name a control's widget carries: its own name, or for an element of a control array the
// name followed by "_" and the element number (Label1_0, Label1_1).
std::string control_object_name(std::string_view name, int element);

// Twips to pixels at the given logical resolution (96 dots per inch gives 15 twips a pixel).
int twips_to_pixels(int twips, double dots_per_inch);

// The maker's line under the product banner on the opening window.
inline constexpr std::string_view kMakerLine = "ＰＡＶＵ競馬研究会";

}  // namespace pavu
