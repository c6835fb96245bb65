// Text files of both programs: Shift-JIS lines ended by CR LF. Paths are Shift-JIS bytes as the
// programs build them (folder text + file name); they are turned into the system's UTF-8 names only here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pavu {

// A file that cannot be opened, read or written. `path` is the Shift-JIS path as the program formed
// it; `failure` says what went wrong ("file not found", "input past end of file", or the system's
// reason for a failed write).
class FileError : public std::runtime_error {
 public:
  FileError(std::string path, std::string failure);
  const std::string& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  std::string failure_;
};

inline constexpr std::string_view kFileNotFound = "file not found";
inline constexpr std::string_view kInputPastEnd = "input past end of file";
// An output name that is a symbolic link: no file is ever written through a link, which may point at a
// file of the user's or at a name that should not be created.
inline constexpr std::string_view kLinkNotFollowed = "a symbolic link, which no output is written through";
// A pipe, a device or a socket where a file is to be read or written: it is never opened for waiting
// reads or writes, which could hang the run (a pipe nobody writes to) or send its text elsewhere.
inline constexpr std::string_view kNotARegularFile = "not a regular file (a pipe or a device)";

// Checks the name an output file is to be written under: nothing stands there, or a regular file.
// Throws FileError naming it: kLinkNotFollowed, kNotARegularFile, or the system's reason (a folder:
// "Is a directory"; a name that cannot be looked at).
void check_output_name(std::string_view sjis_path);

// The file-system name of a Shift-JIS path: its UTF-8 form, or the bytes as they are when they are not
// valid Shift-JIS.
std::filesystem::path os_path(std::string_view sjis_path);
// The same name as the bytes the system takes, for the calls that need no path object.
std::string os_name(std::string_view sjis_path);

// The path text of a name given in the system's own bytes (a command line): its Shift-JIS form when
// code page 932 spells it exactly, so that it reads like any other path; otherwise (accents, Hangul, bytes
// that are no UTF-8) a text that carries each byte 80-FF as a user-defined character, which os_path turns
// back into that very byte. Either way os_path(system_path_text(b)) names b.
std::string system_path_text(std::string_view system_bytes);

// A folder given on a command line (the system's bytes) as a path prefix (system_path_text), with a
// final "/" added when missing.
std::string folder_prefix(std::string_view system_folder);

// A path as messages show it: the file-system name, in the system's bytes.
std::string path_text(std::string_view sjis_path);

// The whole content of a file. Throws FileError when it cannot be opened or read: "file not found" for
// a missing file, kNotARegularFile for a pipe or a device (refused at once, never waited on), the
// system's reason otherwise (a folder, a failed read).
std::string read_text_file(std::string_view sjis_path);

// The whole content of a file in room of its own which, unlike a string's, is not cleared before the read
// fills it: for the day's input files, read whole by every run and then only looked at through views.
// Moving it keeps its bytes where they are, so views of them stay valid.
class FileContent {
 public:
  std::string_view text() const { return {bytes_.get(), size_}; }

  // The reading's room: the bytes held are kept, added ones are left as they come.
  char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  void resize(std::size_t size);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0, room_ = 0;
};

// read_text_file into a FileContent, with the same failures.
FileContent read_file_content(std::string_view sjis_path);

// All lines of a text file without their line ends. A line ends at LF, with a CR before it dropped;
// a last line without a line end still counts. Throws FileError when the file cannot be opened or read.
std::vector<std::string> read_lines(std::string_view sjis_path);

// Opens a file to write with `flags` (the access mode, O_CREAT and the like; O_NOFOLLOW and
// O_CLOEXEC are always added), with the modes 0666 leaves after the umask when it is created. Throws
// FileError naming the file: kLinkNotFollowed when the name is a symbolic link (dangling or not),
// kNotARegularFile for a pipe or a device (opened without waiting, then refused), the system's reason
// otherwise (a folder: "Is a directory").
int open_for_writing(std::string_view sjis_path, const std::filesystem::path& name, int flags);

// Writes all of `text` to the open descriptor, going on after short writes and interrupted calls. On
// failure it returns false with errno set (EIO for a write that took nothing).
bool write_all(int fd, std::string_view text);

// The same lines as views into a text read whole, for readers that only look at the lines while the
// text is kept: no copy of each line is made.
std::vector<std::string_view> line_views(std::string_view content);

// A text file kept open for a run of writes: created (or emptied) or opened for appending once, then
// written piece by piece, each piece with one write, so that a run of many pieces costs one open. A write
// that fails part of the way cuts the file back to what it held before that piece, so readers find only
// whole pieces. Some file systems report a failed write only when the file is closed: close() reports
// that, and the file is then cut back to what it held when it was opened, since which piece failed is not
// known. Devices and pipes have no length and are left as they are. A name that is a symbolic link is
// never opened (kLinkNotFollowed), nor is a pipe or a device (kNotARegularFile). Every failure throws
// FileError.
class OutputTextFile {
 public:
  enum class Mode { create, append };
  OutputTextFile(std::string_view sjis_path, Mode mode);
  // The file on `fd`, a descriptor open for writing at the start of the file (the day lock's, see
  // DayLock::release), which it owns from now on: the file is emptied, as Mode::create would, and written
  // from its start.
  OutputTextFile(std::string_view sjis_path, int fd);
  // Closes the file without a report when close() was not called (the run already failed).
  ~OutputTextFile();
  OutputTextFile(const OutputTextFile&) = delete;
  OutputTextFile& operator=(const OutputTextFile&) = delete;

  void write(std::string_view text);
  void close();
  // Gives up the writing: a regular file is cut back to what it held when it was opened (the pieces
  // written since are removed), or removed when it was made by this writer (Mode::append on a missing
  // file), and closed. For a run that stopped part of the way, whose pieces would otherwise look like a
  // whole run's. Reports nothing.
  void abandon();
  // What the file held when it was opened (0 for a created file, a device or a pipe).
  long long length_at_open() const { return length_at_open_; }
  // Whether Mode::append made the file, which was missing.
  bool created() const { return created_; }

 private:
  std::string path_;   // Shift-JIS, for the reports
  std::filesystem::path name_;
  int fd_ = -1;
  // A regular file has a length to cut back to; devices and pipes have none.
  enum class Kind { unknown, regular, other } kind_ = Kind::unknown;
  // Empties the open file when it is a regular file that holds something.
  void start_empty();
  long long length_at_open_ = 0, length_ = 0;
  bool created_ = false;
};

// Creates or empties the file and writes text; appends text to the file, creating it when missing.
// Both throw FileError when the file cannot be opened or fully written; a write that fails part of the
// way leaves the file as long as it was before (emptied, or with only what earlier appends wrote).
void write_text_file(std::string_view sjis_path, std::string_view text);
void append_text_file(std::string_view sjis_path, std::string_view text);

}  // namespace pavu
