/*
 * Turns the command words into a RunArguments with exactly one mode, or into a reading and message
 * for the caller to answer with. The option table writes straight into the result while the line
 * is read; only then are combinations of options checked, so the order of words does not matter to
 * these checks. A day given as text or as code ends up as the same Shift-JIS meeting-day text.
 */
#include "tools/run/run_arguments.h"

#include <algorithm>

#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"

namespace pavu::run {

const cli::Program kRunProgram = {
    .name = "pavu-run",
    .synopsis = "pavu-run [OPTION]... MEETING-DAY\n"
                "pavu-run [OPTION]... --all\n"
                "pavu-run [--data DIR] [--sjis] --list",
    .description =
        "Predicts a meeting day as the predictor does: writes the report file (S<code>.SHO) and the betting\n"
        "file (K<code>.003) into the output folder and prints the report text and the betting text.\n",
    .operands = "  MEETING-DAY  a meeting-day text such as 東京96年12月15日 or a meeting code such as 9612155\n",
    .epilogue = "Without --data or --out the folder comes from PAVU.CFG in the current directory.\n"
                "Exit status: 0 when every day asked for was predicted, 1 when a file was missing, short or\n"
                "not writable, 2 when the command line is wrong.\n",
};

std::optional<std::string> meeting_day_of_argument(std::string_view word) {
  // The codes the list of filed days shows, in either form.
  if (is_filed_day_code(word)) return meeting_day_text(word);
  // A text is taken when it is exactly the meeting-day text of the code it names.
  std::string text = utf8_to_sjis(word);
  // The check goes there and back: 東京96年12月15日 gives 9612155, and that code must give the same
  // text again. A differently written text that still yields a filed-day code is refused.
  std::string code = meeting_code_of_day_text(text);
  if (!is_filed_day_code(code) || meeting_day_text(code) != text) return std::nullopt;
  return text;
}

ParsedRunArguments parse_run_arguments(const std::vector<std::string_view>& arguments) {
  RunArguments parsed;
  bool all = false, list = false;
  // The setter keeps a reference to the field of parsed it was made for, so that field must
  // outlive the reading of the command line.
  auto folder = [](std::optional<std::string>& into) {
    return [&into](std::string_view value) {
      into = folder_prefix(value);
      return std::string();
    };
  };
  const cli::Option options[] = {
      {"all", {}, "predict every meeting day filed in the data folder, in date order, each under a\n"
       "heading line", cli::flag(all)},
      {"list", {}, "print the meeting days filed in the data folder, in date order", cli::flag(list)},
      {"data", "DIR", "folder of the race-card and horse-record files", folder(parsed.data_folder)},
      {"out", "DIR", "folder for the report and betting files", folder(parsed.output_folder)},
      {"seed", "N",
       "seed of the place-rate simulation, so that a run repeats exactly; each day draws from\n"
       "a stream of its own, made of N and its meeting code (default: the clock)",
       cli::whole_number<std::uint32_t>(parsed.seed)},
      {"sjis", {}, "print Shift-JIS as the files hold it instead of UTF-8", cli::flag(parsed.sjis_output)},
      {"csv", "FILE",
       "also write one row per runner of every predicted race (ratings, overall score, rank,\n"
       "marks, place rates) to FILE, CSV in UTF-8",
       cli::text(parsed.csv_file)},
      {"json", "FILE", "the same rows as JSON, day by day and race by race", cli::text(parsed.json_file)},
      {"model", "MODEL",
       "add the chances of the chance model in MODEL (written by pavu-backtest --fit) to the\n"
       "rows: model_win and model_top_three",
       cli::text(parsed.model_file)},
  };
  cli::CommandLine line = cli::read_command_line(kRunProgram, options, arguments);
  // A failure leaves the arguments empty, which is what main tests before it runs anything.
  auto fail = [](std::string message) { return ParsedRunArguments{std::nullopt, cli::Reading::error, std::move(message)}; };
  // Whatever the reading is, if not a run, it goes back with its message before the checks below
  // can replace it.
  if (line.reading != cli::Reading::run) return {std::nullopt, line.reading, line.message};

  if (parsed.model_file && !parsed.csv_file && !parsed.json_file)
    return fail("--model goes with --csv or --json: the chances go into the rows");
  // This comes before the modes are counted, because two days count as one day_given and would
  // pass there.
  if (line.operands.size() > 1) return fail("more than one meeting day: " + line.operands[0] + ", " + line.operands[1]);
  bool day_given = !line.operands.empty();
  // Exactly one mode may be asked for: --all with a day counts 2 and fails, and an empty command
  // line counts 0 and gets its own message.
  if (int modes = (all ? 1 : 0) + (list ? 1 : 0) + (day_given ? 1 : 0); modes != 1)
    return fail(modes == 0 ? "no meeting day given" : "give one of MEETING-DAY, --all and --list");
  if (list) {
    // --data and --sjis are left out of this test, since a list also reads the data folder and
    // prints text.
    if (parsed.output_folder || parsed.seed || parsed.csv_file || parsed.json_file || parsed.model_file)
      return fail("--list takes no --out, --seed, --csv, --json or --model");
    parsed.mode = RunMode::list;
  } else if (all) {
    parsed.mode = RunMode::all_days;
  } else {
    // The operand exists: one mode was counted, and it is neither --all nor --list.
    const std::string& word = line.operands[0];
    std::optional<std::string> day = meeting_day_of_argument(word);
    if (!day)
      return fail("not a meeting day: " + word +
                  " (give a meeting-day text such as 東京96年12月15日 or a meeting code such as 9612155)");
    parsed.mode = RunMode::one_day;
    parsed.meeting_day = *day;
  }
  return {parsed, cli::Reading::run, {}};
}

}  // namespace pavu::run
