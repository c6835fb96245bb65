/*
 * Drives the program's windows with simulated mouse input, refusing any step a user could not
 * take. Clicks on buttons and list entries first look up their target through user_control, which
 * yields a widget only if it is loaded, visible and enabled. A refused step goes to the one
 * registered callback and the click is skipped. Register that callback first, since until then
 * refusals are dropped silently.
 */
#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QTest>

#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"

namespace pavu::test {

namespace {

std::function<void(const std::string&)>& failed_step() {
  static std::function<void(const std::string&)> report;
  return report;
}

void fail_step(const std::string& what) {
  if (failed_step()) failed_step()(what);
}

}  // namespace

void report_failed_steps_by(std::function<void(const std::string& what)> report) { failed_step() = std::move(report); }

// The condition is tested before the deadline, so a wait of 0 ms still checks once, and a last
// check on expiry catches a change made by the final round of events.
bool wait_until(const std::function<bool()>& condition, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
  while (!condition()) {
    if (deadline.hasExpired()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deleteLater requests pending here, so without this a condition waiting
    // for a window to be destroyed could time out.
    flush_unloaded_windows();
  }
  return true;
}

// A null receiver means deferred deletes are carried out for every object in this thread.
void flush_unloaded_windows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QWidget* user_control(Shell& shell, std::string_view window, std::string_view control, int element) {
  Form* form = shell.loaded(window);
  const std::string name = std::string(window) + "." + std::string(control);
  if (!form) {
    fail_step(std::string(window) + " is not loaded");
    return nullptr;
  }
  QWidget* widget = form->control(control, element);
  if (!widget) {
    fail_step(std::string(window) + " has no control " + std::string(control));
    return nullptr;
  }
  if (!form->isVisible() || !widget->isVisible() || !widget->isEnabled()) {
    fail_step(name + " is not there for the user to use");
    return nullptr;
  }
  return widget;
}

void click(Shell& shell, std::string_view window, std::string_view button) {
  if (QWidget* widget = user_control(shell, window, button)) QTest::mouseClick(widget, Qt::LeftButton);
}

namespace {

// The rectangle is in viewport coordinates, which is why callers click the viewport and not the
// list itself.
QPoint entry_centre(QListWidget* list, int row) {
  return list->visualItemRect(list->item(row)).center();
}

QListWidget* entry_list(Shell& shell, int row) {
  auto* list = dynamic_cast<QListWidget*>(user_control(shell, "YS", "LIST1"));
  // With 3 entries, rows 0 to 2 pass and row 3 is reported. A null list was already reported by
  // user_control.
  if (list && (row < 0 || row >= list->count())) {
    fail_step("the list has no entry " + std::to_string(row));
    return nullptr;
  }
  return list;
}

}  // namespace

void click_entry(Shell& shell, int row) {
  if (QListWidget* list = entry_list(shell, row))
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry_centre(list, row));
}

void double_click_entry(Shell& shell, int row) {
  if (QListWidget* list = entry_list(shell, row)) {
    // A double-click begins with an ordinary click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry_centre(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry_centre(list, row));
  }
}

}  // namespace pavu::test
