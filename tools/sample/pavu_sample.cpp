// pavu-sample: writes realistic meeting days for the predictor into a folder.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/data_file_names.h"
#include "common/failure.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "tools/sample/sample_arguments.h"

// Reads the arguments, has the meeting days written into the chosen folder and prints one line per
// day with its two file names. When parsing yields no command, its answer becomes the exit status
// and nothing is written. The list is printed only after write_meeting_days has returned; an
// exception ends the run with status 1.
int main(int argc, char** argv) {
  using namespace pavu;
  using namespace pavu::sample;
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  ParsedSampleArguments parsed = parse_sample_arguments(arguments);
  if (!parsed.command) return cli::answer(kSampleProgram, parsed.reading, parsed.message, std::cout, std::cerr);
  try {
    std::string folder = system_path_text(parsed.command->folder);
    for (const std::string& code : write_meeting_days(parsed.command->options, folder))
      std::cout << sjis_to_utf8(meeting_day_text(code)) << "  " << race_card_file_name(code) << "  "
                << horse_record_file_name(code) << "\n";
  } catch (const std::exception& error) {
    std::cerr << "pavu-sample: " << failure_text(error) << "\n";
    return 1;
  }
  return 0;
}
