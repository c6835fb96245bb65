#include "predictor/shell/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

#include "predictor/shell/fonts.h"
#include "predictor/shell/messages.h"

namespace pavu {

void prepare_application(QApplication& app) {
  // One style everywhere, so that the colours of the forms (a button's background) take effect.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  install_font_substitutions();
  QApplication::setFont(form_font({}));
  app.setQuitOnLastWindowClosed(false);
}

void show_error_box(const QString& text) {
  QMessageBox box(QMessageBox::Critical, message_caption(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace pavu
