// Unpacking a chosen race-data archive and filing its two data files, JRA#DEN1.DAT (race cards) and
// JRA#UMAJ.DAT (horse records), as "R" + meeting code + ".JRA" and "H" + meeting code + ".JRA".
//
// The archive is unpacked like an archiver's extract-without-folders, but all of it first goes into
// the converter's own unpacking folder, each entry checked against the length and CRC its header
// declares, and the archive's headers walked to its end mark (or its last byte). Only an archive that
// is sound from its first byte to its end, and holds both data files, reaches the working directory:
// the two data files (recognised whatever the letter case of their stored names) replace the filed
// pair of the meeting day, and every other entry is moved in under its own name where no file of that
// name stands. A refused archive leaves the old pair as it was and nothing of itself behind.
//
// An archive is outside input: an entry whose name climbs out of the working directory, has a folder
// part that is not plain, is no printable text, names a link, a device or a name the converter keeps
// for itself is skipped and shown as skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/lzh_reader.h"

namespace kalvo {

class WorkFolder;

// What becomes of one entry.
enum class EntryOutcome {
  race_cards,       // the race-card data file, filed
  horse_records,    // the horse-record data file, filed
  unpacked,         // another regular file, now in the working directory
  skipped_link,
  skipped_folder,
  skipped_special,  // a device or another file that is not a regular file
  skipped_outside,  // its name climbs out of the working directory
  skipped_no_name,  // no usable name: empty, no valid text, control or bidirectional characters
  skipped_reserved, // the name of a state file, an archive or a filed file of any meeting day
  skipped_existing, // a file of that name stands in the working directory and is not written over
  too_large,        // declares more data than the limit for one entry (failure: the limit in MiB)
  unknown_method,   // compressed by a method the converter cannot decompress
  damaged_length,   // decompressed to another length than declared
  damaged_crc,      // decompressed to the declared length with another CRC
  write_failed,     // the working directory would not take it
  discarded,        // read and checked, then thrown away because the archive is not filed
  beyond_limit,     // not unpacked: it would take the archive past the unpack limit
};

inline constexpr std::string_view kRaceCardFile = "JRA#DEN1.DAT";
inline constexpr std::string_view kHorseRecordFile = "JRA#UMAJ.DAT";

bool is_data_file(EntryOutcome outcome);
// Left out of the working directory, while the rest of the archive may still be filed.
bool is_skip(EntryOutcome outcome);
// Spoils the whole archive: nothing of it is filed.
bool is_damage(EntryOutcome outcome);

// Where an entry goes, decided from its header alone.
struct EntryPlan {
  EntryOutcome outcome;  // race_cards, horse_records, unpacked (meaning: to unpack) or a skip
  std::string base_name; // the last part of the stored name (Shift-JIS, for the screen)
  std::string system_name;  // the name it is given in the working directory
};
EntryPlan plan_entry(const ArchiveEntry& entry);

enum class DataFileState {
  missing,      // the archive holds no such entry (in the part that could be read)
  damaged,      // its data do not match the header, or cannot be decompressed
  not_written,  // the working directory would not take it (full, read-only)
  empty,        // read and checked, but holds nothing: an empty file would replace a day's data
  unpacked,     // read and checked
};

// What is wrong with the archive as a whole.
enum class ArchiveProblem {
  none,
  not_an_archive,  // no LZH header at its start (an empty file, a web page)
  cut_in_header,   // the file ends inside a header
  cut_in_data,     // the file ends inside an entry's data
  damaged_header,  // a header the library cannot read
  no_header,       // bytes that are no header where the next one must stand
  too_large,       // it would unpack to more than any day's archive holds
};

struct EntryReport {
  std::string shown_name;  // Shift-JIS
  EntryOutcome planned = EntryOutcome::unpacked;  // what its header made it: a data file, another file or a skip
  std::uint64_t length = 0;    // as the header declares it
  std::uint64_t unpacked = 0;  // what it unpacked to (shorter than declared for a stripped MacBinary header)
  EntryOutcome outcome = EntryOutcome::unpacked;
  std::string failure;     // for write_failed: the system's reason; for unknown_method: the method
};

struct FilingResult {
  std::string archive_name;  // the first 11 characters of the file name
  std::string meeting_code;  // its first 7
  std::string open_failure;  // set when the archive could not be opened
  std::string unpack_failure;  // set when the unpacking folder could not be made
  ArchiveProblem problem = ArchiveProblem::none;
  std::size_t problem_entry = 0;    // the entry (from 1) where the problem stands
  std::uint64_t problem_offset = 0; // and the byte (from 0)
  std::vector<EntryReport> entries;
  DataFileState race_cards = DataFileState::missing;
  DataFileState horse_records = DataFileState::missing;
  std::string race_cards_failure, horse_records_failure;  // for not_written: the system's reason
  std::string rename_failure;  // set when a checked data file could not take its filed name
  bool race_cards_renamed = false;  // the race-card file took its filed name (even if the other failed)
  // Both took their names, but the working directory could not be written out to the disk afterwards.
  bool pair_replaced = false;
  bool filed = false;          // both data files are in place under their filed names
  bool stopped_for_room = false;  // the disk was full: the rest of the archive was not read
};

// How much is unpacked at most.
struct UnpackLimits {
  std::uint64_t entry = 64ull << 20;     // one entry; a race-data file is far smaller
  std::uint64_t archive = 256ull << 20;  // all entries of one archive; a meeting day's is a few megabytes
};

// Where the filing stands when it reports: after each entry read (the last one in `entries`), and once
// all of the archive has been read and checked, before the pair is filed.
enum class FilingStage { entry_read, archive_read };
using FilingProgress = std::function<void(FilingStage, const FilingResult&)>;

// Unpacks the archive `file_name` (as the directory gives it) of the working directory and files its
// data files, reporting its progress to `progress` (when set). The result says what became of every
// entry and, when the pair was not filed, why; nothing of a refused archive stays behind.
FilingResult file_archive(const WorkFolder& work, std::string_view file_name, const FilingProgress& progress = {},
                          const UnpackLimits& limits = {});

}  // namespace kalvo
