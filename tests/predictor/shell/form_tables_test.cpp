// The six windows as data, and the widgets the Qt layer builds from them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "predictor/shell/form.h"
#include "predictor/shell/form_layout.h"
#include "qt_test_support.h"

namespace pavu {
namespace {

// The six windows and their 23 controls as the forms lay them out, typed from the forms once: every test
// below that needs an expected caption, place, font, colour or tab position takes it from here. An
// empty face is the default font, an empty colour the control's default.
struct ExpectedWindow {
  // Both are views of string literals, so the table owns no storage. Captions are compared
  // character for character, so full-width letters and the number of blanks count.
  std::string_view name, caption;
  // In twips as in the forms, not pixels: at 96 dots per inch OP's 7335 by 3510 becomes 489 by
  // 234.
  int left, top, width, height;
  std::string_view face;
  // Zero goes together with an empty face. Both values are compared with the layout as they stand,
  // so a default font has to be stored there as an empty face and 0 points.
  double points;
  Border border;
  WindowState state;
};

// The order is part of the expectation: EveryWindowIsTheForms pairs these rows with
// window_layouts() by index, so a window added or moved in one table needs the same place in the
// other.
const ExpectedWindow kWindows[] = {
    {"OP", "ＰＡＶＵ for WIN ver1.02", 1125, 1245, 7335, 3510, "", 0, Border::fixed_single, WindowState::normal},
    {"YS", "ＰＡＶＵ for WIN ver1.02", 1440, 510, 6105, 4965, "", 0, Border::fixed_single, WindowState::normal},
    // Two blanks before ver1.02.
    {"KAISAI", "ＰＡＶＵ for WIN  ver1.02", 780, 1215, 8100, 3750, "ＭＳ ゴシック", 13.5, Border::sizable,
     WindowState::normal},
    {"YOSOU", "ＰＡＶＵ for WIN ver1.00", 1170, 2760, 7140, 1755, "ＭＳ 明朝", 18, Border::sizable,
     WindowState::hidden_and_disabled},
    {"SHO", "詳細", 210, 570, 8670, 4740, "ＭＳ 明朝", 8.25, Border::sizable, WindowState::normal},
    {"KA", "買い目表示", 795, 1350, 8655, 4290, "", 0, Border::sizable, WindowState::normal},
};

struct ExpectedControl {
  std::string_view window, name;
  // -1 marks a control that stands alone, 0 and up an element of a control array. KAISAI has two
  // controls named Label1, elements 0 and 1, so a lookup needs the element as well as the name.
  int element;
  ControlKind kind;
  // An owning string, unlike the views around it, because the banner of OP is joined at run time
  // from a literal and kMakerLine; a view of that temporary would dangle.
  std::string text;
  int left, top, width, height;
  std::string_view face;
  double points;
  // An empty optional means the control's default colour, which differs from a colour that happens
  // to look the same: the table test compares the optionals themselves.
  std::optional<Rgb> text_colour, background;
  Alignment alignment;
  // Labels are numbered too, so the controls that take the focus can have gaps: in OP the buttons
  // hold 1 and 2, the labels 0 and 3.
  int tab;
  // The last two fields have defaults, so most rows stop at the tab number. SHO's Text1 has to
  // spell out true here to reach its scroll bars.
  bool visible = true;
  ScrollBars scroll_bars = ScrollBars::none;
};

// kDefault has no initialiser and is therefore the empty optional; the other names hold a colour.
constexpr std::optional<Rgb> kDefault, kRed = Rgb{255, 0, 0}, kBlue = Rgb{0, 0, 255}, kOrange = Rgb{255, 128, 0},
                                       kPeach = Rgb{255, 224, 192}, kGrey = kLightGrey;
// Rows for buttons, lists and text boxes carry kL as well, because the table test compares the
// alignment of each row; on the built widgets it is checked for labels alone.
constexpr Alignment kC = Alignment::centred, kL = Alignment::left;
constexpr ControlKind kLabel = ControlKind::label, kButton = ControlKind::command_button,
                      kList = ControlKind::list_box, kLine = ControlKind::text_box,
                      kBox = ControlKind::multi_line_text_box;

// Rows are looked up by window, name and element, so their order is free, but the number of rows
// has to match control_layouts().
const ExpectedControl kControls[] = {
    // The banner: the product line, then the maker's line.
    {"OP", "Label1", -1, kLabel, "「ＰＡＶＵ for WIN ver1.02」\n" + std::string(kMakerLine), 480, 1080, 6615, 735,
     "ＭＳ ゴシック", 18, kRed, kGrey, kC, 0},
    {"OP", "C1", -1, kButton, "予想", 1680, 2400, 1695, 615, "ＭＳ 明朝", 18, kDefault, kDefault, kL, 1},
    {"OP", "C3", -1, kButton, "終了", 4080, 2400, 1695, 615, "ＭＳ 明朝", 18, kDefault, kPeach, kL, 2},
    {"OP", "Label2", -1, kLabel, "競馬予想ソフト", 360, 720, 6975, 375, "ＭＳ ゴシック", 18, kRed, kGrey, kC, 3},
    {"YS", "LIST1", -1, kList, "", 600, 1200, 3255, 3630, "ＭＳ 明朝", 18, kDefault, kDefault, kL, 0},
    {"YS", "Label1", -1, kLabel, "開催日選択", 1200, 120, 2055, 495, "ＭＳ 明朝", 18, kBlue, kGrey, kC, 1},
    {"YS", "Text1", -1, kLine, "＊．＊", 600, 600, 3255, 495, "ＭＳ ゴシック", 18, kDefault, kDefault, kL, 2},
    {"YS", "Command2", -1, kButton, "中断", 4320, 4200, 1455, 615, "System", 13.5, kDefault, kDefault, kL, 3},
    // A blank between the two characters of 実 行 and 戻 る here, none in 戻る on SHO and KA.
    {"KAISAI", "Command1", -1, kButton, "実 行", 600, 3000, 2415, 495, "ＭＳ ゴシック", 13.5, kDefault, kDefault, kL, 0},
    {"KAISAI", "Command2", -1, kButton, "戻 る", 4920, 3000, 2415, 495, "ＭＳ ゴシック", 13.5, kDefault, kDefault, kL, 1},
    {"KAISAI", "Label1", 0, kLabel, "", 120, 1200, 7815, 375, "ＭＳ ゴシック", 13.5, kOrange, kGrey, kC, 2},
    {"KAISAI", "Label1", 1, kLabel, "ＰＡＶＵ for WIN ver1.02", 1080, 120, 5535, 495, "ＭＳ ゴシック", 18, kBlue, kGrey,
     kC, 3},
    {"KAISAI", "Label2", -1, kLabel, "予想を開始する場合は実行をクリックして下さい", 840, 2280, 6015, 375, "ＭＳ 明朝",
     13.5, kDefault, kGrey, kC, 4, false},
    {"YOSOU", "Label2", -1, kLabel, "予想中ですしばらくお待ち下さい", 720, 960, 5775, 375, "ＭＳ 明朝", 13.5, kDefault,
     kGrey, kC, 0},
    {"YOSOU", "Label1", -1, kLabel, "ＰＡＶＵ for WIN ver1.00", 960, 360, 5535, 495, "ＭＳ ゴシック", 18, kBlue, kGrey,
     kC, 1},
    {"SHO", "Command15", -1, kButton, "買い目", 120, 4200, 2295, 375, "", 0, kDefault, kDefault, kL, 0},
    {"SHO", "Command13", -1, kButton, "終了", 6120, 4200, 2295, 375, "", 0, kDefault, kDefault, kL, 1},
    {"SHO", "Text1", -1, kBox, "", 120, 240, 8535, 3855, "", 0, kDefault, kDefault, kL, 2, true, ScrollBars::vertical},
    {"SHO", "Command14", -1, kButton, "戻る", 3120, 4200, 2295, 375, "", 0, kDefault, kDefault, kL, 3},
    {"KA", "Text1", -1, kBox, "", 240, 240, 8175, 3255, "", 0, kDefault, kDefault, kL, 0},
    {"KA", "Command1", -1, kButton, "戻る", 600, 3840, 2055, 375, "", 0, kDefault, kDefault, kL, 1},
    {"KA", "Command2", -1, kButton, "詳細", 3360, 3840, 2055, 375, "", 0, kDefault, kDefault, kL, 2},
    {"KA", "Command3", -1, kButton, "終了", 6120, 3840, 2055, 390, "", 0, kDefault, kDefault, kL, 3},
};

// Each window's controls that take the focus (all but the labels), in the tab order; windows without
// any are left out.
std::map<std::string_view, std::vector<std::string>> tab_orders() {
  // The inner map is keyed by tab number and so sorts the controls by it, whatever the order of
  // the rows. For OP it ends as 1: C1, 2: C3.
  std::map<std::string_view, std::map<int, std::string>> by_tab;
  for (const ExpectedControl& c : kControls)
    if (c.kind != kLabel) by_tab[c.window][c.tab] = std::string(c.name);
  std::map<std::string_view, std::vector<std::string>> orders;
  // Dropping the numbers closes the gaps the labels left. YOSOU holds nothing but labels and gets
  // no entry, so each list returned has at least one name and the tests may call front() on it.
  for (const auto& [window, controls] : by_tab)
    for (const auto& [tab, name] : controls) orders[window].push_back(name);
  return orders;
}

TEST(FormTables, EveryWindowIsTheForms) {
  // Fatal on a mismatch, because the loop below indexes window_layouts() up to the size of
  // kWindows.
  ASSERT_EQ(window_layouts().size(), std::size(kWindows));
  for (std::size_t k = 0; k < std::size(kWindows); ++k) {
    const ExpectedWindow& e = kWindows[k];
    const WindowLayout& w = window_layouts()[k];
    SCOPED_TRACE(std::string(e.name));
    EXPECT_EQ(w.name, e.name);
    EXPECT_EQ(w.caption, e.caption);
    EXPECT_EQ(std::tie(w.left, w.top, w.width, w.height), std::tie(e.left, e.top, e.width, e.height));
    // The grey is shared by all six windows, so kWindows has no column for it.
    EXPECT_EQ(w.background, kLightGrey);
    EXPECT_EQ(w.font.face, e.face);
    EXPECT_EQ(w.font.points, e.points);
    EXPECT_EQ(w.border, e.border);
    EXPECT_EQ(w.state, e.state);
  }
}

TEST(FormTables, EveryControlIsTheForms) {
  // kMakerLine stands on both sides of the banner comparison, so an empty one would match itself;
  // this check is what notices it.
  ASSERT_FALSE(kMakerLine.empty());
  // The expected rows are all distinct, so equal counts and a match for each of them leave no row
  // of the layout table unaccounted for.
  ASSERT_EQ(control_layouts().size(), std::size(kControls));
  for (const ExpectedControl& e : kControls) {
    SCOPED_TRACE(std::string(e.window) + "." + std::string(e.name) + " " + std::to_string(e.element));
    const ControlLayout* found = nullptr;
    // The address of the row is used after the loop, so controls_of has to hand out the table's
    // own rows, not a temporary copy of them.
    for (const ControlLayout& c : controls_of(e.window))
      if (c.name == e.name && c.element == e.element) found = &c;
    // Fatal, because the checks below go through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, e.kind);
    EXPECT_EQ(found->text, e.text);
    EXPECT_EQ(std::tie(found->left, found->top, found->width, found->height),
              std::tie(e.left, e.top, e.width, e.height));
    EXPECT_EQ(found->font.face, e.face);
    EXPECT_EQ(found->font.points, e.points);
    EXPECT_EQ(found->text_colour, e.text_colour);
    EXPECT_EQ(found->background, e.background);
    EXPECT_EQ(found->alignment, e.alignment);
    EXPECT_EQ(found->tab, e.tab);
    EXPECT_EQ(found->visible, e.visible);
    EXPECT_EQ(found->scroll_bars, e.scroll_bars);
  }
}

// What holds for the tables whatever their rows: names, grouping, tab numbering and places.
TEST(FormTables, NamesAreUniqueAndEveryControlBelongsToAWindow) {
  std::set<std::string_view> windows;
  // insert reports false in second when the name is already in the set, which is how a duplicate
  // shows.
  for (const WindowLayout& w : window_layouts()) EXPECT_TRUE(windows.insert(w.name).second) << w.name;
  // The extra parentheses keep the preprocessor from splitting the braced list into macro
  // arguments at its commas.
  EXPECT_EQ(windows, (std::set<std::string_view>{"OP", "YS", "KAISAI", "YOSOU", "SHO", "KA"}));

  // Holds owned strings, since each name is put together on the fly. The window's name goes in
  // front because names such as Label1 recur from window to window and need be unique only inside
  // one.
  std::set<std::string> object_names;
  std::size_t grouped = 0;
  for (const WindowLayout& w : window_layouts()) {
    for (const ControlLayout& c : controls_of(w.name)) {
      EXPECT_EQ(c.window, w.name);
      EXPECT_TRUE(object_names.insert(std::string(w.name) + "." + control_object_name(c.name, c.element)).second)
          << w.name << "." << c.name << " element " << c.element;
      ++grouped;
    }
  }
  // Every row of the control table is found through its window: the rows are grouped by window.
  EXPECT_EQ(grouped, control_layouts().size());
  // Element 0 gets a suffix and -1 none, so the first element of an array cannot be confused with
  // a control that stands alone.
  EXPECT_EQ(control_object_name("Label1", 0), "Label1_0");
  EXPECT_EQ(control_object_name("Label1", -1), "Label1");
}

// Distinct numbers whose smallest is 0 and whose largest is the count less one leave no room for a
// gap: KAISAI's five controls must be exactly 0 to 4.
TEST(FormTables, TabOrderNumbersEachWindowsControlsFromZero) {
  for (const WindowLayout& w : window_layouts()) {
    std::set<int> tabs;
    for (const ControlLayout& c : controls_of(w.name)) EXPECT_TRUE(tabs.insert(c.tab).second) << w.name << "." << c.name;
    // Fatal, because begin() and rbegin() of an empty set must not be dereferenced.
    ASSERT_FALSE(tabs.empty()) << w.name;
    EXPECT_EQ(*tabs.begin(), 0) << w.name;
    EXPECT_EQ(*tabs.rbegin(), static_cast<int>(tabs.size()) - 1) << w.name;
  }
}

TEST(FormTables, EveryControlStartsInsideItsWindow) {
  for (const ControlLayout& c : control_layouts()) {
    const WindowLayout* w = find_window_layout(c.window);
    ASSERT_NE(w, nullptr) << c.window;
    EXPECT_GT(c.width, 0);
    EXPECT_GT(c.height, 0);
    // The right edge may pass the window's width by less than 200 twips. OP's Label2 needs some of
    // that: 360 + 6975 = 7335 is exactly the window's width, which the strict comparison would
    // refuse without the allowance.
    EXPECT_LT(c.left + c.width, w->width + 200) << c.window << "." << c.name;
    // Vertically only the top edge is held to the window; the height of the control is not added.
    EXPECT_LT(c.top, w->height) << c.window << "." << c.name;
  }
}

TEST(FormTables, TwipsToPixels) {
  // 15 a pixel at 96 dots per inch, 12 at 120.
  EXPECT_EQ(twips_to_pixels(7335, 96), 489);
  EXPECT_EQ(twips_to_pixels(3510, 96), 234);
  // 1440 twips are one inch, so the result is the dots per inch itself.
  EXPECT_EQ(twips_to_pixels(1440, 120), 120);
  EXPECT_EQ(twips_to_pixels(8, 96), 1);  // half a pixel and more rounds up
}

// The widgets built from the tables, at the offscreen platform's 96 dots per inch.
TEST(FormWidgets, EveryControlIsBuiltAsTheTablesSay) {
  for (const WindowLayout& w : window_layouts()) {
    Form form(w, {});
    EXPECT_EQ(form.objectName().toStdString(), w.name);
    EXPECT_EQ(form.windowTitle().toStdString(), w.caption);
    EXPECT_EQ(form.outer_size(), QSize(twips_to_pixels(w.width, 96), twips_to_pixels(w.height, 96))) << w.name;
    // Of the six windows YOSOU alone is expected to be built disabled.
    EXPECT_EQ(form.isEnabled(), w.state == WindowState::normal) << w.name;
    // Without a frame every window has exactly the forms' size; a frame only ever makes it grow.
    EXPECT_LE(form.least_client_height(), form.outer_size().height()) << w.name;
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(192, 192, 192)) << w.name;

    for (const ControlLayout& c : controls_of(w.name)) {
      const std::string where = std::string(w.name) + "." + control_object_name(c.name, c.element);
      QWidget* widget = form.control(c.name, c.element);
      ASSERT_NE(widget, nullptr) << where;
      // Plain division is exact here because the places and sizes in the table are multiples of
      // 15: OP's C1 at 1680, 2400 lands on 112, 160 and measures 113 by 41. A value that is no
      // multiple would be cut off here but rounded by twips_to_pixels.
      EXPECT_EQ(widget->geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15)) << where;
      // The form is never shown in this test, so isVisible() would be false throughout;
      // isVisibleTo asks whether the control would appear once the form does.
      EXPECT_EQ(widget->isVisibleTo(&form), c.visible) << where;

      // Filled by the branch for the control's kind and compared once after the switch. The list
      // box leaves it empty, which matches the empty text of its row.
      QString text;
      switch (c.kind) {
        case ControlKind::label: {
          // The cast gives null for a widget of another class, so it doubles as the check that the
          // kind became the right widget.
          auto* label = dynamic_cast<QLabel*>(widget);
          ASSERT_NE(label, nullptr) << where;
          text = label->text();
          // The mask removes the vertical flags, so the label's vertical alignment is left open.
          EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                    c.alignment == Alignment::centred ? Qt::AlignHCenter : Qt::AlignLeft) << where;
          EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << where;
          // Drawn in its colour even in the disabled prediction window.
          EXPECT_EQ(widget->palette().color(QPalette::Disabled, QPalette::WindowText),
                    widget->palette().color(QPalette::Active, QPalette::WindowText)) << where;
          break;
        }
        case ControlKind::command_button:
          ASSERT_NE(dynamic_cast<QPushButton*>(widget), nullptr) << where;
          text = dynamic_cast<QPushButton*>(widget)->text();
          break;
        case ControlKind::list_box:
          ASSERT_NE(dynamic_cast<QListWidget*>(widget), nullptr) << where;
          EXPECT_EQ(dynamic_cast<QListWidget*>(widget)->count(), 0) << where;
          break;
        case ControlKind::text_box:
          ASSERT_NE(dynamic_cast<QLineEdit*>(widget), nullptr) << where;
          text = dynamic_cast<QLineEdit*>(widget)->text();
          break;
        case ControlKind::multi_line_text_box: {
          auto* box = dynamic_cast<QPlainTextEdit*>(widget);
          ASSERT_NE(box, nullptr) << where;
          text = box->toPlainText();
          // A box without scroll bars in the table must have them switched off, not merely shown
          // when needed: KA's Text1 expects ScrollBarAlwaysOff.
          EXPECT_EQ(box->verticalScrollBarPolicy(),
                    c.scroll_bars == ScrollBars::vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff) << where;
          EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << where;
          break;
        }
      }
      EXPECT_EQ(text.toStdString(), c.text) << where;

      if (c.text_colour) {
        EXPECT_EQ(widget->palette().color(QPalette::WindowText),
                  QColor(c.text_colour->red, c.text_colour->green, c.text_colour->blue)) << where;
      }
      if (c.background) {
        // A button paints its face from the Button role, a label from Window, so the colour has to
        // be looked for in the role that belongs to the kind.
        const auto role = c.kind == ControlKind::command_button ? QPalette::Button : QPalette::Window;
        EXPECT_EQ(widget->palette().color(role), QColor(c.background->red, c.background->green, c.background->blue))
            << where;
      }
      // A default font must come out at 9 points. The fractional getter is needed because sizes
      // such as 8.25 and 13.5 would not survive as whole numbers.
      EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), c.font.is_default() ? 9.0 : c.font.points) << where;
    }
  }
}

// QFontInfo tells which font was really matched, where the widget's QFont would only repeat the
// family asked for. The IPA fonts must therefore be installed for this test to pass.
TEST(FormWidgets, TheOldJapaneseFacesAreDrawnWithIpaFonts) {
  Form op(*find_window_layout("OP"), {});
  EXPECT_EQ(QFontInfo(op.control("Label1")->font()).family(), "IPAGothic");  // ＭＳ ゴシック
  EXPECT_EQ(QFontInfo(op.control("C1")->font()).family(), "IPAMincho");      // ＭＳ 明朝
  // SHO's Text1 names no face in the table, so this shows what the default font resolves to.
  Form sho(*find_window_layout("SHO"), {});
  // The report's text box: fixed-pitch, a full-width character exactly two half-width ones wide.
  EXPECT_EQ(QFontInfo(sho.control("Text1")->font()).family(), "IPAGothic");
  // Widths are compared with each other instead of with pixel counts, so the checks hold whatever
  // the font's size.
  const QFontMetrics metrics(sho.control("Text1")->font());
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("馬")), 2 * metrics.horizontalAdvance(QStringLiteral("1")));
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("　")), 2 * metrics.horizontalAdvance(QStringLiteral(" ")));
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("◎")), metrics.horizontalAdvance(QStringLiteral("馬")));
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("W")), metrics.horizontalAdvance(QStringLiteral("i")));
}

// Reads the focus chain directly, so the window need not be shown or active.
TEST(FormWidgets, FocusFollowsTheTabOrderAndSkipsLabels) {
  for (const auto& [window, order] : tab_orders()) {
    Form form(*find_window_layout(window), {});
    QWidget* at = form.control(order.front());
    // Runs one step past the last name to see the chain close: for OP, i = 1 expects C3 and i = 2
    // wraps round to C1.
    for (std::size_t i = 1; i <= order.size(); ++i) {
      // The chain is circular and also holds widgets that Tab would pass over. The loop below
      // skips those without a focus policy and those not inside the form, the form itself
      // included.
      QWidget* next = at->nextInFocusChain();
      while (next->focusPolicy() == Qt::NoFocus || !form.isAncestorOf(next)) next = next->nextInFocusChain();
      EXPECT_EQ(next->objectName().toStdString(), order[i % order.size()]) << window << " after " << order[i - 1];
      at = next;
    }
  }
}

// A window shown and active, so that it takes the keyboard.
void show_active(Form& form) {
  // Showing and activating are requests the window system answers later, so the helper waits;
  // focus and key checks made earlier could find no focus widget. A failed wait leaves this
  // helper, not the test that called it.
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << form.objectName().toStdString();
}

// Gives an empty name when nothing has the focus, so a comparison fails with a readable message
// instead of following a null pointer.
std::string focused() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName().toStdString() : "";
}

TEST(FormWidgets, EveryButtonPressesWithEnterOrSpaceWhenItHasTheFocus) {
  for (const WindowLayout& w : window_layouts()) {
    // YOSOU starts hidden and disabled and has no buttons, so there is nothing to press in it.
    if (w.state != WindowState::normal) continue;
    Form form(w, {});
    show_active(form);
    std::map<std::string, int> presses;  // by button; only the focused one may count
    // All buttons are connected before the first key is sent, so that a press landing on the wrong
    // one is counted too.
    for (const ControlLayout& c : controls_of(w.name))
      if (c.kind == ControlKind::command_button)
        QObject::connect(form.control_as<QPushButton>(c.name), &QPushButton::clicked,
                         [&presses, name = std::string(c.name)] { ++presses[name]; });
    for (const ControlLayout& c : controls_of(w.name)) {
      if (c.kind != ControlKind::command_button) continue;
      const std::string name(c.name);
      const std::string where = std::string(w.name) + "." + name;
      auto* button = form.control_as<QPushButton>(c.name);
      // Starting from an empty map for each button makes the final comparison with a single entry
      // of 3 meaningful.
      presses.clear();
      button->setFocus();
      ASSERT_EQ(focused(), name) << where;
      QTest::keyClick(button, Qt::Key_Return);
      EXPECT_EQ(presses[name], 1) << where;
      // The keypad's Enter has a key code of its own, apart from Return, and is checked
      // separately.
      QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
      EXPECT_EQ(presses[name], 2) << where;
      QTest::keyClick(button, Qt::Key_Space);
      EXPECT_EQ(presses[name], 3) << where;
      // A held Enter presses once, not once for every repeat of the key.
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
      // Built by hand because the event must carry the auto-repeat flag, the final true. sendEvent
      // delivers it before returning, so the count can be read straight away.
      QCoreApplication::sendEvent(button, &repeat);
      EXPECT_EQ(presses[name], 3) << where;
      EXPECT_EQ(presses, (std::map<std::string, int>{{name, 3}})) << where << ": no other button is pressed";
    }
  }
}

TEST(FormWidgets, TabWalksEveryWindowsTabOrderThroughTheTextBoxes) {
  for (const auto& [window, order] : tab_orders()) {
    Form form(*find_window_layout(window), {});
    show_active(form);
    // The window's first control holds the focus when it opens.
    EXPECT_EQ(focused(), order.front()) << window;
    // Sets the starting point again, so the walk begins at the right control even when the check
    // above has failed.
    form.control(order.front())->setFocus();
    std::vector<std::string> walked{focused()};
    // One Tab for each control brings the focus back to the start, giving one name more than there
    // are controls: SHO yields Command15, Command13, Text1, Command14, Command15.
    for (std::size_t i = 0; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(focused());
    }
    std::vector<std::string> round = order;
    round.push_back(order.front());
    EXPECT_EQ(walked, round) << window;
    // The test before the decrement lets the unsigned index run from the last control down to 0.
    // The focus stands on the first control, so the first Shift+Tab must wrap round to the last.
    for (std::size_t i = order.size(); i-- > 0;) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(focused(), order[i]) << window << " Shift+Tab";
    }
  }
}

TEST(FormWidgets, MultiLineTextBoxesTakeNoTabCharacters) {
  for (std::string_view window : {"SHO", "KA"}) {
    Form form(*find_window_layout(window), {});
    show_active(form);
    auto* box = form.control_as<QPlainTextEdit>("Text1");
    box->setPlainText(QStringLiteral("01R  01 01-02\n02R"));
    // The names are the neighbours of Text1 in the tab order, next and then previous. In SHO Text1
    // has number 2, between Command13 and Command14; in KA it is first, so going back wraps round
    // to Command3.
    const std::vector<std::string> order = window == "SHO" ? std::vector<std::string>{"Command14", "Command13"}
                                                            : std::vector<std::string>{"Command1", "Command3"};
    // lands_on is a reference into order, which has to outlive the keys; a temporary string must
    // not be put there.
    struct Key { Qt::Key key; Qt::KeyboardModifiers modifiers; const std::string& lands_on; };
    for (const Key& k : {Key{Qt::Key_Tab, Qt::NoModifier, order[0]}, Key{Qt::Key_Tab, Qt::ControlModifier, order[0]},
                         Key{Qt::Key_Backtab, Qt::ShiftModifier, order[1]},
                         Key{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, order[1]}}) {
      // The previous key has moved the focus away, so each case starts by putting it back in the
      // box.
      box->setFocus();
      box->moveCursor(QTextCursor::Start);
      QTest::keyClick(box, k.key, k.modifiers);
      EXPECT_EQ(focused(), k.lands_on) << window << " key " << k.key << " modifiers " << k.modifiers.toInt();
      // Moving the focus is not enough: the text must also be unchanged, with no tab character put
      // in by the key.
      EXPECT_EQ(box->toPlainText().toStdString(), "01R  01 01-02\n02R") << window;
    }
  }
}

TEST(FormWidgets, ButtonsAndLabelsShowTheirColoursFlat) {
  for (const WindowLayout& w : window_layouts()) {
    if (w.state != WindowState::normal) continue;
    Form form(w, {});
    show_active(form);
    for (const ControlLayout& c : controls_of(w.name)) {
      const std::string where = std::string(w.name) + "." + control_object_name(c.name, c.element);
      QWidget* widget = form.control(c.name, c.element);
      // Passes over lists and text boxes, and KAISAI's Label2, which starts invisible.
      if (!widget->isVisible() || (c.kind != ControlKind::command_button && c.kind != ControlKind::label)) continue;
      const bool button = c.kind == ControlKind::command_button;
      // Without a colour in the table the widget's own palette gives the expected one, so the
      // check is then that the painting matches the palette.
      const QColor expected = c.background ? QColor(c.background->red, c.background->green, c.background->blue)
                                           : widget->palette().color(button ? QPalette::Button : QPalette::Window);
      const QImage image = widget->grab().toImage();
      // A column left of the centred caption, from just inside the button's edge to just above its
      // lower edge, in the one colour: no gradient, no shading (a held-down or focused button aside).
      const int x = button ? 3 : 1;
      // Buttons leave out three rows at the top and bottom for their edge, labels none: OP's C1,
      // 41 pixels high, is read from row 3 to row 37.
      for (int y = button ? 3 : 0; y < image.height() - (button ? 3 : 0); ++y)
        ASSERT_EQ(QColor(image.pixel(x, y)).name().toStdString(), expected.name().toStdString()) << where << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace pavu
