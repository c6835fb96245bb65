// Replays every committed input of every fuzz target: the seed corpora and the inputs that once found a
// fault. A finding, an escaped exception or (under the sanitizers) a memory fault fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "finding.h"
#include "fuzz_targets.h"

namespace pavu::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_of(std::string_view target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    fs::path folder = fs::path(PAVU_FUZZ_INPUTS) / kind / target;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

namespace {

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, ReplayWithoutFinding) {
  const Target& target = GetParam();
  throw_findings(true);
  std::vector<fs::path> files = inputs_of(target.name);
  // A wrong folder must not pass as "no input failed".
  ASSERT_FALSE(files.empty()) << "no committed inputs for " << target.name;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      target.run(bytes.data(), bytes.size());
    } catch (const Finding& finding) {
      ADD_FAILURE() << file << ":\n" << finding.what();
    } catch (const std::exception& error) {
      ADD_FAILURE() << file << ": escaped exception: " << error.what();
    }
  }
  throw_findings(false);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pavu::fuzz
