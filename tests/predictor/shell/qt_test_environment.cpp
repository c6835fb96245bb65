// The window test program's one QApplication, created before the first test and set up as the real
// program sets it up; a step the user could not take is a test failure.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "predictor/shell/application.h"
#include "qt_test_support.h"

namespace pavu::test {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "pavu_window_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    prepare_application(*app_);
    report_failed_steps_by([](const std::string& what) { ADD_FAILURE() << what; });
  }
  void TearDown() override {
    flush_unloaded_windows();
    app_.reset();
  }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
}  // namespace pavu::test
