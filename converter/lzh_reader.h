// Reading LZH archives entry by entry, over liblhasa. Entry names are taken from the headers as stored,
// so that folder parts, parent-folder parts and absolute paths can be seen (the library itself drops
// some of them and lower-cases all-capital names). Besides the entries, the reader walks the archive's
// own headers, so that an archive that ends at its end mark (or at its last byte) can be told from
// one whose next header is cut or damaged: the library reports "no further entry" for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/entry_name.h"

extern "C" {
typedef struct _LHAInputStream LHAInputStream;
typedef struct _LHAReader LHAReader;
}

namespace kalvo {

class WorkFolder;

enum class EntryKind { regular, folder, link, special };

struct ArchiveEntry {
  StoredName name;
  EntryKind kind = EntryKind::regular;
  std::uint64_t length = 0;  // the length the header declares
  std::uint16_t crc = 0;     // the CRC-16 of the data the header declares
  std::string method;        // as stored, "-lh5-"
  bool known_method = true;  // the library can decompress it
  // Made on a Macintosh (OS type "m"): the library strips the MacBinary header the data may start with,
  // so the data come out shorter than declared and only the library can check them.
  bool mac_binary = false;

  // The name for the screen (Shift-JIS): the parts joined by "/", with a leading "/" when absolute.
  std::string shown_name() const;
};

// How the archive's sequence of headers ends.
struct ArchiveLayout {
  enum class End {
    end_mark,      // a zero byte where the next header would stand
    physical_end,  // the last entry's data end at the file's last byte
    cut_in_header, // the file ends inside a header
    cut_in_data,   // the file ends inside an entry's data
    no_header,     // bytes that are no header where one must stand
  };
  End end = End::no_header;
  std::size_t headers = 0;       // whole entries (header and data) before the end
  std::vector<std::uint64_t> starts;  // the byte where each of them starts
  std::uint64_t end_offset = 0;  // where the walk stopped: the byte of the end, or of the bad header
  std::uint64_t file_size = 0;
};

// CRC-16 as LZH archives use it (polynomial 0xA001, reflected, starting from 0).
std::uint16_t update_crc16(std::uint16_t crc, const unsigned char* data, std::size_t size);

class LzhReader {
 public:
  // Opens the file of the working directory whose name is `file_name` in the system's own bytes (as the
  // directory gives it, not turned into Shift-JIS and back), without blocking; throws pavu::FileError
  // when it cannot be opened or is no regular file.
  LzhReader(const WorkFolder& folder, const std::string& file_name);
  ~LzhReader();
  LzhReader(const LzhReader&) = delete;
  LzhReader& operator=(const LzhReader&) = delete;

  // The next entry; nullopt after the last one, and at a header that cannot be read (the library
  // cannot tell the two apart: layout() can).
  std::optional<ArchiveEntry> next();
  // Decompressed data of the current entry: up to size bytes, 0 at its end or when it cannot be
  // decompressed. The caller checks length and CRC against the header.
  std::size_t read(unsigned char* buffer, std::size_t size);
  // The library's own check of the current entry's data (for entries whose data it changes on the
  // way, such as MacBinary ones); reads the archive a second time.
  bool library_check_current();

  // The archive's headers walked from its first byte, independent of the library.
  ArchiveLayout layout() const;

  // The library's view of the opened file (defined with the reader).
  struct Stream;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::unique_ptr<Stream> stream_state_;
  LHAInputStream* stream_ = nullptr;
  LHAReader* reader_ = nullptr;
  std::size_t current_ = 0;  // entries handed out so far
};

}  // namespace kalvo
