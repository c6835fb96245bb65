# cmake -DPROGRAM=<path> -DNAME=<name> -DVERSION=<version> [-DPASSES_ON=ON] -P program_answers.cmake
# The program answers --help and --version on standard output with exit status 0 and nothing on
# standard error, without a terminal or a display, and refuses an unknown option with status 2 (unless
# it passes its other words on to a library: the windows to Qt).
set(questions help version)
if(NOT PASSES_ON)
  list(APPEND questions bogus)
endif()
foreach(question IN LISTS questions)
  execute_process(COMMAND ${PROGRAM} --${question} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(question STREQUAL "bogus")
    if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^${NAME}: unknown option: --bogus\nTry '${NAME} --help'")
      message(FATAL_ERROR "${NAME} --bogus: status ${status}, out '${out}', err '${err}'")
    endif()
  elseif(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${NAME} --${question}: status ${status}, err '${err}'")
  elseif(question STREQUAL "help" AND NOT out MATCHES "^Usage: ${NAME}")
    message(FATAL_ERROR "${NAME} --help printed '${out}'")
  elseif(question STREQUAL "version" AND NOT out STREQUAL "${NAME} (pavu-kalvo) ${VERSION}\n")
    message(FATAL_ERROR "${NAME} --version printed '${out}'")
  endif()
endforeach()
