# pavu_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [ENV <VAR=value...>] [LABELS <labels...>])
# Declares one GoogleTest program and registers its cases with ctest.
include(GoogleTest)
function(pavu_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    PAVU_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PAVU_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${T_ENV}" LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
