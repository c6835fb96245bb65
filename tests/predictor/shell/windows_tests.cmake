# The predictor's windows under Qt's offscreen platform: no display is needed.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

pavu_add_test(NAME window_tests
  SOURCES
    qt_test_environment.cpp
    qt_test_support.cpp
    fixture_day.cpp
    form_tables_test.cpp
    messages_test.cpp
    fonts_test.cpp
    predictor_flow_test.cpp
    failing_writes_window_test.cpp
    window_life_cycle_test.cpp
  LIBS pavu_windows pavu_scoring Qt6::Test
  ENV QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE=)

# The windows under a Japanese locale: Qt's own texts and the C library's reasons in Japanese, and the
# fonts found by their Japanese names (on their own, as the first use of the font database). The locale
# is built into the build tree, so that the tests need none installed on the system.
add_test(NAME JapaneseLocale.Build
  COMMAND sh -c "mkdir -p locale && localedef -i ja_JP -f UTF-8 locale/ja_JP.UTF-8"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(JapaneseLocale.Build PROPERTIES FIXTURES_SETUP japanese_locale)
set(pavu_japanese_environment
  "QT_QPA_PLATFORM=offscreen;LANG=ja_JP.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=;LOCPATH=${CMAKE_BINARY_DIR}/locale;PAVU_EXPECT_JAPANESE=1")
foreach(case "TextsAndReasons|QtTexts.*:PredictorFlow.ABadConfigurationFileShowsItsFailureAndEnds"
             "Fonts|FontNote.FollowsTheFontsOfThisSystem")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 filter)
  add_test(NAME JapaneseLocale.${name}InJapanese COMMAND window_tests --gtest_filter=${filter}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(JapaneseLocale.${name}InJapanese PROPERTIES
    FIXTURES_REQUIRED japanese_locale ENVIRONMENT "${pavu_japanese_environment}")
endforeach()

# The windows on a screen too small for them: Qt's scale factors make the offscreen platform's
# 800 x 600 screen 533 x 400 and 400 x 300 logical pixels.
foreach(scale 1.5 2)
  add_test(NAME ScaledScreen.WindowsStayOnTheScreenAtScale${scale}
    COMMAND window_tests --gtest_filter=ScaledScreen.*
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(ScaledScreen.WindowsStayOnTheScreenAtScale${scale} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale}")
endforeach()

# A system without the IPA fonts: a font configuration with no font folder.
add_test(NAME FontNote.WithoutTheIpaFonts
  COMMAND window_tests --gtest_filter=FontNote.FollowsTheFontsOfThisSystem
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(FontNote.WithoutTheIpaFonts PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${CMAKE_CURRENT_SOURCE_DIR}/no-fonts.conf;PAVU_EXPECT_NO_IPA_FONTS=1")

# Enter held from OP, then a double-click: KAISAI comes and stays, on a real X server with and
# without a window manager, ten times each (skipped where Xvfb, xdotool or twm is missing; label x11,
# some 15 s each).
foreach(wm none twm)
  add_test(NAME HeldKeyUnderX.KaisaiStaysWithWindowManager_${wm}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/held_key_under_x.sh $<TARGET_FILE:pavu102> $<TARGET_FILE:pavu-sample> ${wm} 10)
  set_tests_properties(HeldKeyUnderX.KaisaiStaysWithWindowManager_${wm} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS x11)
endforeach()
