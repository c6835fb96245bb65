#include "predictor/shell/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <functional>

namespace pavu {

namespace {

constexpr FontChoice kDefaultFont{"ＭＳ ゴシック", 9};

constexpr const char* kGothic = "IPAGothic";  // for ＭＳ ゴシック and System
constexpr const char* kMincho = "IPAMincho";  // for ＭＳ 明朝
constexpr const char* kFontPackage = "fonts-ipafont";

}  // namespace

void install_font_substitutions() {
  const QString gothic = QString::fromLatin1(kGothic);
  const QString mincho = QString::fromLatin1(kMincho);
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), gothic);
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), mincho);
  QFont::insertSubstitution(QStringLiteral("MS Mincho"), mincho);
  QFont::insertSubstitution(QStringLiteral("System"), gothic);
}

QFont form_font(const FontChoice& layout) {
  // An empty face selects the whole default, so any point size given with it is ignored.
  const FontChoice& chosen = layout.is_default() ? kDefaultFont : layout;
  // The length is passed along because a string_view need not end in a zero byte.
  QFont font(QString::fromUtf8(chosen.face.data(), static_cast<qsizetype>(chosen.face.size())));
  font.setPointSizeF(chosen.points);
  font.setStyleHint(QFont::TypeWriter);
  // The old System face was a bold one.
  if (chosen.face == "System") font.setBold(true);
  return font;
}

namespace {

std::string note_of_missing(const std::function<bool(const QString& family)>& installed) {
  std::string missing;
  for (const char* face : {kGothic, kMincho}) {
    if (installed(QString::fromLatin1(face))) continue;
    missing += missing.empty() ? "" : " and ";
    missing += face;
  }
  if (missing.empty()) return {};
  return "pavu102: not installed: " + missing + ", the faces that stand in for MS Gothic and MS Mincho. " +
         "Japanese text may show as boxes and the report's columns will not line up; Debian's package " +
         kFontPackage + " provides them (apt install " + kFontPackage + ").\n";
}

}  // namespace

std::string missing_fonts_note(const QStringList& families) {
  return note_of_missing([&](const QString& face) { return families.contains(face, Qt::CaseInsensitive); });
}

std::string missing_fonts_note() {
  // Asked of the font database by the faces' own names: the list of families holds the names of the
  // user's language (IPAゴシック under a Japanese locale), which the database also answers to. The
  // database fills itself on its first use, and a name asked while it does so may be missed (Qt 6.4):
  // it is filled first.
  QFontDatabase::families();
  return note_of_missing([](const QString& face) { return QFontDatabase::hasFamily(face); });
}

}  // namespace pavu
