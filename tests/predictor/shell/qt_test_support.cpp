/*
 * Drives the windows through simulated mouse input while one application object lives for the
 * whole test run. The click helpers first look up their target through the shell and check that a
 * user could reach it. If not, they record a test failure and send no click, so the test itself
 * carries on.
 */
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "predictor/shell/application.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"

namespace pavu::test {

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps references to argc and argv, so they must outlive this function.
    static int argc = 1;
    static char name[] = "pavu_window_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    prepare_application(*app_);
  }
  void TearDown() override {
    // Pending deletions must run while the application still exists, since widgets may not outlive
    // it.
    flush_unloaded_windows();
    app_.reset();
  }

 private:
  std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation, before the tests run; GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool wait_until(const std::function<bool()>& condition, int milliseconds) {
  return QTest::qWaitFor(condition, milliseconds);
}

// The null receiver means the pending deletions of all objects are carried out.
void flush_unloaded_windows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QWidget* user_control(Shell& shell, std::string_view window, std::string_view control, int element) {
  Form* form = shell.loaded(window);
  if (!form) {
    ADD_FAILURE() << window << " is not loaded";
    return nullptr;
  }
  QWidget* widget = form->control(control, element);
  if (!widget) {
    ADD_FAILURE() << window << " has no control " << control;
    return nullptr;
  }
  if (!form->isVisible() || !widget->isVisible() || !widget->isEnabled()) {
    ADD_FAILURE() << window << "." << control << " is not there for the user to use";
    return nullptr;
  }
  return widget;
}

void click(Shell& shell, std::string_view window, std::string_view button) {
  if (QWidget* widget = user_control(shell, window, button)) QTest::mouseClick(widget, Qt::LeftButton);
}

namespace {

// The point is in viewport coordinates, so clicks must go to the list's viewport. The row must
// exist, as item() gives null otherwise.
QPoint entry_centre(QListWidget* list, int row) {
  return list->visualItemRect(list->item(row)).center();
}

QListWidget* entry_list(Shell& shell, int row) {
  auto* list = dynamic_cast<QListWidget*>(user_control(shell, "YS", "LIST1"));
  // Rows count from 0: with 2 entries, row 2 is refused.
  if (list && (row < 0 || row >= list->count())) {
    ADD_FAILURE() << "the list has no entry " << row;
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
