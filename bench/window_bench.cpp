// pavu-window-bench: how long the user waits after pressing 実 行 on a long meeting day (36 races of 18
// runners, every one predicted) until both result windows are on the screen with their texts drawn.
// The real windows of pavu102 are walked as the user walks them (予想, a double-click on the day, then
// 実 行 once the confirmation is on the screen), on the platform Qt is given (QT_QPA_PLATFORM: xcb under
// an X server, as users see it, or offscreen). A press is timed until SHO and KA are both exposed, the
// text box of each has handled a paint event and the screen holds what was painted. The floor, measured
// in the same run and alternating with the window rounds, is the same prediction run over an in-memory
// run environment: the same files read and written, no windows. Every round writes into an output
// folder of its own.
//
//   pavu-window-bench [--rounds N] [--screenshot FILE]
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/command_line.h"
#include "common/data_file_names.h"
#include "common/interrupt_cleanup.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "predictor/shell/application.h"
#include "predictor/shell/display_text.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "tests/predictor/shell/qt_test_support.h"
#include "tools/sample/sample_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDaysJoined = 3;  // three generated days of 12 races make the one day of 36
constexpr int kRunners = 18;
constexpr std::uint32_t kSeed = 1;
constexpr int kWaitMs = 10000;  // a window that is not on the screen by then never will be

// The scratch folder is removed on every way out, std::exit included.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "pavu-window-bench: %s\n", what.c_str());
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(), ignored);
  std::exit(1);
}

double cpu_seconds() { return pavu::bench::own_usage().cpu(); }

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One day of 36 races of 18 runners, none of a kind the run passes over: three generated days at one
// racecourse whose race cards and horse records are joined, filed under the first day's code. Returns
// that code.
std::string file_long_day(const fs::path& data) {
  pavu::sample::SampleOptions options;
  options.seed = 1996;
  options.course_digits = "6";
  options.runners = kRunners;
  options.reject_share = 0;
  std::string code, race_cards, horse_records;
  for (int index = 0; index < kDaysJoined; ++index) {
    pavu::sample::MeetingDayFiles day = pavu::sample::generate_meeting_day(options, index);
    if (index == 0) code = day.meeting_code;
    race_cards += day.race_cards;
    horse_records += day.horse_records;
  }
  fs::create_directories(data);
  const std::string folder = data.string() + "/";
  pavu::write_text_file(folder + pavu::race_card_file_name(code), race_cards);
  pavu::write_text_file(folder + pavu::horse_record_file_name(code), horse_records);
  return code;
}

// The in-memory run environment, counting the predicted races by their betting lines.
class CountingRunEnvironment : public pavu::MemoryRunEnvironment {
 public:
  using MemoryRunEnvironment::MemoryRunEnvironment;
  void append_betting_line(const std::string& line) override {
    ++races_;
    MemoryRunEnvironment::append_betting_line(line);
  }
  int races() const { return races_; }

 private:
  int races_ = 0;
};

struct Round {
  double wall_ms = 0, cpu_ms = 0;
  double handled_ms = 0;  // windows only: the press handled (the run, the texts filled, the windows shown)
};

// The engine alone: the same run over the in-memory environment, into a fresh output folder.
Round engine_round(const std::string& data_folder, const fs::path& out, const std::string& day_text,
                   int* races = nullptr, std::string* report = nullptr, std::string* betting = nullptr) {
  fs::create_directories(out);
  CountingRunEnvironment env(data_folder, out.string() + "/", day_text);
  const double cpu = cpu_seconds();
  const auto start = Clock::now();
  pavu::run_prediction(env, kSeed);
  Round r{ms_since(start), (cpu_seconds() - cpu) * 1e3, 0};
  if (races) *races = env.races();
  if (report) *report = pavu::display_lines(env.report_text()).toStdString();
  if (betting) *betting = pavu::display_lines(env.betting_text()).toStdString();
  fs::remove_all(out);
  return r;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

bool on_screen(pavu::Form* form) {
  return form && form->isVisible() && form->windowHandle() && form->windowHandle()->isExposed();
}

// Lets the windows settle before the next step: events are processed for a while, and windows
// unloaded are deleted.
void settle() {
  QTest::qWait(100);
  pavu::test::flush_unloaded_windows();
}

// One window round: the program's start, 予想, the day chosen, and the timed press of 実 行.
Round window_round(const fs::path& root, const fs::path& out, const std::string& expected_report,
                   const std::string& expected_betting, const fs::path& screenshot) {
  fs::create_directories(out);
  try {
    pavu::write_text_file((root / "PAVU.CFG").string(), (root / "data").string() + "/," + out.string() + "/\r\n");
  } catch (const pavu::FileError& error) {
    fail(std::string("cannot write ") + error.what());
  }
  std::string failure;
  auto shell = std::make_unique<pavu::Shell>(pavu::ShellServices{
      .show_error = [&failure](const QString& text) { failure = text.toStdString(); },
      .leave_program = [](int) {},
      .run_prediction = [](pavu::RunEnvironment& env) { pavu::run_prediction(env, kSeed); },
  });
  shell->start();
  settle();
  pavu::test::click(*shell, "OP", "C1");  // 予想
  settle();
  auto* list = dynamic_cast<QListWidget*>(pavu::test::user_control(*shell, "YS", "LIST1"));
  if (!list || list->count() != 1) fail("the list does not hold the one day filed");
  pavu::test::double_click_entry(*shell, 0);
  if (!pavu::test::wait_until([&] { return on_screen(shell->loaded(pavu::Window::KAISAI)); }, kWaitMs))
    fail("KAISAI did not come on the screen");
  settle();

  QWidget* press = pavu::test::user_control(*shell, "KAISAI", "Command1");  // 実 行
  PaintCounter sho_paints, ka_paints;
  const double cpu = cpu_seconds();
  const auto start = Clock::now();
  QTest::mouseClick(press, Qt::LeftButton);
  const double handled = ms_since(start);
  pavu::Form* sho = shell->loaded(pavu::Window::SHO);
  pavu::Form* ka = shell->loaded(pavu::Window::KA);
  if (!failure.empty()) fail("the run failed: " + failure);
  if (!sho || !ka) fail("the result windows were not loaded");
  auto* sho_text = sho->control_as<QPlainTextEdit>("Text1");
  auto* ka_text = ka->control_as<QPlainTextEdit>("Text1");
  sho_text->viewport()->installEventFilter(&sho_paints);
  ka_text->viewport()->installEventFilter(&ka_paints);
  // The filters see a paint event before it is handled; it has been handled when processEvents returns.
  bool shown = pavu::test::wait_until(
      [&] { return on_screen(sho) && on_screen(ka) && sho_paints.paints > 0 && ka_paints.paints > 0; }, kWaitMs);
  // A grab of one pixel of the screen: an X server answers it only once it has drawn everything sent to
  // it before, so the painted windows are on the screen when it returns.
  QScreen* screen = QGuiApplication::primaryScreen();
  shown = shown && screen && !screen->grabWindow(0, 0, 0, 1, 1).isNull();
  Round r{ms_since(start), (cpu_seconds() - cpu) * 1e3, handled};
  if (!shown) fail("the result windows were not painted on the screen");
  sho_text->viewport()->removeEventFilter(&sho_paints);
  ka_text->viewport()->removeEventFilter(&ka_paints);

  if (sho_text->toPlainText().toStdString() != expected_report ||
      ka_text->toPlainText().toStdString() != expected_betting)
    fail("the result windows do not hold the texts of the run");
  if (!screenshot.empty()) {
    settle();
    // Made in memory and written by the program's own writer, which writes through no link standing at
    // the name.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !screen->grabWindow(0).save(&buffer, "PNG"))
      fail("cannot make the screenshot " + screenshot.string());
    try {
      pavu::write_text_file(pavu::system_path_text(screenshot.string()),
                            std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    } catch (const pavu::FileError& error) {
      fail(std::string("cannot save the screenshot: ") + error.what());
    }
  }
  shell->end_program();
  shell.reset();
  settle();
  fs::remove_all(out);
  return r;
}

struct Spread {
  double median, low, high;
};

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

// The offscreen platform says at every raise that it cannot raise a window; that says nothing here.
QtMessageHandler g_qt_messages = nullptr;
void pass_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (g_qt_messages) g_qt_messages(type, context, message);
}

const pavu::cli::Program kWindowBenchProgram = {
    .name = "pavu-window-bench",
    .synopsis = "pavu-window-bench [--rounds N] [--screenshot FILE]",
    .description = "The time from pressing 実 行 until both result windows are painted, for a day of 36 races\n"
                   "of 18 runners, against the same run without windows measured in the same run. The\n"
                   "platform is Qt's: QT_QPA_PLATFORM=offscreen, or xcb under an X server.\n",
    .operands = {},
    .epilogue = {},
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::string screenshot;
  const pavu::cli::Option command_options[] = {
      {"rounds", "N", "timed presses and engine runs, after one of each not counted (default 9)",
       pavu::cli::whole_number(rounds, 1, 1000)},
      {"screenshot", "FILE", "saves the screen with the result windows of the last round as a PNG image",
       pavu::cli::text(screenshot)},
  };
  pavu::cli::CommandLine line = pavu::cli::read_command_line(kWindowBenchProgram, command_options,
                                                             std::vector<std::string_view>(argv + 1, argv + argc));
  if (line.reading != pavu::cli::Reading::run)
    return pavu::cli::answer(kWindowBenchProgram, line.reading, line.message, std::cout, std::cerr);
  const fs::path screenshot_path = screenshot.empty() ? fs::path() : fs::absolute(screenshot);
  pavu::start_interrupt_cleanup();

  const fs::path root = pavu::bench::scratch_folder("pavu-window-bench");
  pavu::test::report_failed_steps_by(fail);
  const std::string code = file_long_day(root / "data");
  const std::string data_folder = (root / "data").string() + "/";
  const std::string day_text = pavu::meeting_day_text(code);
  // PAVU.CFG is read from the working directory, as the program reads it.
  fs::current_path(root);

  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  g_qt_messages = qInstallMessageHandler(pass_qt_message);
  QApplication app(qt_argc, qt_argv);
  pavu::prepare_application(app);

  // The run once, untimed: what the windows must hold, and that every race of the day is predicted.
  int races = 0;
  std::string report, betting;
  engine_round(data_folder, root / "out-check", day_text, &races, &report, &betting);
  if (races != kDaysJoined * pavu::sample::kRacesPerDay) fail("not every race of the day was predicted");
  std::printf("one meeting day of %d races of %d runners (%s, %.0f kB of files), platform %s\n", races, kRunners,
              pavu::sjis_to_utf8(day_text).c_str(),
              static_cast<double>(fs::file_size(root / "data" / pavu::race_card_file_name(code)) +
                                  fs::file_size(root / "data" / pavu::horse_record_file_name(code))) / 1e3,
              QGuiApplication::platformName().toStdString().c_str());
  std::printf("load average before: %s\n\n", pavu::bench::load_average().c_str());

  // The first press of the program (fonts and the result windows' first use) is shown on its own.
  const Round first = window_round(root, root / "out-first", report, betting, {});
  std::vector<double> window_wall, window_cpu, window_handled, engine_wall, engine_cpu;
  for (int round = 0; round < rounds; ++round) {
    const Round e = engine_round(data_folder, root / ("out-engine-" + std::to_string(round)), day_text);
    engine_wall.push_back(e.wall_ms);
    engine_cpu.push_back(e.cpu_ms);
    const Round w = window_round(root, root / ("out-window-" + std::to_string(round)), report, betting,
                                 round + 1 == rounds ? screenshot_path : fs::path());
    window_wall.push_back(w.wall_ms);
    window_cpu.push_back(w.cpu_ms);
    window_handled.push_back(w.handled_ms);
  }

  const Spread ww = spread_of(window_wall), wc = spread_of(window_cpu), wh = spread_of(window_handled);
  const Spread ew = spread_of(engine_wall), ec = spread_of(engine_cpu);
  std::printf("実 行 until both result windows are painted: %6.1f ms (lowest %.1f, highest %.1f), CPU %.1f ms\n",
              ww.median, ww.low, ww.high, wc.median);
  std::printf("  of it, until the press was handled:        %6.1f ms (lowest %.1f, highest %.1f)\n", wh.median,
              wh.low, wh.high);
  std::printf("the same run without windows:                %6.1f ms (lowest %.1f, highest %.1f), CPU %.1f ms\n",
              ew.median, ew.low, ew.high, ec.median);
  std::printf("the window run takes %.2f times the run without windows (medians of %d rounds)\n",
              ww.median / ew.median, rounds);
  std::printf("the first press of the program, not counted: %.1f ms (press handled after %.1f ms)\n", first.wall_ms,
              first.handled_ms);
  std::printf("\nload average after: %s\n", pavu::bench::load_average().c_str());
  if (!screenshot_path.empty()) std::printf("screenshot of the last round: %s\n", screenshot_path.string().c_str());

  fs::current_path(fs::temp_directory_path());
  return pavu::bench::printed_status("pavu-window-bench");
}
