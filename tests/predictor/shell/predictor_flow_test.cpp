// The predictor's windows walked the way a user walks them, over a small fixture day: start, 予想,
// pick a day, confirm, results, switch views, 戻る, pick again, end; and the failures that end it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "common/day_lock.h"
#include "common/sjis.h"
#include "predictor/scoring/prediction.h"
#include "predictor/shell/display_text.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "fixture_day.h"
#include "qt_test_support.h"

namespace pavu {
namespace {

using test::click;
using test::double_click_entry;
using test::click_entry;

constexpr std::uint32_t kSeed = 7;
constexpr std::string_view kTokyo = "東京96年12月15日";
constexpr std::string_view kNakayama = "中山96年12月15日";

class PredictorFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    day_ = std::make_unique<test::ScratchDay>(std::string(info->test_suite_name()) + "_" + info->name());
    day_->file_fixture_day("9612155");
    day_->file_fixture_day("9612156");
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(day_->root());  // PAVU.CFG is read from the working directory
    new_shell();
  }

  // A shell that keeps its messages, counts the program's ends and predicts with kSeed (or as told).
  void new_shell(std::function<void(RunEnvironment&)> run = [](RunEnvironment& env) { run_prediction(env, kSeed); }) {
    shell_ = std::make_unique<Shell>(ShellServices{
        .show_error = [this](const QString& text) { messages_.push_back(text.toStdString()); },
        .leave_program = [this](int exit_status) { ++program_ends_; exit_status_ = exit_status; },
        .run_prediction = std::move(run),
    });
  }

  void TearDown() override {
    shell_.reset();
    std::filesystem::current_path(previous_directory_);
    day_.reset();
  }

  Shell& shell() { return *shell_; }

  std::vector<std::string> visible_windows() const {
    std::vector<std::string> names;
    for (Window w : kAllWindows)
      if (Form* form = shell_->loaded(w); form && form->isVisible()) names.emplace_back(window_name(w));
    return names;
  }

  std::vector<std::string> loaded_windows() const {
    std::vector<std::string> names;
    for (Window w : kAllWindows)
      if (shell_->loaded(w)) names.emplace_back(window_name(w));
    return names;
  }

  template <class Widget>
  Widget* control(std::string_view window, std::string_view name, int element = -1) {
    Form* form = shell_->loaded(window);
    return form ? form->control_as<Widget>(name, element) : nullptr;
  }

  std::vector<std::string> list_entries() {
    std::vector<std::string> entries;
    if (auto* list = control<QListWidget>("YS", "LIST1"))
      for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text().toStdString());
    return entries;
  }

  std::string text_of(std::string_view window, std::string_view name) {
    if (auto* box = control<QPlainTextEdit>(window, name)) return box->toPlainText().toStdString();
    if (auto* line = control<QLineEdit>(window, name)) return line->text().toStdString();
    ADD_FAILURE() << window << "." << name << " holds no text";
    return {};
  }

  static std::string focused_control() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "";
  }

  std::string active_window() const {
    QWidget* active = QApplication::activeWindow();
    return active ? active->objectName().toStdString() : "";
  }

  // What a run of the day gives its environment, converted as the windows show it.
  struct ExpectedTexts {
    std::string report, betting;
  };
  ExpectedTexts expected_texts(std::string_view day_text) {
    std::filesystem::create_directories(day_->root() / "expected");
    MemoryRunEnvironment env(day_->data_folder(), (day_->root() / "expected").string() + "/", sjis(day_text));
    run_prediction(env, kSeed);
    return {display_lines(env.report_text()).toStdString(), display_lines(env.betting_text()).toStdString()};
  }

  // start → 予想 → a click and a double-click on entry `row` → 実 行.
  void walk_to_results(int row) {
    shell().start();
    click(shell(), "OP", "C1");
    double_click_entry(shell(), row);
    click(shell(), "KAISAI", "Command1");
  }

  // Ended with this exit status: 0 by the user's own choice, 1 after a failure message.
  void expect_program_ended(int exit_status) {
    EXPECT_TRUE(shell().ended());
    EXPECT_EQ(program_ends_, 1);
    EXPECT_EQ(exit_status_, exit_status);
    EXPECT_TRUE(loaded_windows().empty());
    test::flush_unloaded_windows();
    for (QWidget* top : QApplication::topLevelWidgets())
      EXPECT_FALSE(dynamic_cast<Form*>(top)) << top->objectName().toStdString() << " is still there";
  }

  std::unique_ptr<test::ScratchDay> day_;
  std::filesystem::path previous_directory_;
  std::unique_ptr<Shell> shell_;
  std::vector<std::string> messages_;
  int program_ends_ = 0;
  int exit_status_ = -1;
};

// The message box's text for a failure that ends the program: the file, then the reason in Japanese.
std::string end_message(const std::string& file, std::string_view reason) {
  return "ファイル " + file + " でエラーが発生しました。\n原因: " + std::string(reason) + "\nプログラムを終了します。";
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    std::string line = text.substr(from, at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST_F(PredictorFlow, StartShowsOnlyTheOpeningWindow) {
  shell().start();
  EXPECT_EQ(loaded_windows(), std::vector<std::string>{"OP"});
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"OP"});
  EXPECT_TRUE(test::wait_until([&] { return active_window() == "OP"; })) << active_window();
}

TEST_F(PredictorFlow, PredictingADayFromTheListToTheResults) {
  shell().start();
  click(shell(), "OP", "C1");
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});
  EXPECT_EQ(shell().values().data_folder, day_->data_folder());
  EXPECT_EQ(shell().values().output_folder, day_->output_folder());
  EXPECT_EQ(list_entries(), (std::vector<std::string>{std::string(kTokyo), std::string(kNakayama)}));
  EXPECT_EQ(text_of("YS", "Text1"), "＊．＊");
  EXPECT_EQ(shell().values().selected_meeting_day, "");

  click_entry(shell(), 1);
  EXPECT_EQ(text_of("YS", "Text1"), kNakayama);
  EXPECT_EQ(shell().values().selected_meeting_day, sjis(kNakayama));  // kept in Shift-JIS

  double_click_entry(shell(), 0);
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"KAISAI"});
  EXPECT_EQ(shell().values().selected_meeting_day, sjis(kTokyo));
  EXPECT_NE(shell().loaded(Window::YS), nullptr);  // hidden, not unloaded
  EXPECT_EQ(control<QLabel>("KAISAI", "Label1", 0)->text().toStdString(), "予想する開催日は 東京96年12月15日 です");
  EXPECT_TRUE(control<QLabel>("KAISAI", "Label2")->isVisible());

  const ExpectedTexts expected = expected_texts(kTokyo);
  click(shell(), "KAISAI", "Command1");
  EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
  EXPECT_TRUE(test::wait_until([&] { return active_window() == "KA"; })) << active_window();
  EXPECT_FALSE(shell().loaded(Window::YOSOU)->isVisible());
  EXPECT_FALSE(shell().loaded(Window::YOSOU)->isEnabled());

  const std::string report = text_of("SHO", "Text1");
  const std::string betting = text_of("KA", "Text1");
  EXPECT_EQ(report, expected.report);
  EXPECT_EQ(betting, expected.betting);
  EXPECT_NE(report.find("サクラ"), std::string::npos);

  // The texts hold what the files hold where the two are the same: the betting file's meeting line and
  // combination lines, and the report file's race headers and place-rate lines.
  const std::vector<std::string> betting_file = split_lines(sjis_to_utf8(day_->read("out/K9612155.003")));
  const std::vector<std::string> betting_lines = split_lines(betting);
  ASSERT_EQ(betting_file.size(), 5u);
  ASSERT_EQ(betting_lines.size(), 5u);
  EXPECT_EQ(betting_lines[0], std::string(46, '-'));
  for (std::size_t i : {1u, 3u, 4u}) EXPECT_EQ(betting_lines[i], betting_file[i]) << i;
  EXPECT_TRUE(betting_lines[3].starts_with("01R")) << betting_lines[3];
  EXPECT_TRUE(betting_lines[4].starts_with("03R")) << betting_lines[4];

  const std::vector<std::string> report_file = split_lines(sjis_to_utf8(day_->read("out/S9612155.SHO")));
  std::vector<std::string> shared_file_lines, shared_window_lines;
  for (const std::string& line : report_file)
    if (line.starts_with("［") || line.ends_with("%")) shared_file_lines.push_back(line);
  for (const std::string& line : split_lines(report))
    if (line.starts_with("［") || line.ends_with("%")) shared_window_lines.push_back(line);
  EXPECT_EQ(shared_window_lines.size(), 2u + 5u + 6u);
  EXPECT_EQ(shared_window_lines, shared_file_lines);
}

TEST_F(PredictorFlow, SwitchingBetweenTheResultWindowsChangesOnlyTheFront) {
  walk_to_results(0);
  const std::string report = text_of("SHO", "Text1"), betting = text_of("KA", "Text1");
  for (int round = 0; round < 2; ++round) {
    click(shell(), "KA", "Command2");  // 詳細
    EXPECT_TRUE(test::wait_until([&] { return active_window() == "SHO"; })) << active_window();
    EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
    click(shell(), "SHO", "Command15");  // 買い目
    EXPECT_TRUE(test::wait_until([&] { return active_window() == "KA"; })) << active_window();
    EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
  }
  EXPECT_EQ(text_of("SHO", "Text1"), report);
  EXPECT_EQ(text_of("KA", "Text1"), betting);
}

TEST_F(PredictorFlow, BackFromEitherResultWindowStartsAFreshChoice) {
  struct Case { std::string_view window, button; };
  for (const Case c : {Case{"SHO", "Command14"}, Case{"KA", "Command1"}}) {
    SCOPED_TRACE(std::string(c.window) + " 戻る");
    new_shell();
    day_->write_config(day_->data_folder() + "," + day_->output_folder() + "\r\n");
    std::filesystem::remove(day_->root() / "out" / "S9612155.SHO");
    walk_to_results(0);
    const std::string first_report = text_of("SHO", "Text1");
    ASSERT_FALSE(first_report.empty());

    // A new day filed and a new output folder configured while the results are shown: both count
    // after 戻る, because YS is loaded afresh.
    day_->file_fixture_day("9612150");
    std::filesystem::create_directories(day_->root() / "out2");
    day_->write_config(day_->data_folder() + "," + (day_->root() / "out2").string() + "/\r\n");
    click(shell(), c.window, c.button);
    EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});
    EXPECT_EQ(loaded_windows(), std::vector<std::string>{"YS"});
    // 小倉 is the last racecourse of the table, so its day of the same date comes last.
    EXPECT_EQ(list_entries(), (std::vector<std::string>{std::string(kTokyo), std::string(kNakayama), "小倉96年12月15日"}));
    EXPECT_EQ(text_of("YS", "Text1"), "＊．＊");
    EXPECT_EQ(shell().values().output_folder, (day_->root() / "out2").string() + "/");

    // The same day again: the result windows show this run's text only.
    double_click_entry(shell(), 0);
    click(shell(), "KAISAI", "Command1");
    EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
    EXPECT_EQ(text_of("SHO", "Text1"), first_report);
    EXPECT_FALSE(day_->read("out2/S9612155.SHO").empty());
    std::filesystem::remove(day_->root() / "out2" / "S9612155.SHO");
    day_->write_config(day_->data_folder() + "," + day_->output_folder() + "\r\n");
    click(shell(), c.window, c.button);
    std::filesystem::remove(day_->data_folder() + "R9612150.JRA");
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PredictorFlow, TheReportFileGrowsAcrossRunsWhileTheWindowShowsOneRun) {
  walk_to_results(0);
  const std::string first_file = day_->read("out/S9612155.SHO");
  const std::string first_window = text_of("SHO", "Text1");
  click(shell(), "SHO", "Command14");
  double_click_entry(shell(), 0);
  click(shell(), "KAISAI", "Command1");
  EXPECT_EQ(day_->read("out/S9612155.SHO"), first_file + first_file);
  EXPECT_EQ(text_of("SHO", "Text1"), first_window);
  EXPECT_EQ(split_lines(text_of("KA", "Text1")).size(), 5u);  // the betting text is replaced, not added to
}

// 戻 る, and closing KAISAI by its frame (or Alt+F4), which is the same.
TEST_F(PredictorFlow, BackFromTheConfirmationKeepsTheListAndResetsTheChoice) {
  for (const bool by_frame : {false, true}) {
    SCOPED_TRACE(by_frame ? "closed by its frame" : "戻 る");
    new_shell();
    day_->write_config(day_->data_folder() + "," + day_->output_folder() + "\r\n");
    shell().start();
    click(shell(), "OP", "C1");
    double_click_entry(shell(), 1);
    ASSERT_EQ(visible_windows(), std::vector<std::string>{"KAISAI"});

    // Neither a new day nor a broken configuration is noticed: YS was only hidden.
    day_->file_fixture_day("9612150");
    std::filesystem::remove(day_->root() / "PAVU.CFG");
    if (by_frame)
      shell().loaded(Window::KAISAI)->close();
    else
      click(shell(), "KAISAI", "Command2");
    EXPECT_FALSE(shell().ended());
    EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});
    EXPECT_EQ(shell().loaded(Window::KAISAI), nullptr);
    EXPECT_EQ(list_entries(), (std::vector<std::string>{std::string(kTokyo), std::string(kNakayama)}));
    EXPECT_EQ(text_of("YS", "Text1"), "*.*");
    EXPECT_EQ(shell().values().selected_meeting_day, "*.*");
    EXPECT_TRUE(messages_.empty());

    // The entry still selected is taken again by the next double-click, and KAISAI is built afresh.
    double_click_entry(shell(), 1);
    EXPECT_EQ(text_of("YS", "Text1"), kNakayama);
    EXPECT_EQ(control<QLabel>("KAISAI", "Label1", 0)->text().toStdString(), "予想する開催日は 中山96年12月15日 です");
    std::filesystem::remove(day_->data_folder() + "R9612150.JRA");
  }
}

TEST_F(PredictorFlow, TypedTextBecomesTheSelectedDayUntilTheListReplacesIt) {
  shell().start();
  click(shell(), "OP", "C1");
  QLineEdit* text = control<QLineEdit>("YS", "Text1");
  text->setFocus();
  text->selectAll();
  QTest::keyClick(text, Qt::Key_Delete);
  EXPECT_EQ(shell().values().selected_meeting_day, "");
  // Japanese text arrives from the input method as one committed string.
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("札幌95年07月01日"));
  QCoreApplication::sendEvent(text, &typed);
  EXPECT_EQ(shell().values().selected_meeting_day, sjis("札幌95年07月01日"));
  QTest::keyClicks(text, "x");
  EXPECT_EQ(shell().values().selected_meeting_day, sjis("札幌95年07月01日x"));
  double_click_entry(shell(), 0);
  EXPECT_EQ(shell().values().selected_meeting_day, sjis(kTokyo));
  EXPECT_EQ(control<QLabel>("KAISAI", "Label1", 0)->text().toStdString(), "予想する開催日は 東京96年12月15日 です");
}

TEST_F(PredictorFlow, EveryEndButtonEndsTheProgram) {
  struct Case { std::string_view window, button; bool needs_results; };
  const Case cases[] = {{"OP", "C3", false}, {"YS", "Command2", false}, {"SHO", "Command13", true}, {"KA", "Command3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + "." + std::string(c.button));
    program_ends_ = 0;
    new_shell();
    if (c.needs_results) {
      walk_to_results(0);
    } else {
      shell().start();
      if (c.window == "YS") click(shell(), "OP", "C1");
    }
    click(shell(), c.window, c.button);
    expect_program_ended(0);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PredictorFlow, ClosingTheOnlyShownWindowByItsFrameEndsTheProgram) {
  for (std::string_view window : {"OP", "YS"}) {
    SCOPED_TRACE(window);
    program_ends_ = 0;
    new_shell();
    shell().start();
    if (window != "OP") click(shell(), "OP", "C1");
    ASSERT_EQ(visible_windows(), std::vector<std::string>{std::string(window)});
    shell().loaded(window)->close();
    expect_program_ended(0);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PredictorFlow, ClosingOneResultWindowHidesItUntilItIsShownAgain) {
  struct Case { std::string_view closed, kept, show_button; };
  for (const Case c : {Case{"KA", "SHO", "Command15"}, Case{"SHO", "KA", "Command2"}}) {
    SCOPED_TRACE(c.closed);
    program_ends_ = 0;
    new_shell();
    walk_to_results(0);
    const std::string closed_text = text_of(c.closed, "Text1");
    ASSERT_FALSE(closed_text.empty());

    // Closed by its frame, the window goes from the screen with its text; the other stays.
    shell().loaded(c.closed)->close();
    EXPECT_FALSE(shell().ended());
    EXPECT_EQ(visible_windows(), std::vector<std::string>{std::string(c.kept)});
    ASSERT_NE(shell().loaded(c.closed), nullptr);
    // 買い目 or 詳細 shows it again as it was.
    click(shell(), c.kept, c.show_button);
    EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
    EXPECT_EQ(text_of(c.closed, "Text1"), closed_text);
    EXPECT_TRUE(test::wait_until([&] { return active_window() == c.closed; })) << active_window();

    // Closing both, one after the other: the last one ends the program.
    shell().loaded(c.closed)->close();
    EXPECT_FALSE(shell().ended());
    shell().loaded(c.kept)->close();
    expect_program_ended(0);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PredictorFlow, TheListShowsNoChoiceUntilTheUserMakesOne) {
  shell().start();
  click(shell(), "OP", "C1");
  auto* list = control<QListWidget>("YS", "LIST1");
  // The list is first in YS's tab order and takes the focus, but no entry is current or selected.
  ASSERT_TRUE(test::wait_until([&] { return QApplication::focusWidget() == list; }));
  EXPECT_EQ(list->currentItem(), nullptr);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(text_of("YS", "Text1"), "＊．＊");

  // The first Down picks the first entry, the next one the second.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(text_of("YS", "Text1"), kTokyo);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(text_of("YS", "Text1"), kNakayama);

  // Leaving the list and coming back keeps the choice the user made.
  QTest::keyClick(list, Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(text_of("YS", "Text1"), kNakayama);
}

TEST_F(PredictorFlow, EnterPressesTheFocusedButtonAlongTheWay) {
  shell().start();
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "C1"; })) << focused_control();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 予想
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});
  double_click_entry(shell(), 0);
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "Command1"; })) << focused_control();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 戻 る
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});
  EXPECT_EQ(text_of("YS", "Text1"), "*.*");
  double_click_entry(shell(), 1);
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "Command1"; })) << focused_control();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);  // 実 行
  EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "Text1" && active_window() == "KA"; }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 詳細
  EXPECT_TRUE(test::wait_until([&] { return active_window() == "SHO"; })) << active_window();
  EXPECT_TRUE(messages_.empty());
}

// A key event as the window system hands it to a window: at a time, to the window's focus widget.
void send_key(std::string_view window, Shell& shell, QEvent::Type type, unsigned long time, bool qt_repeat = false) {
  Form* form = shell.loaded(window);
  ASSERT_TRUE(form && form->windowHandle()) << window << " is not on the screen";
  QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), qt_repeat);
  event.setTimestamp(time);
  QCoreApplication::sendEvent(form->windowHandle(), &event);
}

// Enter pressed on 予想 and held, or never released as far as the window system knows (its release sent
// to the window instead of typed): the key's repeats reach whatever window has the focus next. Under
// X each repeat is a release and a press at one time, which Qt does not always flag as a repeat.
TEST_F(PredictorFlow, AKeyHeldFromAnotherWindowNeitherConfirmsNorTypes) {
  shell().start();
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "C1"; })) << focused_control();
  send_key("OP", shell(), QEvent::KeyPress, 1000);  // 予想
  ASSERT_EQ(visible_windows(), std::vector<std::string>{"YS"});
  send_key("YS", shell(), QEvent::KeyRelease, 0);  // the release sent by another program: no time
  // Repeats before the double-click reach the list, which they must not confirm either.
  send_key("YS", shell(), QEvent::KeyRelease, 1400);
  send_key("YS", shell(), QEvent::KeyPress, 1400);
  click_entry(shell(), 0);
  send_key("YS", shell(), QEvent::KeyRelease, 1450);
  send_key("YS", shell(), QEvent::KeyPress, 1450);
  ASSERT_EQ(visible_windows(), std::vector<std::string>{"YS"});

  double_click_entry(shell(), 0);
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "Command1"; })) << focused_control();
  for (unsigned long time : {1660ul, 1700ul, 1740ul}) {
    send_key("KAISAI", shell(), QEvent::KeyRelease, time);
    send_key("KAISAI", shell(), QEvent::KeyPress, time);
  }
  send_key("KAISAI", shell(), QEvent::KeyPress, 1780, true);  // a repeat Qt did recognise
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"KAISAI"});
  EXPECT_EQ(shell().loaded(Window::YOSOU), nullptr) << "the run started";

  // A press of the user's own in KAISAI is 実 行; holding it does not type into KA's text.
  send_key("KAISAI", shell(), QEvent::KeyRelease, 1800);
  send_key("KAISAI", shell(), QEvent::KeyPress, 2500);
  ASSERT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
  ASSERT_TRUE(test::wait_until([&] { return focused_control() == "Text1" && active_window() == "KA"; }));
  const std::string betting = text_of("KA", "Text1");
  for (unsigned long time : {3160ul, 3200ul}) {
    send_key("KA", shell(), QEvent::KeyRelease, time);
    send_key("KA", shell(), QEvent::KeyPress, time);
  }
  send_key("KA", shell(), QEvent::KeyRelease, 3220);
  EXPECT_EQ(text_of("KA", "Text1"), betting);
  // The user's own Enter in the text box is typed as ever.
  send_key("KA", shell(), QEvent::KeyPress, 4000);
  send_key("KA", shell(), QEvent::KeyRelease, 4100);
  EXPECT_NE(text_of("KA", "Text1"), betting);
  EXPECT_TRUE(messages_.empty());
}

// Enter or Space on the list does what a double-click on the current entry does: the entry replaces
// whatever Text1 holds, and KAISAI asks; the keyboard alone then reaches the results.
TEST_F(PredictorFlow, EnterOrSpaceOnTheListConfirmsTheCurrentEntry) {
  struct Case { Qt::Key key; Qt::KeyboardModifiers modifiers; };
  for (const Case c : {Case{Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_Enter, Qt::KeypadModifier},
                       Case{Qt::Key_Space, Qt::NoModifier}}) {
    SCOPED_TRACE(c.key);
    new_shell();
    shell().start();
    ASSERT_TRUE(test::wait_until([&] { return focused_control() == "C1"; })) << focused_control();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 予想
    auto* list = control<QListWidget>("YS", "LIST1");
    ASSERT_TRUE(test::wait_until([&] { return QApplication::focusWidget() == list; }));
    // Nothing chosen yet: the key does nothing.
    QTest::keyClick(list, c.key, c.modifiers);
    EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});

    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);  // Text1, whose text Tab selected
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_EQ(text_of("YS", "Text1"), std::string(kNakayama) + "x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, c.key, c.modifiers);
    EXPECT_EQ(visible_windows(), std::vector<std::string>{"KAISAI"});
    EXPECT_EQ(text_of("YS", "Text1"), kNakayama);
    EXPECT_EQ(shell().values().selected_meeting_day, sjis(kNakayama));
    EXPECT_EQ(control<QLabel>("KAISAI", "Label1", 0)->text().toStdString(), "予想する開催日は 中山96年12月15日 です");

    ASSERT_TRUE(test::wait_until([&] { return focused_control() == "Command1"; })) << focused_control();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 実 行
    EXPECT_EQ(visible_windows(), (std::vector<std::string>{"SHO", "KA"}));
    EXPECT_NE(text_of("SHO", "Text1").find("中山"), std::string::npos);
  }
  EXPECT_TRUE(messages_.empty());
}

// The run's lines are no edit of the user's: Ctrl+Z takes back only what the user typed.
TEST_F(PredictorFlow, UndoTakesBackOnlyTheUsersOwnTyping) {
  walk_to_results(0);
  for (std::string_view window : {"KA", "SHO"}) {
    SCOPED_TRACE(window);
    auto* box = control<QPlainTextEdit>(window, "Text1");
    const std::string result = text_of(window, "Text1");
    ASSERT_FALSE(result.empty());
    box->setFocus();
    for (int press = 0; press < 40; ++press) QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text_of(window, "Text1"), result);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "memo");
    EXPECT_EQ(text_of(window, "Text1"), result + "memo");
    for (int press = 0; press < 40; ++press) QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text_of(window, "Text1"), result);
  }
}

TEST_F(PredictorFlow, ABadConfigurationFileShowsItsFailureAndEnds) {
  struct Case { const char* config; std::string_view reason; };
  constexpr const char* kFolder = "(a folder)";
  const Case cases[] = {
      {nullptr, "ファイルが見つかりません"},
      {"", "ファイルの終わりを越えて読み込もうとしました"},
      {"/only/one/field/\r\n", "ファイルの終わりを越えて読み込もうとしました"},
      // The system's reason, in the user's language where the C library has its messages.
      {kFolder, std::getenv("PAVU_EXPECT_JAPANESE") ? "ディレクトリです" : "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    messages_.clear();
    program_ends_ = 0;
    new_shell();
    std::filesystem::remove_all(day_->root() / "PAVU.CFG");
    if (c.config == kFolder)
      std::filesystem::create_directory(day_->root() / "PAVU.CFG");
    else if (c.config)
      day_->write_config(c.config);
    shell().start();
    click(shell(), "OP", "C1");
    EXPECT_EQ(messages_, std::vector<std::string>{end_message((day_->root() / "PAVU.CFG").string(), c.reason)});
    expect_program_ended(1);
  }
}

TEST_F(PredictorFlow, AConfigurationFileBrokenDuringTheResultsEndsTheProgramAtBack) {
  walk_to_results(0);
  std::filesystem::remove(day_->root() / "PAVU.CFG");
  click(shell(), "KA", "Command1");
  EXPECT_EQ(messages_, std::vector<std::string>{end_message((day_->root() / "PAVU.CFG").string(), "ファイルが見つかりません")});
  expect_program_ended(1);
}

TEST_F(PredictorFlow, AMissingDataFolderLeavesTheListEmpty) {
  day_->write_config((day_->root() / "nowhere").string() + "/," + day_->output_folder() + "\r\n");
  shell().start();
  click(shell(), "OP", "C1");
  EXPECT_EQ(visible_windows(), std::vector<std::string>{"YS"});
  EXPECT_TRUE(list_entries().empty());
  click(shell(), "YS", "Command2");
  expect_program_ended(0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PredictorFlow, ARunStoppedByAHorseRecordFileShowsItsFailureAndEnds) {
  const std::string horse_records = day_->data_folder() + "H9612155.JRA";
  struct Case { std::size_t kept_lines; bool missing; std::string_view failure; bool first_race_written; };
  // Race 1 takes lines 1-5, race 2 (not predicted) lines 6-8, race 3 lines 9-14.
  const Case cases[] = {{0, true, "ファイルが見つかりません", false},
                        {10, false, "ファイルの終わりを越えて読み込もうとしました", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    messages_.clear();
    program_ends_ = 0;
    std::filesystem::remove_all(day_->root() / "out");
    std::filesystem::create_directories(day_->root() / "out");
    new_shell();
    std::vector<std::string> lines = test::fixture_horse_records();
    lines.resize(c.kept_lines);
    if (c.missing)
      std::filesystem::remove(horse_records);
    else
      day_->write_data_file("H9612155.JRA", lines);

    walk_to_results(0);
    EXPECT_EQ(messages_, std::vector<std::string>{end_message(horse_records, c.failure)});
    expect_program_ended(1);
    // The betting file keeps what the run wrote before it stopped: the header and race 1 when it was
    // predicted, no file at all when no race was; the report holds no block of the stopped run.
    const std::vector<std::string> betting = split_lines(day_->read("out/K9612155.003"));
    EXPECT_EQ(betting.size(), c.first_race_written ? 4u : 0u);
    EXPECT_EQ(day_->read("out/S9612155.SHO"), "");
  }
}

// A failure that is no file error (memory running out in the run, or anything else) is shown with its
// reason like a file error, and the program ends; nothing escapes the event loop.
TEST_F(PredictorFlow, AnyOtherFailureOfTheRunShowsItsReasonAndEnds) {
  struct Case { void (*fail)(); std::string message; };
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "原因: メモリが足りません\nプログラムを終了します。"},
      {[] { throw std::runtime_error("no converter"); }, "原因: no converter\nプログラムを終了します。"},
      {[] { throw 42; }, "原因: 不明なエラー\nプログラムを終了します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages_.clear();
    program_ends_ = 0;
    new_shell([fail = c.fail](RunEnvironment&) { fail(); });
    walk_to_results(0);
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    expect_program_ended(1);
  }
}

// The same day being predicted into the same output folder by another run (pavu-run, a second
// window): the message names the betting file and says so, and the program ends.
TEST_F(PredictorFlow, ADayBeingPredictedByAnotherRunShowsItAndEnds) {
  const std::string betting = day_->output_folder() + "K9612155.003";
  DayLock other_run(betting);
  walk_to_results(0);
  EXPECT_EQ(messages_, std::vector<std::string>{end_message(betting, "この開催日はほかの予想で実行中です")});
  expect_program_ended(1);
}

}  // namespace
}  // namespace pavu
