# The predictor's windows over Qt 6 Widgets, and the program pavu102.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(pavu_windows
  application.cpp
  display_text.cpp
  fonts.cpp
  form.cpp
  form_tables.cpp
  held_keys.cpp
  messages.cpp
  shell.cpp
  window_run_environment.cpp
  window_style.cpp
  op.cpp
  ys.cpp
  kaisai.cpp
  yosou.cpp
  sho.cpp
  ka.cpp)
target_link_libraries(pavu_windows PUBLIC pavu_shell_core pavu_race pavu_common Qt6::Widgets)

# The program binds the windows to the whole prediction run of the scoring library.
add_executable(pavu102 main.cpp)
target_link_libraries(pavu102 PRIVATE pavu_windows pavu_scoring)
