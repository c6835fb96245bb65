#include "predictor/shell/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <clocale>

#include "predictor/shell/fonts.h"
#include "predictor/shell/held_keys.h"
#include "predictor/shell/messages.h"
#include "predictor/shell/window_style.h"

namespace pavu {

void prepare_application(QApplication& app) {
  // Qt takes the user's locale for everything (the C library's messages, the system's reasons in the
  // failure messages, among them); numbers are read and written the same under every locale.
  std::setlocale(LC_NUMERIC, "C");
  // Qt's own texts (a text box's menu, the message box's button) in the user's language, where Qt has
  // a translation for it; English otherwise.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  // One style everywhere, so that the colours of the forms (a button's background) take effect.
  QApplication::setStyle(make_window_style());
  install_font_substitutions();
  QApplication::setFont(form_font({}));
  app.setQuitOnLastWindowClosed(false);
  watch_held_keys(app);
}

void show_error_box(const QString& text) {
  QMessageBox box(QMessageBox::Critical, message_caption(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace pavu
