#include "converter/lzh_reader.h"

#include <lhasa.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/sjis.h"
#include "common/text_file.h"

namespace kalvo {

namespace {

std::array<std::uint16_t, 256> make_crc_table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

bool is_separator(unsigned char b) { return b == '\\' || b == '/' || b == 0xFF; }

// Splits stored name bytes at folder separators; a backslash that is the second byte of a Shift-JIS
// character ("表" is 95 5C) is part of the character.
void split_into(std::string_view bytes, std::vector<std::string>& parts, bool& starts_at_root) {
  std::string part;
  bool first = true;
  auto finish = [&](bool at_separator) {
    if (first && at_separator && part.empty() && parts.empty()) starts_at_root = true;
    first = false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (pavu::is_sjis_lead_byte(b) && i + 1 < bytes.size()) {
      part += bytes.substr(i, 2);
      ++i;
    } else if (is_separator(b)) {
      finish(true);
    } else {
      part += static_cast<char>(b);
    }
  }
  finish(false);
}

std::uint32_t little_endian(const std::uint8_t* p, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | p[i];
  return value;
}

// The stored folder and file name of a header, read from its raw bytes: level 0 and 1 keep the name
// in the base header (level 1 may add a folder in an extended header), levels 2 and 3 keep both in
// extended headers (types 1 and 2). False when the raw header does not hold them where expected.
bool stored_name(const LHAFileHeader& header, std::string& folder, std::string& name) {
  const std::uint8_t* raw = header.raw_data;
  const std::size_t size = header.raw_data_len;
  std::size_t chain = 0, field = 2;
  switch (header.header_level) {
    case 0:
    case 1: {
      if (size < 22 || 22u + raw[21] > size) return false;
      name.assign(reinterpret_cast<const char*>(raw + 22), raw[21]);
      if (header.header_level == 0) return true;
      chain = raw[0];
      break;
    }
    case 2:
      chain = 24;
      break;
    case 3:
      chain = 28;
      field = 4;
      break;
    default:
      return false;
  }
  while (chain + field <= size) {
    std::size_t length = little_endian(raw + chain, field);
    if (length == 0) return true;
    if (length < field + 1 || chain + length > size) return false;
    std::uint8_t type = raw[chain + field];
    std::string_view data(reinterpret_cast<const char*>(raw + chain + field + 1), length - field - 1);
    if (type == 0x01) name.assign(data);
    if (type == 0x02) folder.assign(data);
    chain += length;
  }
  return false;
}

EntryKind kind_of(const LHAFileHeader& header) {
  if (header.symlink_target != nullptr) return EntryKind::link;
  if (std::strcmp(header.compress_method, LHA_COMPRESS_TYPE_DIR) == 0) return EntryKind::folder;
  if (LHA_FILE_HAVE_EXTRA(&header, LHA_FILE_UNIX_PERMS)) {
    unsigned type = header.unix_perms & 0170000u;
    if (type == 0120000u) return EntryKind::link;
    if (type == 0040000u) return EntryKind::folder;
    if (type != 0 && type != 0100000u) return EntryKind::special;
  }
  return EntryKind::regular;
}

}  // namespace

std::uint16_t update_crc16(std::uint16_t crc, const unsigned char* data, std::size_t size) {
  static const std::array<std::uint16_t, 256> table = make_crc_table();
  for (std::size_t i = 0; i < size; ++i) crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

std::string ArchiveEntry::shown_name() const {
  std::string shown = absolute ? "/" : "";
  for (std::size_t i = 0; i < name_parts.size(); ++i) shown += (i ? "/" : "") + name_parts[i];
  return shown;
}

LzhReader::LzhReader(const std::filesystem::path& archive) {
  file_ = std::fopen(archive.c_str(), "rb");
  if (!file_) throw pavu::FileError(archive.string(), std::strerror(errno));
  stream_ = lha_input_stream_from_FILE(file_);
  reader_ = stream_ ? lha_reader_new(stream_) : nullptr;
  if (!reader_) {
    if (stream_) lha_input_stream_free(stream_);
    std::fclose(file_);
    throw pavu::FileError(archive.string(), "out of memory");
  }
  // Folders are never created, so the reader need not hand them back a second time.
  lha_reader_set_dir_policy(reader_, LHA_READER_DIR_PLAIN);
}

LzhReader::~LzhReader() {
  lha_reader_free(reader_);
  lha_input_stream_free(stream_);
  std::fclose(file_);
}

std::optional<ArchiveEntry> LzhReader::next() {
  LHAFileHeader* header = lha_reader_next_file(reader_);
  if (!header) return std::nullopt;
  ArchiveEntry entry;
  entry.kind = kind_of(*header);
  entry.length = header->length;
  entry.crc = header->crc;
  std::string folder, name;
  if (!stored_name(*header, folder, name)) {
    folder = header->path ? header->path : "";
    name = header->filename ? header->filename : "";
  }
  if (entry.kind == EntryKind::link) {
    // A link is stored as "name|target".
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (pavu::is_sjis_lead_byte(static_cast<unsigned char>(name[i]))) {
        ++i;
      } else if (name[i] == '|') {
        name.erase(i);
        break;
      }
    }
  }
  bool folder_at_root = false, name_at_root = false;
  split_into(folder, entry.name_parts, folder_at_root);
  split_into(name, entry.name_parts, name_at_root);
  entry.absolute = folder.empty() ? name_at_root : folder_at_root;
  if (!entry.name_parts.empty()) {
    const std::string& first = entry.name_parts.front();
    if (first.size() == 2 && first[1] == ':') entry.absolute = true;
  }
  return entry;
}

std::size_t LzhReader::read(unsigned char* buffer, std::size_t size) { return lha_reader_read(reader_, buffer, size); }

}  // namespace kalvo
