#include "converter/lzh_reader.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/work_folder.h"

namespace kalvo {

namespace {

// Holds the CRC of each single byte, worked out bit by bit from the low end, so that update_crc16
// needs one lookup per byte. Byte 1 goes through A001, F001, D801 and so on, and ends as C0C1
// after eight steps.
std::array<std::uint16_t, 256> make_crc_table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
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
      // The size byte of a level 1 header leaves out its first two bytes, and the base header ends
      // with the two-byte length of the first extended header. With raw[0] = 25 the base header is
      // 27 bytes long and that length sits at offset 25.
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
    // A length counts the length field itself, the type byte and the data. With field = 2 and
    // length = 8 the data is 5 bytes and the next length field is 8 bytes on. Anything below field
    // + 1 would make the data size wrap around and could stall the walk.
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
    // Permission bits without a file type (type 0) count as a regular file.
    if (type != 0 && type != 0100000u) return EntryKind::special;
  }
  return EntryKind::regular;
}

}  // namespace

// The caller passes in the running value, so data can be fed in pieces as it is read.
std::uint16_t update_crc16(std::uint16_t crc, const unsigned char* data, std::size_t size) {
  static const std::array<std::uint16_t, 256> table = make_crc_table();
  for (std::size_t i = 0; i < size; ++i) crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

std::string ArchiveEntry::shown_name() const {
  std::string shown = name.absolute ? "/" : "";
  for (std::size_t i = 0; i < name.parts.size(); ++i) shown += (i ? "/" : "") + name.parts[i];
  return shown;
}

// The library reads the archive through this stream: positioned reads of the opened file, so that
// a second reader over the same file keeps its own place.
struct LzhReader::Stream {
  int fd = -1;
  std::uint64_t offset = 0;

  static int read(void* handle, void* buffer, std::size_t size) {
    auto* self = static_cast<Stream*>(handle);
    std::size_t done = 0;
    // pread may return fewer bytes than asked for, so the loop goes on until the buffer is full or
    // the file ends; a short count therefore means the end of the file.
    while (done < size) {
      ssize_t n = ::pread(self->fd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(self->offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
      self->offset += static_cast<std::uint64_t>(n);
    }
    return static_cast<int>(done);
  }
  static int skip(void* handle, std::size_t bytes) {
    // Nothing is checked here: a skip past the end shows only when the next read returns 0 bytes.
    static_cast<Stream*>(handle)->offset += bytes;
    return 1;
  }
  // Closes nothing, since the descriptor belongs to LzhReader and outlives the second stream that
  // library_check_current() opens over it.
  static void close(void*) {}
};

namespace {

const LHAInputStreamType kStreamType = {&LzhReader::Stream::read, &LzhReader::Stream::skip, &LzhReader::Stream::close};

}  // namespace

LzhReader::LzhReader(const WorkFolder& folder, const std::string& file_name) {
  const std::string name = pavu::system_path_text(file_name);  // for messages
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer. The type is then checked on
  // the open descriptor, so the file checked is the file read.
  fd_ = ::openat(folder.fd(), file_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw pavu::FileError(name, std::strerror(errno));
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd_);
    throw pavu::FileError(name, pavu::sjis("普通のファイルではありません"));
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
  stream_state_ = std::make_unique<Stream>();
  stream_state_->fd = fd_;
  stream_ = lha_input_stream_new(&kStreamType, stream_state_.get());
  reader_ = stream_ ? lha_reader_new(stream_) : nullptr;
  if (!reader_) {
    // The destructor does not run when a constructor throws, so what was acquired so far is
    // released by hand.
    if (stream_) lha_input_stream_free(stream_);
    ::close(fd_);
    throw pavu::FileError(name, "out of memory");
  }
  // Folders are never created, so the reader need not hand them back a second time.
  lha_reader_set_dir_policy(reader_, LHA_READER_DIR_PLAIN);
}

LzhReader::~LzhReader() {
  // The reader goes first because it uses the stream, and the stream uses the descriptor.
  lha_reader_free(reader_);
  lha_input_stream_free(stream_);
  ::close(fd_);
}

std::optional<ArchiveEntry> LzhReader::next() {
  LHAFileHeader* header = lha_reader_next_file(reader_);
  if (!header) return std::nullopt;
  ++current_;
  ArchiveEntry entry;
  entry.kind = kind_of(*header);
  entry.length = header->length;
  entry.crc = header->crc;
  entry.method.assign(header->compress_method, strnlen(header->compress_method, 5));
  entry.known_method = entry.kind == EntryKind::folder || entry.kind == EntryKind::link ||
                       lha_decoder_for_name(header->compress_method) != nullptr;
  entry.mac_binary = header->os_type == LHA_OS_TYPE_MACOS;
  std::string folder, name;
  if (!stored_name(*header, folder, name)) {
    // Both fields are replaced together, because a failed stored_name may already have filled one
    // of them.
    folder = header->path ? header->path : "";
    name = header->filename ? header->filename : "";
  }
  if (entry.kind == EntryKind::link) {
    // A link is stored as "name|target".
    for (std::size_t i = 0; i < name.size(); i += pavu::sjis_char_length(name, i)) {
      // The loop steps by whole characters because 0x7C, the code of "|", can also be the second
      // byte of a Shift-JIS character.
      if (name[i] == '|') {
        name.erase(i);
        break;
      }
    }
  }
  entry.name = read_stored_name(folder, name);
  return entry;
}

std::size_t LzhReader::read(unsigned char* buffer, std::size_t size) { return lha_reader_read(reader_, buffer, size); }

bool LzhReader::library_check_current() {
  Stream state;
  state.fd = fd_;
  LHAInputStream* stream = lha_input_stream_new(&kStreamType, &state);
  if (!stream) return false;
  LHAReader* reader = lha_reader_new(stream);
  bool sound = false;
  if (reader) {
    lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
    LHAFileHeader* header = nullptr;
    // A fresh reader starts at the first entry, so it is moved on as many times as next() has
    // succeeded. Before the first next() the count is 0, header stays null and the result is
    // false.
    for (std::size_t i = 0; i < current_; ++i) header = lha_reader_next_file(reader);
    sound = header != nullptr && lha_reader_check(reader, nullptr, nullptr) != 0;
    lha_reader_free(reader);
  }
  lha_input_stream_free(stream);
  return sound;
}

namespace {

// How far into a file the first header of a self-extracting archive is looked for (its stub before it).
constexpr std::uint64_t kLongestStub = 64u << 10;

bool looks_like_header(const std::uint8_t* head, std::size_t available) {
  auto printable = [](std::uint8_t b) { return b >= 0x21 && b <= 0x7E; };
  return available >= 22 && head[2] == '-' && head[6] == '-' && printable(head[3]) && printable(head[4]) &&
         printable(head[5]) && head[20] <= 3;
}

// The headers walked from `at` to the end of the sequence.
ArchiveLayout walk_from(int fd, std::uint64_t size, std::uint64_t at) {
  ArchiveLayout layout;
  layout.file_size = size;
  for (;;) {
    layout.end_offset = at;
    if (at == size) {
      layout.end = layout.headers == 0 ? ArchiveLayout::End::no_header : ArchiveLayout::End::physical_end;
      return layout;
    }
    std::uint8_t head[32] = {};
    ssize_t got = ::pread(fd, head, sizeof head, static_cast<off_t>(at));
    if (got <= 0) {
      layout.end = ArchiveLayout::End::cut_in_header;
      return layout;
    }
    if (head[0] == 0) {
      layout.end = ArchiveLayout::End::end_mark;
      return layout;
    }
    const auto available = static_cast<std::size_t>(got);
    if (available < 22) {
      layout.end = ArchiveLayout::End::cut_in_header;
      return layout;
    }
    if (!looks_like_header(head, available)) {
      layout.end = ArchiveLayout::End::no_header;
      return layout;
    }
    std::uint64_t header_size = 0, smallest = 0;
    switch (head[20]) {
      case 0:
      case 1:
        header_size = head[0] + 2u;
        smallest = 24;
        break;
      case 2:
        if (available < 26) {
          layout.end = ArchiveLayout::End::cut_in_header;
          return layout;
        }
        header_size = little_endian(head, 2);
        // The OS-9/68k archiver writes a level-2 header size two bytes short of the header it writes;
        // the library reads such headers by their true length, and so does this walk.
        if (head[23] == LHA_OS_TYPE_OS9_68K) header_size += 2;
        smallest = 26;
        break;
      case 3:
        if (available < 28) {
          layout.end = ArchiveLayout::End::cut_in_header;
          return layout;
        }
        header_size = little_endian(head + 24, 4);
        smallest = 32;
        break;
    }
    if (header_size < smallest) {
      layout.end = ArchiveLayout::End::no_header;
      return layout;
    }
    if (at + header_size > size) {
      layout.end = ArchiveLayout::End::cut_in_header;
      return layout;
    }
    const std::uint64_t next = at + header_size + little_endian(head + 7, 4);
    if (next > size) {
      layout.end = ArchiveLayout::End::cut_in_data;
      return layout;
    }
    ++layout.headers;
    layout.starts.push_back(at);
    at = next;
  }
}

}  // namespace

ArchiveLayout LzhReader::layout() const {
  ArchiveLayout from_start = walk_from(fd_, size_, 0);
  if (from_start.headers > 0 || from_start.end != ArchiveLayout::End::no_header || size_ == 0) return from_start;
  // No header at the first byte: a self-extracting archive has a program before its first header, which
  // the library looks for as this does. The first place from which the headers run to a proper end is
  // taken; failing that, the first place that looks like a header, so that its damage can be named.
  std::vector<std::uint8_t> stub(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kLongestStub + 32)));
  const ssize_t got = ::pread(fd_, stub.data(), stub.size(), 0);
  std::optional<ArchiveLayout> first;
  for (std::size_t at = 1; got > 0 && at < static_cast<std::size_t>(got) && at < kLongestStub; ++at) {
    if (!looks_like_header(stub.data() + at, static_cast<std::size_t>(got) - at)) continue;
    ArchiveLayout layout = walk_from(fd_, size_, at);
    if (layout.headers > 0 &&
        (layout.end == ArchiveLayout::End::end_mark || layout.end == ArchiveLayout::End::physical_end))
      return layout;
    if (!first && layout.headers > 0) first = layout;
  }
  return first ? *first : from_start;
}

}  // namespace kalvo
