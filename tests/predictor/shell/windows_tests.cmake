# The predictor's windows under Qt's offscreen platform: no display is needed.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

pavu_add_test(NAME window_tests
  SOURCES
    qt_test_support.cpp
    fixture_day.cpp
    form_tables_test.cpp
    messages_test.cpp
    predictor_flow_test.cpp
    failing_writes_window_test.cpp
    window_life_cycle_test.cpp
  LIBS pavu_windows pavu_scoring Qt6::Test
  ENV QT_QPA_PLATFORM=offscreen)
