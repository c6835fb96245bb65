// What the window tests and the window benchmark share: waiting for a condition while events run, and
// the user's clicks on the windows' controls. A step the user could not take (a control that is not
// there) is reported through the failure set here: a test failure in the test program (whose
// environment, qt_test_environment.cpp, also makes its one QApplication), the end of the program in the
// benchmark.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

namespace pavu {
class Form;
class Shell;
}

namespace pavu::test {

void report_failed_steps_by(std::function<void(const std::string& what)> report);

// Processes events, and deletes the windows unloaded, until the condition holds or the time runs out;
// returns the condition. It looks again as soon as the events are processed, without sleeping between
// looks, so that a wait the benchmark times is not lengthened by it.
bool wait_until(const std::function<bool()>& condition, int milliseconds = 3000);

// Deletes the windows that were unloaded, which Qt otherwise leaves to its event loop.
void flush_unloaded_windows();

// A visible, enabled control of a visible window, or a failed step (and nullptr).
QWidget* user_control(Shell& shell, std::string_view window, std::string_view control, int element = -1);

// A left click on a command button of a window, as the user does it.
void click(Shell& shell, std::string_view window, std::string_view button);

// A click, then a double-click, on entry `row` of YS's list.
void click_entry(Shell& shell, int row);
void double_click_entry(Shell& shell, int row);

}  // namespace pavu::test
