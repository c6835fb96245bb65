// Unpacking a chosen race-data archive and filing its two data files, JRA#DEN1.DAT (race cards) and
// JRA#UMAJ.DAT (horse records), as "R" + meeting code + ".JRA" and "H" + meeting code + ".JRA".
//
// The archive is unpacked like an archiver's extract-without-folders: every regular file into the
// working directory under the last part of its stored name, replacing a file of that name. Each entry
// is first written under a temporary name and checked against the length and CRC its header declares.
// The two data files (recognised whatever the letter case of their stored names) replace the filed
// pair of the meeting day only when both arrived complete; otherwise the old pair stays untouched and
// nothing half-written is left behind.
//
// An archive is outside input: an entry whose name climbs out of the working directory ("..", an
// absolute path), a link, a device or a name the converter keeps for itself is skipped and shown as
// skipped; nothing outside the working directory is created or changed, and a link standing in the
// working directory is replaced, never followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "converter/console.h"
#include "converter/lzh_reader.h"

namespace kalvo {

// What becomes of one entry.
enum class EntryOutcome {
  race_cards,       // the race-card data file, held back for filing
  horse_records,    // the horse-record data file, held back for filing
  unpacked,         // another regular file, now in the working directory
  skipped_link,
  skipped_folder,
  skipped_special,  // a device or another file that is not a regular file
  skipped_outside,  // its name climbs out of the working directory
  skipped_no_name,  // no usable last part (empty, "..", control bytes)
  skipped_reserved, // the name of a state file, an archive or a filed file of this meeting day
  too_large,        // declares more data than any race-data file holds
  damaged_length,   // decompressed to another length than declared
  damaged_crc,      // decompressed to the declared length with another CRC
  write_failed,     // the working directory would not take it
};

// Where an entry goes, decided from its header alone.
struct EntryPlan {
  EntryOutcome outcome;  // race_cards, horse_records, unpacked (meaning: to unpack) or a skip
  std::string base_name; // the last part of the stored name (Shift-JIS)
};
EntryPlan plan_entry(const ArchiveEntry& entry, std::string_view meeting_code);

enum class DataFileState {
  missing,      // the archive holds no such entry
  damaged,      // its data do not match the header, or it declares far too much
  not_written,  // the working directory would not take it (full, read-only)
  unpacked,
};

struct EntryReport {
  std::string shown_name;  // Shift-JIS
  std::uint64_t length = 0;
  EntryOutcome outcome = EntryOutcome::unpacked;
  std::string failure;     // for write_failed: the system's reason
};

struct FilingResult {
  std::string archive_name;  // the first 11 characters of the file name
  std::string meeting_code;  // its first 7
  std::string open_failure;  // set when the archive could not be opened
  std::vector<EntryReport> entries;
  DataFileState race_cards = DataFileState::missing;
  DataFileState horse_records = DataFileState::missing;
  std::string race_cards_failure, horse_records_failure;  // for not_written: the system's reason
  std::string rename_failure;  // set when a checked data file could not take its filed name
  bool race_cards_renamed = false;  // the race-card file took its filed name (even if the other failed)
  bool filed = false;          // both data files are in place under their filed names
};

// The largest entry unpacked; a race-data file is far smaller.
inline constexpr std::uint64_t kLargestEntry = 64ull << 20;

// Unpacks the archive `file_name` (as the directory gives it) of `work_dir` and files its data files, showing each entry from
// row 6 on, then "　　　　　解凍中です　　　　" and, once filed, "     リネーム終了しました 　" in red at
// row 5, column 24. When the pair cannot be filed it shows below the entries why, in white, and rings
// the bell; the caller then stops the program.
FilingResult file_archive(Console& console, const std::filesystem::path& work_dir, std::string_view file_name);

// Removes the temporary files that a converter killed while it unpacked left in work_dir (those of
// processes that no longer run); a file that cannot be removed stays, and is never unpacked over.
void remove_leftover_temporaries(const std::filesystem::path& work_dir);

}  // namespace kalvo
