// What the screen shows of an archive's filing: each entry from row 6 on as it is read, then
// "　　　　　解凍中です　　　　" and, once filed, "     リネーム終了しました 　" in red at row 5,
// column 24. When the pair cannot be filed it shows why below the entries, in white, and rings the bell.
//
// The entry lines are drawn as the filing reports them, but at most every few hundredths of a second
// and once more when the archive has been read: an archive of many thousand entries costs a few
// screens, not one screen per entry.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "converter/archive_filing.h"
#include "converter/console.h"

namespace kalvo {

class FilingReport {
 public:
  FilingReport(Console& console, const UnpackLimits& limits) : console_(console), limits_(limits) {}

  // The progress the filing reports.
  void progress(FilingStage stage, const FilingResult& result);
  // The outcome, once the filing has ended.
  void outcome(const FilingResult& result);

 private:
  Console& console_;
  const UnpackLimits& limits_;
  std::optional<std::chrono::steady_clock::time_point> last_drawn_;
};

// Files the archive and shows it on the console.
FilingResult file_archive_shown(Console& console, const WorkFolder& work, std::string_view file_name,
                                const UnpackLimits& limits = {});

}  // namespace kalvo
