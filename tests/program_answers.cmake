# cmake -DPROGRAM=<path> -DNAME=<name> -DVERSION=<version> [-DPASSES_ON=ON] [-DWINDOWS=ON] -P program_answers.cmake
# The program answers --help and --version on standard output with exit status 0 and nothing on
# standard error, without a terminal or a display, and refuses an unknown option with status 2 (unless
# it passes its other words on to a library: the launcher to the windows). The windows (WINDOWS) refuse
# what neither they nor Qt know once Qt has a platform, and without a display say so in one line with
# status 1.
set(questions help version)
if(NOT PASSES_ON)
  list(APPEND questions bogus)
endif()
foreach(question IN LISTS questions)
  set(words --${question})
  if(WINDOWS AND question STREQUAL "bogus")
    set(words -platform offscreen --bogus)
  endif()
  execute_process(COMMAND ${PROGRAM} ${words} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(question STREQUAL "bogus")
    if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "${NAME}: unknown option: --bogus\nTry '${NAME} --help'")
      message(FATAL_ERROR "${NAME} ${words}: status ${status}, out '${out}', err '${err}'")
    endif()
  elseif(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${NAME} --${question}: status ${status}, err '${err}'")
  elseif(question STREQUAL "help" AND NOT out MATCHES "^Usage: ${NAME}")
    message(FATAL_ERROR "${NAME} --help printed '${out}'")
  elseif(question STREQUAL "version" AND NOT out MATCHES
         "^${NAME} \\(pavu-kalvo\\) ${VERSION}\nCopyright \\(C\\) [0-9-]+ the PAVU-KALVO developers\nLicense MIT: [^\n]+\n.*\nWritten by the PAVU-KALVO developers.\n$")
    message(FATAL_ERROR "${NAME} --version printed '${out}'")
  endif()
endforeach()

if(WINDOWS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM DISPLAY= WAYLAND_DISPLAY= ${PROGRAM}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "^${NAME}: [^\n]*DISPLAY[^\n]*WAYLAND_DISPLAY[^\n]*\n$")
    message(FATAL_ERROR "${NAME} without a display: status ${status}, out '${out}', err '${err}'")
  endif()
endif()
