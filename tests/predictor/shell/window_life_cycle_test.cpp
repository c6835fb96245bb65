// The old window life cycle over Qt, and the run environment bound to the result windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>

#include "common/sjis.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "predictor/shell/window_run_environment.h"
#include "fixture_day.h"
#include "qt_test_support.h"

namespace pavu {
namespace {

class WindowLifeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    day_ = std::make_unique<test::ScratchDay>(std::string(info->test_suite_name()) + "_" + info->name());
    day_->file_fixture_day("9612155");
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(day_->root());
  }
  void TearDown() override {
    shell_.reset();
    std::filesystem::current_path(previous_directory_);
    day_.reset();
  }

  Shell& make_shell(std::function<void(RunEnvironment&)> run = {}) {
    shell_ = std::make_unique<Shell>(ShellServices{
        .show_error = [this](const QString& text) { messages_.push_back(text.toStdString()); },
        .leave_program = [this](int exit_status) { ++program_ends_; exit_status_ = exit_status; },
        .run_prediction = std::move(run),
    });
    return *shell_;
  }

  static std::string box_text(Form& form) {
    return form.control_as<QPlainTextEdit>("Text1")->toPlainText().toStdString();
  }

  std::unique_ptr<test::ScratchDay> day_;
  std::filesystem::path previous_directory_;
  std::unique_ptr<Shell> shell_;
  std::vector<std::string> messages_;
  int program_ends_ = 0;
  int exit_status_ = -1;
};

TEST_F(WindowLifeCycle, UsingAWindowLoadsItHiddenAndRunsItsLoadOnce) {
  Shell& shell = make_shell();
  EXPECT_EQ(shell.loaded(Window::YS), nullptr);
  Form& ys = shell.use(Window::YS);
  EXPECT_FALSE(ys.isVisible());
  auto* list = ys.control_as<QListWidget>("LIST1");
  EXPECT_EQ(list->count(), 1);

  // Used again, shown and hidden: the same window, its state kept, its load not run again.
  day_->file_fixture_day("9612156");
  list->setCurrentRow(0);
  EXPECT_EQ(&shell.use(Window::YS), &ys);
  shell.show(Window::YS);
  shell.hide(Window::YS);
  shell.show(Window::YS);
  EXPECT_EQ(shell.loaded(Window::YS), &ys);
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(ys.control_as<QLineEdit>("Text1")->text().toStdString(), "東京96年12月15日");

  // Unloaded, it is gone with its contents; using it again builds and loads it anew.
  shell.unload(Window::YS);
  EXPECT_EQ(shell.loaded(Window::YS), nullptr);
  shell.unload(Window::YS);  // unloading what is not loaded does nothing
  Form& again = shell.use(Window::YS);
  EXPECT_EQ(again.control_as<QListWidget>("LIST1")->count(), 2);
  EXPECT_EQ(again.control_as<QLineEdit>("Text1")->text().toStdString(), "＊．＊");
  test::flush_unloaded_windows();
}

TEST_F(WindowLifeCycle, HidingAWindowThatIsNotLoadedLoadsIt) {
  Shell& shell = make_shell();
  shell.hide(Window::KAISAI);
  ASSERT_NE(shell.loaded(Window::KAISAI), nullptr);
  EXPECT_FALSE(shell.loaded(Window::KAISAI)->isVisible());
  // Its load ran: the instruction is shown and the sentence built from the (empty) selected day.
  EXPECT_TRUE(shell.loaded(Window::KAISAI)->control("Label2")->isVisibleTo(shell.loaded(Window::KAISAI)));
}

TEST_F(WindowLifeCycle, TheRunFillsResultWindowsThatWereNeverShown) {
  bool ran = false;
  Shell& shell = make_shell([&](RunEnvironment& env) {
    ran = true;
    env.hide_result();
    ASSERT_NE(shell_->loaded(Window::SHO), nullptr);
    ASSERT_NE(shell_->loaded(Window::KA), nullptr);
    EXPECT_FALSE(shell_->loaded(Window::SHO)->isVisible());
    EXPECT_FALSE(shell_->loaded(Window::KA)->isVisible());
    EXPECT_EQ(box_text(*shell_->loaded(Window::SHO)), "");

    env.clear_report_text();
    env.append_report_line(sjis(" 01.サクラ              54.2 01  ◎  ‥"));
    env.append_report_line("");
    env.append_report_line(sjis("予\\表"));  // second bytes 5C stay inside their characters
    env.set_betting_text(sjis("----\r\n 東京  96 年\r\n----\r\n"));
    env.append_betting_line("01R  01 01-02 01-04 02-03 02-04");
    EXPECT_EQ(box_text(*shell_->loaded(Window::SHO)), " 01.サクラ              54.2 01  ◎  ‥\n\n予\\表\n");
    EXPECT_EQ(box_text(*shell_->loaded(Window::KA)), "----\n 東京  96 年\n----\n01R  01 01-02 01-04 02-03 02-04\n");
    EXPECT_FALSE(shell_->loaded(Window::SHO)->isVisible());
    env.reveal_result();
  });
  shell.show(Window::KAISAI);
  shell.use(Window::YOSOU);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(shell.loaded(Window::SHO)->isVisible());
  EXPECT_TRUE(shell.loaded(Window::KA)->isVisible());
  for (Window w : {Window::KAISAI, Window::YOSOU, Window::OP, Window::YS})
    EXPECT_FALSE(shell.loaded(w) && shell.loaded(w)->isVisible()) << window_name(w);
  EXPECT_TRUE(test::wait_until([] { return QApplication::activeWindow() &&
                                              QApplication::activeWindow()->objectName() == "KA"; }));

  // The next run starts with an empty report and a replaced betting text.
  WindowRunEnvironment env(shell);
  env.clear_report_text();
  env.set_betting_text("----\r\n");
  EXPECT_EQ(box_text(*shell.loaded(Window::SHO)), "");
  EXPECT_EQ(box_text(*shell.loaded(Window::KA)), "----\n");
}

// A race's report lines handed over at once give the report box exactly what the same lines give one by
// one: the same text and the same lines of the box, also for a line ending in the first byte of a
// double-byte character (it must not take the CR after it), a lone CR or LF inside a line, a line
// ending in a CR of its own and an empty line.
TEST_F(WindowLifeCycle, ReportLinesAtOnceFillTheBoxAsOneByOne) {
  const std::vector<std::string> lines = {sjis(" 01.サクラ  54.2 ◎"), "", "\x83", sjis("予\\表"), " A\rB", "C\nD", "E\r"};
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  Shell& shell = make_shell();
  WindowRunEnvironment env(shell);
  auto* box = shell.use(Window::SHO).control_as<QPlainTextEdit>("Text1");
  env.clear_report_text();
  for (const std::string& line : lines) env.append_report_line(line);
  const QString one_by_one = box->toPlainText();
  const int one_by_one_lines = box->document()->blockCount();
  env.append_report_lines(block);
  EXPECT_EQ(box->toPlainText().toStdString(), (one_by_one + one_by_one).toStdString());
  EXPECT_EQ(box->document()->blockCount(), 2 * one_by_one_lines - 1);  // the last line break leaves an empty block
}

TEST_F(WindowLifeCycle, ShownWindowsKeepTheFormsPlaceAndOuterSize) {
  Shell& shell = make_shell();
  for (Window w : {Window::OP, Window::YS, Window::KAISAI, Window::SHO, Window::KA}) {
    shell.show(w);
    Form& form = *shell.loaded(w);
    ASSERT_TRUE(test::wait_until([&] { return form.isVisible(); }));
    const WindowLayout& layout = form.window_layout();
    const QRect outer = form.frameGeometry();
    const int frame_height = outer.height() - form.height();
    EXPECT_EQ(outer.topLeft(), QPoint(layout.left / 15, layout.top / 15)) << layout.name;
    EXPECT_EQ(outer.width(), layout.width / 15) << layout.name;
    // The forms' height, unless the frame would cut into the lowest control: then just enough more.
    EXPECT_EQ(outer.height(), std::max(layout.height / 15, form.least_client_height() + frame_height)) << layout.name;
    EXPECT_GE(form.height(), form.least_client_height()) << layout.name;
    EXPECT_EQ(form.minimumSize() == form.maximumSize(), layout.border == Border::fixed_single) << layout.name;
  }
}

TEST(PlaceOnScreen, AWindowMovesOnlyWhenItWouldRunOffTheScreen) {
  const QRect screen(0, 0, 400, 300);
  struct Case { QRect window; QPoint place; const char* what; };
  const Case cases[] = {
      {{10, 20, 300, 200}, {10, 20}, "wholly on the screen: stays"},
      {{0, 0, 400, 300}, {0, 0}, "as large as the screen: stays"},
      {{150, 20, 300, 200}, {100, 20}, "off the right edge: left just enough"},
      {{10, 150, 300, 200}, {10, 100}, "off the bottom: up just enough"},
      {{150, 150, 300, 200}, {100, 100}, "off both: both"},
      {{96, 34, 407, 345}, {0, 0}, "wider and taller than the screen: at the top-left corner"},
      {{53, 90, 577, 200}, {0, 90}, "only wider: at the left edge, height where it fits"},
      {{-30, -10, 100, 100}, {0, 0}, "above or left of the screen: back onto it"},
  };
  for (const Case& c : cases) EXPECT_EQ(place_on_screen(c.window, screen), c.place) << c.what;
  // A screen whose free area does not start at the corner.
  EXPECT_EQ(place_on_screen(QRect(10, 10, 100, 100), QRect(50, 40, 400, 300)), QPoint(50, 40));
}

TEST_F(WindowLifeCycle, AWindowThatWouldRunOffTheScreenIsMovedOntoIt) {
  Shell& shell = make_shell();
  Form& ka = shell.use(Window::KA);
  const QRect screen = ka.screen()->availableGeometry();
  ka.move(screen.right() - 100, screen.bottom() - 50);
  shell.show(Window::KA);
  // The window system places the window; the widget learns of it a moment later.
  ASSERT_TRUE(test::wait_until([&] { return ka.isVisible() && screen.contains(ka.frameGeometry()); }))
      << "KA fits on the screen";
  const QRect outer = ka.frameGeometry();
  EXPECT_EQ(outer.topLeft(), place_on_screen(QRect(screen.right() - 100, screen.bottom() - 50, outer.width(),
                                                  outer.height()), screen));
  // Moved by the user afterwards, even partly off the screen, it stays where it is put.
  ka.move(screen.right() - 100, 10);
  EXPECT_EQ(ka.frameGeometry().topLeft(), QPoint(screen.right() - 100, 10));
}

// Run at Qt's scale factors too (see the test list): on a screen too small for the forms every window
// still shows its title bar and as much of itself as the screen holds.
TEST(ScaledScreen, EveryWindowLiesOnTheScreenAsFarAsItFits) {
  for (Window w : {Window::OP, Window::YS, Window::KAISAI, Window::SHO, Window::KA}) {
    Form form(window_layouts()[static_cast<std::size_t>(w)], {});
    form.show();
    const QRect screen = form.screen()->availableGeometry();
    // The window system places the window; the widget learns of it a moment later.
    test::wait_until([&] {
      const QRect outer = form.frameGeometry();
      return form.isVisible() && outer.left() >= screen.left() && outer.top() >= screen.top() &&
             (outer.right() <= screen.right() || outer.left() == screen.left()) &&
             (outer.bottom() <= screen.bottom() || outer.top() == screen.top());
    });
    const QRect outer = form.frameGeometry();
    const std::string where = std::string(window_name(w)) + " on a " + std::to_string(screen.width()) + " x " +
                              std::to_string(screen.height()) + " screen";
    EXPECT_GE(outer.left(), screen.left()) << where;
    EXPECT_GE(outer.top(), screen.top()) << where;
    const WindowLayout& layout = form.window_layout();
    const QPoint forms_place(layout.left / 15, layout.top / 15);
    if (outer.width() <= screen.width()) {
      EXPECT_LE(outer.right(), screen.right()) << where;
    } else {
      EXPECT_EQ(outer.left(), screen.left()) << where;
    }
    if (outer.height() <= screen.height()) {
      EXPECT_LE(outer.bottom(), screen.bottom()) << where;
    } else {
      EXPECT_EQ(outer.top(), screen.top()) << where;
    }
    // Moved only as far as needed: a side that fits from the forms' place keeps it.
    if (forms_place.x() + outer.width() <= screen.right() + 1) {
      EXPECT_EQ(outer.left(), forms_place.x()) << where;
    }
    if (forms_place.y() + outer.height() <= screen.bottom() + 1) {
      EXPECT_EQ(outer.top(), forms_place.y()) << where;
    }
  }
}

TEST_F(WindowLifeCycle, ThePredictionWindowIsLoadedByTheRunAndNeverShown) {
  bool yosou_loaded_during_run = false;
  Shell& shell = make_shell([&](RunEnvironment& env) {
    yosou_loaded_during_run = shell_->loaded(Window::YOSOU) != nullptr;
    EXPECT_EQ(env.selected_meeting_day(), sjis("東京96年12月15日"));
    env.reveal_result();
  });
  shell.values().selected_meeting_day = sjis("東京96年12月15日");
  shell.use(Window::YOSOU);
  EXPECT_TRUE(yosou_loaded_during_run);
  EXPECT_FALSE(shell.loaded(Window::YOSOU)->isVisible());
  EXPECT_FALSE(shell.loaded(Window::YOSOU)->isEnabled());
  // Loading a loaded window does not run its load again.
  yosou_loaded_during_run = false;
  shell.use(Window::YOSOU);
  EXPECT_FALSE(yosou_loaded_during_run);
}

TEST_F(WindowLifeCycle, AWindowClosedDuringAPauseStopsTheRunThere) {
  bool went_on = false;
  Shell& shell = make_shell([&](RunEnvironment& env) {
    env.hide_result();
    QCoreApplication::postEvent(shell_->loaded(Window::KAISAI), new QCloseEvent);
    env.pause();
    went_on = true;
  });
  shell.show(Window::KAISAI);
  shell.handle([&] { shell.use(Window::YOSOU); });
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(shell.ended());
  EXPECT_EQ(program_ends_, 1);
  EXPECT_EQ(exit_status_, 0);
  EXPECT_TRUE(messages_.empty());
  for (Window w : kAllWindows) EXPECT_EQ(shell.loaded(w), nullptr) << window_name(w);
  test::flush_unloaded_windows();
}

TEST_F(WindowLifeCycle, NoHandlerRunsAfterTheEnd) {
  int runs = 0;
  Shell& shell = make_shell([&](RunEnvironment&) { ++runs; });
  shell.end_program();
  shell.handle([&] { shell.use(Window::YOSOU); });
  shell.end_program();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(program_ends_, 1);
}

}  // namespace
}  // namespace pavu
