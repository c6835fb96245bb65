// pavu-import: meeting days made from race tables, written into a data folder.
#include <iostream>
#include <string_view>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "tools/import/import_command.h"

int main(int argc, char** argv) {
  pavu::start_interrupt_cleanup();
  std::vector<std::string_view> words(argv + 1, argv + argc);
  return pavu::import::run_import(words, std::cout, std::cerr);
}
