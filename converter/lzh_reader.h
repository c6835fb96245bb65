// Reading LZH archives entry by entry, over liblhasa. Entry names are taken from the headers as stored,
// so that folder parts, parent-folder parts and absolute paths can be seen (the library itself drops
// some of them and lower-cases all-capital names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern "C" {
typedef struct _LHAInputStream LHAInputStream;
typedef struct _LHAReader LHAReader;
}

namespace kalvo {

enum class EntryKind { regular, folder, link, special };

struct ArchiveEntry {
  // The stored name split at its folder separators (backslash, slash, 0xFF), Shift-JIS bytes as
  // stored; empty parts and "." are left out, ".." is kept. A link's target is not part of it.
  std::vector<std::string> name_parts;
  bool absolute = false;  // the stored name starts at a root or a drive ("\", "/", "C:")
  EntryKind kind = EntryKind::regular;
  std::uint64_t length = 0;  // the length the header declares
  std::uint16_t crc = 0;     // the CRC-16 of the data the header declares

  // The name for the screen: the parts joined by "/", with a leading "/" when absolute.
  std::string shown_name() const;
};

// CRC-16 as LZH archives use it (polynomial 0xA001, reflected, starting from 0).
std::uint16_t update_crc16(std::uint16_t crc, const unsigned char* data, std::size_t size);

class LzhReader {
 public:
  // Throws pavu::FileError when the archive cannot be opened.
  explicit LzhReader(const std::filesystem::path& archive);
  ~LzhReader();
  LzhReader(const LzhReader&) = delete;
  LzhReader& operator=(const LzhReader&) = delete;

  // The next entry; nullopt after the last one, and at a header that cannot be read (the library
  // cannot tell the two apart: a damaged archive shows as one that ends early).
  std::optional<ArchiveEntry> next();
  // Decompressed data of the current entry: up to size bytes, 0 at its end or when it cannot be
  // decompressed. The caller checks length and CRC against the header.
  std::size_t read(unsigned char* buffer, std::size_t size);

 private:
  std::FILE* file_ = nullptr;
  LHAInputStream* stream_ = nullptr;
  LHAReader* reader_ = nullptr;
};

}  // namespace kalvo
