// pavu-sample: writes realistic meeting days for the predictor into a folder.
#include <exception>
#include <functional>
#include <optional>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/data_file_names.h"
#include "common/failure.h"
#include "common/interrupt_cleanup.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/standard_output.h"
#include "common/text_file.h"
#include "tools/sample/sample_arguments.h"
#include "tools/sample/sample_tables.h"

namespace {

// Standard output that could not take a day's line.
struct OutputFailure {};

}  // namespace

int main(int argc, char** argv) {
  using namespace pavu;
  using namespace pavu::sample;
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  ParsedSampleArguments parsed = parse_sample_arguments(arguments);
  if (!parsed.command) return cli::answer(kSampleProgram, parsed.reading, parsed.message, std::cout, std::cerr);
  try {
    // Ctrl-C or a closed pipe removes the partial files of the day being written.
    start_interrupt_cleanup();
    std::string folder = system_path_text(parsed.command->folder);
    std::optional<SampleTables> tables;
    if (parsed.command->tables_folder) tables.emplace(system_path_text(*parsed.command->tables_folder));
    // A line per day once its files are in place; standard output that cannot take it ends the run.
    write_meeting_days(parsed.command->options, folder, [&tables](const MeetingDayFiles& day) {
      if (tables) tables->add_day(day);
      const std::string& code = day.meeting_code;
      std::cout << sjis_to_utf8(meeting_day_text(code)) << "  " << race_card_file_name(code) << "  "
                << horse_record_file_name(code) << "\n";
      if (!standard_output_written(std::cout, std::cerr, "pavu-sample")) throw OutputFailure{};
    });
    if (tables) tables->commit();
  } catch (const std::exception& error) {
    std::cerr << "pavu-sample: " << failure_text(error) << "\n";
    return 1;
  } catch (const OutputFailure&) {
    return 1;  // said so already
  } catch (...) {
    std::cerr << "pavu-sample: " << kUnknownFailure << "\n";
    return 1;
  }
  return 0;
}
