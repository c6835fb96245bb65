// Replays every committed input of every fuzz target: the seed corpora and the inputs that once found a
// fault. A finding, an escaped exception or (under the sanitizers) a memory fault fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <vector>

#include "finding.h"
#include "fuzz_targets.h"
#include "tests/support/temp_folder.h"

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

// "TARGET/FILE" of every input whose fault is reported but not yet mended, with what goes wrong.
std::map<std::string, std::string> open_findings() {
  std::map<std::string, std::string> open;
  std::ifstream in(fs::path(PAVU_FUZZ_INPUTS) / "regressions" / "open_findings.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t gap = line.find_first_of(" \t");
    open[line.substr(0, gap)] = gap == std::string::npos ? std::string() : line.substr(line.find_first_not_of(" \t", gap));
  }
  return open;
}

// What replaying one input gives: empty when the target finds nothing.
std::string replay(const Target& target, const fs::path& file) {
  const std::string content = test::read_file(file);
  std::vector<std::uint8_t> bytes(content.begin(), content.end());
  try {
    target.run(bytes.data(), bytes.size());
  } catch (const Finding& finding) {
    return finding.what();
  } catch (const std::exception& error) {
    return std::string("escaped exception: ") + error.what();
  }
  return {};
}

}  // namespace

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

namespace {

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, ReplayWithoutFinding) {
  const Target& target = GetParam();
  throw_findings(true);
  const std::map<std::string, std::string> open = open_findings();
  std::vector<fs::path> files = inputs_of(target.name);
  // A wrong folder must not pass as "no input failed".
  ASSERT_FALSE(files.empty()) << "no committed inputs for " << target.name;
  for (const fs::path& file : files) {
    std::string finding = replay(target, file);
    auto known = open.find(std::string(target.name) + "/" + file.filename().string());
    if (known == open.end()) {
      EXPECT_EQ(finding, "") << file;
    } else if (finding.empty()) {
      ADD_FAILURE() << file << " no longer finds its fault (" << known->second
                    << "): the fault is mended, take it off regressions/open_findings.txt";
    } else {
      std::cout << "open finding, reported: " << file.filename().string() << ": " << finding << "\n";
    }
  }
  throw_findings(false);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pavu::fuzz
