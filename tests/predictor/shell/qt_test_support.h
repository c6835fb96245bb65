// What the window tests share: one QApplication for the test program (created before the first test,
// set up as the real program sets it up), waiting for a condition while events run, and the user's
// clicks on the windows' controls.
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

namespace pavu {
class Form;
class Shell;
}

namespace pavu::test {

// Processes events until the condition holds or the time runs out; returns the condition.
bool wait_until(const std::function<bool()>& condition, int milliseconds = 3000);

// Deletes the windows that were unloaded, which Qt otherwise leaves to its event loop.
void flush_unloaded_windows();

// A visible, enabled control of a visible window, or a test failure.
QWidget* user_control(Shell& shell, std::string_view window, std::string_view control, int element = -1);

// A left click on a command button of a window, as the user does it.
void click(Shell& shell, std::string_view window, std::string_view button);

// A click, then a double-click, on entry `row` of YS's list.
void click_entry(Shell& shell, int row);
void double_click_entry(Shell& shell, int row);

}  // namespace pavu::test
