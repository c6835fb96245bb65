// The benches measure runs over the first days of what they generated: a folder of links to those days'
// files, so that nothing is copied.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data_file_names.h"

namespace pavu::bench {

// A folder `into` holding the first `days` meeting days of `data` (in the order of `codes`) as links to
// their race-card and horse-record files; returned as a data-folder text ending in "/".
inline std::string first_days(const std::filesystem::path& data, const std::vector<std::string>& codes,
                              std::size_t days, const std::filesystem::path& into) {
  std::filesystem::create_directories(into);
  for (std::size_t d = 0; d < days && d < codes.size(); ++d)
    for (const std::string& name : {race_card_file_name(codes[d]), horse_record_file_name(codes[d])})
      std::filesystem::create_symlink(data / name, into / name);
  return into.string() + "/";
}

}  // namespace pavu::bench
