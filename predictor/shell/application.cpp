#include "predictor/shell/application.h"

#include <QApplication>
#include <QMessageBox>

#include "predictor/shell/fonts.h"
#include "predictor/shell/messages.h"
#include "predictor/shell/window_style.h"

namespace pavu {

void prepare_application(QApplication& app) {
  // One style everywhere, so that the colours of the forms (a button's background) take effect.
  QApplication::setStyle(make_window_style());
  install_font_substitutions();
  QApplication::setFont(form_font({}));
  app.setQuitOnLastWindowClosed(false);
}

void show_error_box(const QString& text) {
  QMessageBox box(QMessageBox::Critical, message_caption(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace pavu
