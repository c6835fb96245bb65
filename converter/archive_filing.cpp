#include "converter/archive_filing.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/archive_list.h"

namespace kalvo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRaceCardFile = "JRA#DEN1.DAT";
constexpr std::string_view kHorseRecordFile = "JRA#UMAJ.DAT";
// Temporary names of entries being unpacked; an entry of that name is never unpacked over one.
constexpr std::string_view kTemporaryPrefix = ".kalvo14-";

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool has_control_byte(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

std::string race_card_name(std::string_view code) { return "R" + std::string(code) + ".JRA"; }
std::string horse_record_name(std::string_view code) { return "H" + std::string(code) + ".JRA"; }

// A race-card or horse-record file of any meeting day: "R" or "H", a meeting code, ".JRA". An archive
// entry under such a name would replace the filed data of a day it does not belong to.
bool is_filed_data_name(std::string_view base) {
  return base.size() == 12 && (base[0] == 'R' || base[0] == 'r' || base[0] == 'H' || base[0] == 'h') &&
         pavu::is_accepted_meeting_code(base.substr(1, 7)) && same_ignoring_case(base.substr(8), ".JRA");
}

bool is_reserved_name(std::string_view base, std::string_view code) {
  return same_ignoring_case(base, "tmp") || same_ignoring_case(base, "ooo.tmp") ||
         same_ignoring_case(base, race_card_name(code)) || same_ignoring_case(base, horse_record_name(code)) ||
         is_filed_data_name(base) ||
         base.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix ||
         matches_archive_pattern(pavu::os_path(base).string());
}

// A file being unpacked under a temporary name in the working directory; removed unless kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
  TemporaryFile(TemporaryFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryFile& operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
      remove();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  ~TemporaryFile() { remove(); }

  const fs::path& path() const { return path_; }
  // Gives the file its final name, replacing whatever stands there (a link is replaced, not
  // followed). Empty on success, else the system's reason.
  std::string move_to(const fs::path& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) return std::strerror(errno);
    path_.clear();
    return {};
  }

 private:
  void remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }
  fs::path path_;
};

struct Unpacked {
  EntryOutcome outcome = EntryOutcome::unpacked;
  TemporaryFile file;
  std::string failure;
};

// The process number in a temporary name ".kalvo14-<process>-<count>", or 0 when the name is not one.
long temporary_owner(std::string_view name) {
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
  name.remove_prefix(kTemporaryPrefix.size());
  const std::size_t dash = name.find('-');
  auto all_digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash == std::string_view::npos || !all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1)))
    return 0;
  return std::stol(std::string(name.substr(0, dash)));
}

// Opens a new file under an unused temporary name; never opens an existing file or follows a link.
int create_temporary(const fs::path& dir, fs::path& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = dir / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Decompresses the current entry into a temporary file and checks it against its header.
Unpacked unpack_entry(LzhReader& reader, const ArchiveEntry& entry, const fs::path& dir) {
  Unpacked result;
  if (entry.length > kLargestEntry) {
    result.outcome = EntryOutcome::too_large;
    return result;
  }
  fs::path path;
  int fd = create_temporary(dir, path);
  if (fd < 0) {
    result.outcome = EntryOutcome::write_failed;
    result.failure = std::strerror(errno);
    return result;
  }
  result.file = TemporaryFile(path);
  std::array<unsigned char, 65536> buffer;
  std::uint64_t length = 0;
  std::uint16_t crc = 0;
  bool written = true;
  int write_errno = 0;
  for (;;) {
    std::size_t n = reader.read(buffer.data(), buffer.size());
    if (n == 0) break;
    length += n;
    if (length > entry.length) break;
    crc = update_crc16(crc, buffer.data(), n);
    if (written && !write_all(fd, buffer.data(), n)) {
      written = false;
      write_errno = errno;
    }
  }
  if (written && ::fsync(fd) != 0) {
    written = false;
    write_errno = errno;
  }
  if (::close(fd) != 0 && written) {
    written = false;
    write_errno = errno;
  }
  if (length != entry.length) {
    result.outcome = EntryOutcome::damaged_length;
  } else if (crc != entry.crc) {
    result.outcome = EntryOutcome::damaged_crc;
  } else if (!written) {
    result.outcome = EntryOutcome::write_failed;
    result.failure = std::strerror(write_errno);
  }
  if (result.outcome != EntryOutcome::unpacked) result.file = TemporaryFile();
  return result;
}

// --- What the screen shows.

// At most `width` bytes of a name, never half a character; control bytes show as "?".
std::string shown(std::string_view name, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t len = pavu::is_sjis_lead_byte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
    if (out.size() + len > width) break;
    if (len == 1 && has_control_byte(name.substr(i, 1))) {
      out += '?';
    } else {
      out.append(name.substr(i, len));
    }
    i += len;
  }
  return out;
}

bool is_trouble(EntryOutcome outcome) {
  return outcome != EntryOutcome::race_cards && outcome != EntryOutcome::horse_records &&
         outcome != EntryOutcome::unpacked;
}

std::string outcome_text(const EntryReport& report) {
  switch (report.outcome) {
    case EntryOutcome::race_cards:
    case EntryOutcome::horse_records:
    case EntryOutcome::unpacked:
      return pavu::sjis("展開しました");
    case EntryOutcome::skipped_link:
      return pavu::sjis("取り出しません（リンク）");
    case EntryOutcome::skipped_folder:
      return pavu::sjis("取り出しません（フォルダ）");
    case EntryOutcome::skipped_special:
      return pavu::sjis("取り出しません（特殊なファイル）");
    case EntryOutcome::skipped_outside:
      return pavu::sjis("取り出しません（作業フォルダの外）");
    case EntryOutcome::skipped_no_name:
      return pavu::sjis("取り出しません（使えない名前）");
    case EntryOutcome::skipped_reserved:
      return pavu::sjis("取り出しません（作業用の名前）");
    case EntryOutcome::too_large:
      return pavu::sjis("壊れています（長すぎます）");
    case EntryOutcome::damaged_length:
      return pavu::sjis("壊れています（長さが違います）");
    case EntryOutcome::damaged_crc:
      return pavu::sjis("壊れています（CRC が違います）");
    case EntryOutcome::write_failed:
      return pavu::sjis("書き込めません（") + report.failure + pavu::sjis("）");
  }
  return {};
}

void show_entry(Console& console, const EntryReport& report) {
  std::string name = shown(report.shown_name, 30);
  char length[24];
  std::snprintf(length, sizeof length, "%10llu", static_cast<unsigned long long>(report.length));
  console.set_text_colour(is_trouble(report.outcome) ? text_colour::yellow : text_colour::green);
  console.print("  " + name + std::string(30 - name.size(), ' ') + length + "  " + outcome_text(report));
  console.clear_to_end_of_row();
  console.new_line();
}

std::string data_file_problem(std::string_view name, DataFileState state, const std::string& failure) {
  switch (state) {
    case DataFileState::missing:
      return std::string(name) + pavu::sjis(" がありません。");
    case DataFileState::damaged:
      return std::string(name) + pavu::sjis(" が壊れています。");
    case DataFileState::not_written:
      return std::string(name) + pavu::sjis(" を書き込めません（") + failure + pavu::sjis("）。");
    case DataFileState::unpacked:
      break;
  }
  return {};
}

void show_failure(Console& console, const FilingResult& result) {
  const std::string cards = race_card_name(result.meeting_code), horses = horse_record_name(result.meeting_code);
  console.set_text_colour(text_colour::white);
  console.print(pavu::sjis("書庫 ") + result.archive_name + pavu::sjis(" の出馬表と競走馬のファイルを登録できません:"));
  console.clear_to_end_of_row();
  console.new_line();
  std::string why;
  std::string kept = cards + pavu::sjis(" と ") + horses + pavu::sjis(" は元のままです。");
  if (!result.open_failure.empty()) {
    why = pavu::sjis("書庫を開けません（") + result.open_failure + pavu::sjis("）。");
  } else if (!result.rename_failure.empty()) {
    why = result.rename_failure;
    if (result.race_cards_renamed)
      kept = cards + pavu::sjis(" は新しくなり、") + horses + pavu::sjis(" は元のままです。");
  } else {
    why = data_file_problem(kRaceCardFile, result.race_cards, result.race_cards_failure) +
          data_file_problem(kHorseRecordFile, result.horse_records, result.horse_records_failure);
  }
  console.print("  " + why);
  console.clear_to_end_of_row();
  console.new_line();
  console.print("  " + kept);
  console.clear_to_end_of_row();
  console.new_line();
  console.bell();
}

}  // namespace

EntryPlan plan_entry(const ArchiveEntry& entry, std::string_view meeting_code) {
  std::string base = entry.name_parts.empty() ? std::string() : entry.name_parts.back();
  switch (entry.kind) {
    case EntryKind::link:
      return {EntryOutcome::skipped_link, base};
    case EntryKind::folder:
      return {EntryOutcome::skipped_folder, base};
    case EntryKind::special:
      return {EntryOutcome::skipped_special, base};
    case EntryKind::regular:
      break;
  }
  if (entry.absolute) return {EntryOutcome::skipped_outside, base};
  for (const std::string& part : entry.name_parts)
    if (part == "..") return {EntryOutcome::skipped_outside, base};
  if (base.empty() || has_control_byte(base)) return {EntryOutcome::skipped_no_name, base};
  if (same_ignoring_case(base, kRaceCardFile)) return {EntryOutcome::race_cards, base};
  if (same_ignoring_case(base, kHorseRecordFile)) return {EntryOutcome::horse_records, base};
  if (is_reserved_name(base, meeting_code)) return {EntryOutcome::skipped_reserved, base};
  return {EntryOutcome::unpacked, base};
}

FilingResult file_archive(Console& console, const fs::path& work_dir, std::string_view file_name) {
  static const std::string unpacking = pavu::sjis("　　　　　解凍中です　　　　");
  static const std::string renamed = pavu::sjis("     リネーム終了しました 　");
  FilingResult result;
  const std::string sjis_name = pavu::utf8_to_sjis(file_name);
  result.archive_name = sjis_name.substr(0, 11);
  result.meeting_code = sjis_name.substr(0, 7);

  TemporaryFile cards, horses;
  console.locate(6, 1);
  try {
    LzhReader reader(work_dir / fs::path(std::string(file_name)));
    while (std::optional<ArchiveEntry> entry = reader.next()) {
      EntryPlan plan = plan_entry(*entry, result.meeting_code);
      EntryReport report{entry->shown_name(), entry->length, plan.outcome, {}};
      if (!is_trouble(plan.outcome)) {
        Unpacked unpacked = unpack_entry(reader, *entry, work_dir);
        if (unpacked.outcome != EntryOutcome::unpacked) {
          report.outcome = unpacked.outcome;
          report.failure = unpacked.failure;
        } else if (plan.outcome == EntryOutcome::unpacked) {
          std::string failure = unpacked.file.move_to(work_dir / pavu::os_path(plan.base_name));
          if (!failure.empty()) {
            report.outcome = EntryOutcome::write_failed;
            report.failure = failure;
          }
        }
        // A later copy of a data file replaces an earlier one, as unpacking over it would.
        const DataFileState state = unpacked.outcome == EntryOutcome::unpacked       ? DataFileState::unpacked
                                    : unpacked.outcome == EntryOutcome::write_failed ? DataFileState::not_written
                                                                                     : DataFileState::damaged;
        if (plan.outcome == EntryOutcome::race_cards) {
          cards = std::move(unpacked.file);
          result.race_cards = state;
          result.race_cards_failure = unpacked.failure;
        } else if (plan.outcome == EntryOutcome::horse_records) {
          horses = std::move(unpacked.file);
          result.horse_records = state;
          result.horse_records_failure = unpacked.failure;
        }
      }
      show_entry(console, report);
      result.entries.push_back(std::move(report));
    }
  } catch (const pavu::FileError& error) {
    result.open_failure = error.failure();
  }

  console.set_text_colour(text_colour::red);
  console.locate(5, 24);
  console.print(unpacking);
  if (result.race_cards == DataFileState::unpacked && result.horse_records == DataFileState::unpacked) {
    const std::string cards_name = race_card_name(result.meeting_code);
    const std::string horses_name = horse_record_name(result.meeting_code);
    std::string failure = cards.move_to(work_dir / cards_name);
    if (failure.empty()) {
      result.race_cards_renamed = true;
      failure = horses.move_to(work_dir / horses_name);
      if (failure.empty()) {
        result.filed = true;
      } else {
        result.rename_failure = horses_name + pavu::sjis(" にできません（") + failure + pavu::sjis("）。");
      }
    } else {
      result.rename_failure = cards_name + pavu::sjis(" にできません（") + failure + pavu::sjis("）。");
    }
  }
  if (result.filed) {
    console.set_text_colour(text_colour::red);
    console.locate(5, 24);
    console.print(renamed);
  } else {
    console.locate(static_cast<int>(std::min<std::size_t>(6 + result.entries.size(), kRows)), 1);
    show_failure(console, result);
  }
  return result;
}

void remove_leftover_temporaries(const fs::path& work_dir) {
  std::error_code error;
  fs::directory_iterator it(work_dir, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const long owner = temporary_owner(it->path().filename().string());
    if (owner <= 0) continue;
    // Files of this process are never left over from an earlier call: each call removes its own.
    const bool gone = owner == static_cast<long>(::getpid()) ||
                      (::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH);
    // unlink removes a file or a link, never a folder.
    if (gone) ::unlink(it->path().c_str());
  }
}

}  // namespace kalvo
