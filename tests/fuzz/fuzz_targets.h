// The fuzz targets: each takes arbitrary bytes, feeds them to one reader of hostile data and reports a
// finding (finding.h) when the outcome breaks a rule. An expected refusal, such as FileError for a short
// file, is not a finding. The same functions serve libFuzzer and the tests that replay saved inputs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pavu::fuzz {

// First byte: which meeting day is selected (one of the ten racecourses, a day text naming no racecourse,
// or an empty one). The rest: the race-card file, then kHorseRecordSeparator and the horse-record file;
// without the separator the horse-record file is missing. A whole prediction run with a fixed seed
// follows, and its report and betting texts and files must keep every line's layout.
int fuzz_race_run(const std::uint8_t* data, std::size_t size);

// The configuration file's two fields read from arbitrary bytes.
int fuzz_config(const std::uint8_t* data, std::size_t size);

// Meeting codes, list texts and meeting-day texts with their split, the Shift-JIS cuts and conversions,
// and the lenient number reading.
int fuzz_meeting_text(const std::uint8_t* data, std::size_t size);

// The converter's unpacking and filing of the bytes as a race-data archive: nothing may appear outside
// its working directory, nothing half-written under a filed name, and an old filed pair stays unless a
// complete new one replaces it.
int fuzz_unpack(const std::uint8_t* data, std::size_t size);

inline constexpr std::string_view kHorseRecordSeparator = "\n#HORSE-RECORDS#\n";

struct Target {
  std::string_view name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

// The one list of the targets: the build (tests/fuzz/CMakeLists.txt) and the scripts (fuzz_targets in
// scripts/common.sh) read their names from these lines.
inline constexpr std::array<Target, 4> kTargets = {{
    {"fuzz_race_run", fuzz_race_run},
    {"fuzz_config", fuzz_config},
    {"fuzz_meeting_text", fuzz_meeting_text},
    {"fuzz_unpack", fuzz_unpack},
}};

}  // namespace pavu::fuzz
