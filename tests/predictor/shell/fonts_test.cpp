// The note on standard error when the IPA fonts are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "predictor/shell/fonts.h"

namespace pavu {
namespace {

TEST(FontNote, SaysWhichFacesAreMissingAndWhichPackageProvidesThem) {
  EXPECT_EQ(missing_fonts_note({"DejaVu Sans", "IPAGothic", "IPAMincho", "IPAPGothic"}), "");
  struct Case { QStringList families; std::string missing; };
  const Case cases[] = {
      {{"DejaVu Sans"}, "not installed: IPAGothic and IPAMincho,"},
      {{"IPAPGothic", "IPAMincho"}, "not installed: IPAGothic,"},  // the proportional face does not do
      {{"IPAGothic"}, "not installed: IPAMincho,"},
  };
  for (const Case& c : cases) {
    const std::string note = missing_fonts_note(c.families);
    EXPECT_TRUE(note.starts_with("pavu102: " + c.missing)) << note;
    EXPECT_NE(note.find("apt install fonts-ipafont"), std::string::npos) << note;
    EXPECT_TRUE(note.ends_with(".\n")) << note;
  }
}

// Run once as the system has its fonts, once more (see the test list) with a font configuration that
// holds none, where the note must appear, and under a Japanese locale, where the fonts' names are
// Japanese.
TEST(FontNote, FollowsTheFontsOfThisSystem) {
  const char* expected = std::getenv("PAVU_EXPECT_NO_IPA_FONTS");
  const std::string note = missing_fonts_note();
  if (expected) {
    EXPECT_TRUE(note.starts_with("pavu102: not installed: IPAGothic and IPAMincho,")) << note;
  } else {
    EXPECT_EQ(note, "");
  }
}

}  // namespace
}  // namespace pavu
