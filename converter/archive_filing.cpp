#include "converter/archive_filing.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/archive_list.h"
#include "converter/entry_name.h"
#include "converter/unpack_folder.h"
#include "converter/work_folder.h"

namespace kalvo {

namespace {

// Names of the converter's own files all start so; an entry of such a name is never unpacked.
constexpr std::string_view kOwnPrefix = ".kalvo14-";

// Folds only A to Z, so the answer does not depend on the locale.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// A race-card or horse-record file of any meeting day, in any letter case. An archive entry under such a
// name would replace the filed data of a day it does not belong to.
bool is_filed_data_name(std::string_view base) {
  // The length has to be tested first, since substr(1, 7) throws on an empty name.
  if (base.size() != pavu::kDataFileNameLength || !pavu::is_accepted_meeting_code(base.substr(1, 7))) return false;
  const std::string code(base.substr(1, 7));
  return same_ignoring_case(base, pavu::race_card_file_name(code)) ||
         same_ignoring_case(base, pavu::horse_record_file_name(code));
}

// The archive pattern is tried on the file-system form of the name, so an entry cannot be unpacked
// as something that looks like a further archive to file.
bool is_reserved_name(std::string_view base) {
  return same_ignoring_case(base, "tmp") || same_ignoring_case(base, "ooo.tmp") || is_filed_data_name(base) ||
         base.substr(0, kOwnPrefix.size()) == kOwnPrefix || matches_archive_pattern(pavu::os_path(base).string());
}

// An entry other than the data files, unpacked and checked, that waits in the unpacking folder until the
// pair is filed.
struct Pending {
  std::size_t entry;  // its report in the result
  std::string file;   // its file in the unpacking folder; empty once a later entry of its name replaced it
  std::string name;   // the name it takes in the working directory
};

// After unpack_entry, `file` is non-empty only when the outcome is `unpacked` and a folder was
// given, so callers can take a non-empty name as a checked file.
struct Unpacked {
  EntryOutcome outcome = EntryOutcome::unpacked;
  std::string failure;
  std::string file;  // its name in the unpacking folder; empty when it was only checked
  std::uint64_t written = 0;
};

// Decompresses the current entry, into a new file of the unpacking folder when `folder` is set (else
// only to check it), and checks it against its header.
// A data file is written out to the disk at once, so that a disk that cannot take it refuses the
// archive; the other entries are written out all together before they are moved in.
Unpacked unpack_entry(LzhReader& reader, const ArchiveEntry& entry, UnpackFolder* folder, std::uint64_t largest,
                      bool write_out) {
  Unpacked result;
  if (!entry.known_method) {
    result.outcome = EntryOutcome::unknown_method;
    result.failure = entry.method;
    return result;
  }
  if (entry.length > largest) {
    result.outcome = EntryOutcome::too_large;
    result.failure = std::to_string(largest >> 20);
    return result;
  }
  int fd = -1;
  if (folder) {
    fd = folder->create_entry(result.file);
    if (fd < 0) {
      result.outcome = EntryOutcome::write_failed;
      result.failure = failure_text(errno);
      result.file.clear();
      return result;
    }
  }
  std::array<unsigned char, 65536> buffer;
  std::uint64_t length = 0;
  std::uint16_t crc = 0;
  int write_errno = 0;
  for (;;) {
    std::size_t n = reader.read(buffer.data(), buffer.size());
    if (n == 0) break;
    length += n;
    if (length > entry.length) break;
    crc = update_crc16(crc, buffer.data(), n);
    if (fd >= 0 && write_errno == 0 && !pavu::write_all(fd, std::string_view(reinterpret_cast<const char*>(buffer.data()), n))) write_errno = errno;
  }
  if (fd >= 0) {
    if (write_errno == 0 && write_out && ::fsync(fd) != 0) write_errno = errno;
    if (::close(fd) != 0 && write_errno == 0) write_errno = errno;
  }
  result.written = length;
  if (entry.mac_binary) {
    // The library stripped a MacBinary header (and perhaps a resource fork): the data come out shorter
    // than declared, and the declared CRC covers what was stripped too. The library checks the whole.
    if (length > entry.length || !reader.library_check_current()) result.outcome = EntryOutcome::damaged_crc;
  } else if (length != entry.length) {
    result.outcome = EntryOutcome::damaged_length;
  } else if (crc != entry.crc) {
    result.outcome = EntryOutcome::damaged_crc;
  }
  if (result.outcome == EntryOutcome::unpacked && write_errno != 0) {
    result.outcome = EntryOutcome::write_failed;
    result.failure = failure_text(write_errno);
  }
  if (result.outcome != EntryOutcome::unpacked && !result.file.empty()) {
    folder->remove_entry(result.file);
    result.file.clear();
  }
  return result;
}

// An end mark and the plain end of the file both count as a proper end of an archive.
ArchiveProblem problem_of(ArchiveLayout::End end) {
  switch (end) {
    case ArchiveLayout::End::cut_in_header:
      return ArchiveProblem::cut_in_header;
    case ArchiveLayout::End::cut_in_data:
      return ArchiveProblem::cut_in_data;
    case ArchiveLayout::End::no_header:
      return ArchiveProblem::no_header;
    case ArchiveLayout::End::end_mark:
    case ArchiveLayout::End::physical_end:
      break;
  }
  return ArchiveProblem::none;
}

// Compares the entries the library read with the archive's own headers.
void check_layout(FilingResult& result, const ArchiveLayout& layout, std::size_t entries_read) {
  if (result.problem != ArchiveProblem::none) return;
  result.problem_offset = layout.end_offset;
  // Something that only looks like a header after the first byte, where the library found none.
  if (entries_read == 0 && !layout.starts.empty() && layout.starts.front() > 0) {
    result.problem = ArchiveProblem::not_an_archive;
    result.problem_entry = 1;
    return;
  }
  if (entries_read < layout.headers) {
    // The library stopped at a header that stands complete in the file: it could not read it.
    result.problem = ArchiveProblem::damaged_header;
    result.problem_entry = entries_read + 1;
    result.problem_offset = layout.starts[entries_read];
    return;
  }
  result.problem = problem_of(layout.end);
  result.problem_entry = layout.headers + 1;
  if (result.problem == ArchiveProblem::no_header && layout.headers == 0) {
    result.problem = ArchiveProblem::not_an_archive;
    result.problem_entry = layout.file_size == 0 ? 0 : 1;
  }
  if (result.problem == ArchiveProblem::none && entries_read > layout.headers) {
    result.problem = ArchiveProblem::damaged_header;
    result.problem_entry = layout.headers + 1;
  }
}

}  // namespace

bool is_data_file(EntryOutcome outcome) {
  return outcome == EntryOutcome::race_cards || outcome == EntryOutcome::horse_records;
}

// True for every outcome that leaves no file, damage and discarding included. For a planned
// outcome it means that the entry is not wanted; for a reported one it picks the colour.
bool is_skip(EntryOutcome outcome) { return !is_data_file(outcome) && outcome != EntryOutcome::unpacked; }

// Whether an entry with this outcome spoils the whole archive.
bool is_damage(EntryOutcome outcome) {
  // beyond_limit is absent because it is set together with ArchiveProblem::too_large, which
  // refuses the archive by itself.
  return outcome == EntryOutcome::too_large || outcome == EntryOutcome::unknown_method ||
         outcome == EntryOutcome::damaged_length || outcome == EntryOutcome::damaged_crc ||
         outcome == EntryOutcome::write_failed;
}

EntryPlan plan_entry(const ArchiveEntry& entry) {
  const StoredName& name = entry.name;
  std::string base = name.parts.empty() ? std::string() : name.parts.back();
  switch (entry.kind) {
    case EntryKind::link:
      return {EntryOutcome::skipped_link, base, {}};
    case EntryKind::folder:
      return {EntryOutcome::skipped_folder, base, {}};
    case EntryKind::special:
      return {EntryOutcome::skipped_special, base, {}};
    case EntryKind::regular:
      break;
  }
  bool climbs = false;
  for (const std::string& part : name.parts) climbs = climbs || part == "..";
  if (climbs) return {EntryOutcome::skipped_outside, base, {}};
  // The data files are known by their last part alone, also under a DOS path from the root or a drive
  // (\DATA\JRA#DEN1.DAT, C:\DATA\JRA#UMAJ.DAT): only the filed names are ever written for them. An
  // entry that climbs out with ".." was made to and is not taken.
  if (name.reading != NameReading::unusable) {
    if (same_ignoring_case(name.system_last, kRaceCardFile)) return {EntryOutcome::race_cards, base, {}};
    if (same_ignoring_case(name.system_last, kHorseRecordFile)) return {EntryOutcome::horse_records, base, {}};
  }
  if (name.absolute) return {EntryOutcome::skipped_outside, base, {}};
  if (name.reading == NameReading::unusable || !is_usable_file_name(name.system_last))
    return {EntryOutcome::skipped_no_name, base, {}};
  if (is_reserved_name(base) || is_reserved_name(pavu::utf8_to_sjis(name.system_last)))
    return {EntryOutcome::skipped_reserved, base, {}};
  return {EntryOutcome::unpacked, base, name.system_last};
}

namespace {

// What the unpacking folder holds once the archive has been read: the checked data files and the other
// entries waiting to be moved in.
struct UnpackedArchive {
  std::string cards, horses;
  std::vector<Pending> pending;
  std::unordered_map<std::string, std::size_t> pending_by_name;  // the entry that holds each name
};

// Whether there is room for an entry before it is unpacked; when there is not, the entry and (for a
// data file) its state say so, and the rest of the archive is not read.
bool room_for(const WorkFolder& work, const ArchiveEntry& entry, EntryOutcome planned, EntryReport& report,
              FilingResult& result) {
  const std::optional<std::uint64_t> free = work.free_bytes();
  if (!free || *free >= entry.length) return true;
  report.outcome = EntryOutcome::write_failed;
  report.failure = failure_text(ENOSPC);
  result.stopped_for_room = true;
  if (planned == EntryOutcome::race_cards) {
    result.race_cards = DataFileState::not_written;
    result.race_cards_failure = report.failure;
  } else if (planned == EntryOutcome::horse_records) {
    result.horse_records = DataFileState::not_written;
    result.horse_records_failure = report.failure;
  }
  return false;
}

// Reads every entry into the folder (what is to be kept) or only checks it, reporting each.
void unpack_archive(LzhReader& reader, UnpackFolder& folder, const WorkFolder& work, const UnpackLimits& limits,
                    FilingResult& result, UnpackedArchive& held,
                    const std::function<void(FilingStage)>& report_progress) {
  std::uint64_t total = 0;
  std::size_t read = 0;
  bool stopped = false;
  while (std::optional<ArchiveEntry> entry = reader.next()) {
    ++read;
    EntryPlan plan = plan_entry(*entry);
    if (plan.outcome == EntryOutcome::unpacked && work.kind_of_system_name(plan.system_name) != WorkFolder::Kind::absent)
      plan.outcome = EntryOutcome::skipped_existing;
    EntryReport report{entry->shown_name(), plan.outcome, entry->length, 0, plan.outcome, {}};
    const bool has_data = entry->kind == EntryKind::regular || entry->kind == EntryKind::special;
    if (has_data) {
      const bool keep = !is_skip(plan.outcome);
      if (keep && entry->known_method && entry->length <= limits.entry) {
        if (total + entry->length > limits.archive) {
          result.problem = ArchiveProblem::too_large;
          result.problem_entry = read;
          report.outcome = EntryOutcome::beyond_limit;
          stopped = true;
        } else {
          stopped = !room_for(work, *entry, plan.outcome, report, result);
        }
      }
      if (!stopped) {
        Unpacked unpacked =
            unpack_entry(reader, *entry, keep ? &folder : nullptr, limits.entry, is_data_file(plan.outcome));
        total += keep ? unpacked.written : 0;
        report.unpacked = unpacked.written;
        if (unpacked.outcome != EntryOutcome::unpacked) {
          report.outcome = unpacked.outcome;
          report.failure = unpacked.failure;
        }
        // A later copy of a data file replaces an earlier one, as unpacking over it would.
        DataFileState state = unpacked.outcome == EntryOutcome::unpacked       ? DataFileState::unpacked
                              : unpacked.outcome == EntryOutcome::write_failed ? DataFileState::not_written
                                                                               : DataFileState::damaged;
        if (state == DataFileState::unpacked && unpacked.written == 0) state = DataFileState::empty;
        if (plan.outcome == EntryOutcome::race_cards) {
          if (!held.cards.empty()) folder.remove_entry(held.cards);
          held.cards = unpacked.file;
          result.race_cards = state;
          result.race_cards_failure = unpacked.failure;
        } else if (plan.outcome == EntryOutcome::horse_records) {
          if (!held.horses.empty()) folder.remove_entry(held.horses);
          held.horses = unpacked.file;
          result.horse_records = state;
          result.horse_records_failure = unpacked.failure;
        } else if (plan.outcome == EntryOutcome::unpacked && !unpacked.file.empty()) {
          // A later entry of the same name replaces an earlier one of this archive.
          auto [at, added] = held.pending_by_name.try_emplace(plan.system_name, held.pending.size());
          if (!added) {
            folder.remove_entry(held.pending[at->second].file);
            held.pending[at->second].file.clear();
            at->second = held.pending.size();
          }
          held.pending.push_back({result.entries.size(), unpacked.file, plan.system_name});
        }
      }
    }
    result.entries.push_back(std::move(report));
    report_progress(FilingStage::entry_read);
    if (stopped) return;
  }
  check_layout(result, reader.layout(), read);
}

// Files the pair and moves the other entries in, saying what failed.
void file_unpacked(UnpackFolder& folder, const UnpackedArchive& held, FilingResult& result) {
  const std::string cards_name = pavu::race_card_file_name(result.meeting_code);
  const std::string horses_name = pavu::horse_record_file_name(result.meeting_code);
  std::vector<UnpackFolder::Move> others;
  std::vector<std::size_t> other_entries;
  for (const Pending& waiting : held.pending) {
    if (waiting.file.empty()) continue;
    others.push_back({waiting.file, waiting.name});
    other_entries.push_back(waiting.entry);
  }
  if (const int error = folder.write_out_entries(); error != 0) {
    result.rename_failure = pavu::sjis("展開したファイルを書き出せません（") + failure_text(error) + pavu::sjis("）。");
    return;
  }
  const UnpackFolder::PairOutcome outcome =
      folder.file_pair({held.cards, system_name(cards_name)}, {held.horses, system_name(horses_name)}, others);
  result.race_cards_renamed = outcome.race_cards_replaced;
  if (outcome.error == 0) {
    result.filed = true;
  } else if (outcome.failed.empty()) {
    result.rename_failure =
        pavu::sjis("作業用フォルダの記録を書き出せません（") + failure_text(outcome.error) + pavu::sjis("）。");
  } else if (outcome.failed == ".") {
    result.pair_replaced = true;
    result.rename_failure = pavu::sjis("作業フォルダを書き出せません（") + failure_text(outcome.error) + pavu::sjis("）。");
  } else {
    const std::string& failed = outcome.failed == system_name(cards_name) ? cards_name : horses_name;
    result.rename_failure = failed + pavu::sjis(" にできません（") + failure_text(outcome.error) + pavu::sjis("）。");
  }
  for (std::size_t i = 0; i < outcome.others.size(); ++i) {
    EntryReport& report = result.entries[other_entries[i]];
    if (outcome.others[i] == EEXIST) {
      report.outcome = EntryOutcome::skipped_existing;
    } else if (outcome.others[i] != 0) {
      report.outcome = EntryOutcome::write_failed;
      report.failure = failure_text(outcome.others[i]);
    }
  }
}

}  // namespace

FilingResult file_archive(const WorkFolder& work, std::string_view file_name, const FilingProgress& progress,
                          const UnpackLimits& limits) {
  FilingResult result;
  // The name as text, for the screen and the meeting code; the archive itself is opened under the
  // system's name as the directory gave it.
  const std::string sjis_name = pavu::utf8_to_sjis(file_name);
  result.archive_name = sjis_name.substr(0, 11);
  result.meeting_code = sjis_name.substr(0, 7);
  const std::function<void(FilingStage)> report_progress = [&](FilingStage stage) {
    if (progress) progress(stage, result);
  };

  std::optional<UnpackFolder> folder;
  std::optional<LzhReader> opened;
  try {
    opened.emplace(work, std::string(file_name));
    try {
      folder.emplace(work);
    } catch (const pavu::FileError& error) {
      result.unpack_failure = error.failure();
    }
  } catch (const pavu::FileError& error) {
    result.open_failure = error.failure();
  }
  UnpackedArchive held;
  if (opened && folder) unpack_archive(*opened, *folder, work, limits, result, held, report_progress);
  report_progress(FilingStage::archive_read);

  bool sound = folder && result.problem == ArchiveProblem::none;
  for (const EntryReport& report : result.entries)
    if (is_damage(report.outcome)) sound = false;
  if (sound && result.race_cards == DataFileState::unpacked && result.horse_records == DataFileState::unpacked)
    file_unpacked(*folder, held, result);
  // A refused archive leaves nothing of itself: what was read soundly is thrown away.
  if (!result.filed && !result.pair_replaced) {
    for (EntryReport& report : result.entries)
      if (report.outcome == EntryOutcome::unpacked || is_data_file(report.outcome))
        report.outcome = EntryOutcome::discarded;
  }
  return result;
}

}  // namespace kalvo
