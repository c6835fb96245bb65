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
  ENV QT_QPA_PLATFORM=offscreen)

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
