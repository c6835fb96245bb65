// The working directory as the converter uses it. It is opened once; every file the converter reads,
// creates, replaces or removes is named relative to that opened directory, and nothing is ever written
// through a link: new files are created exclusively and without following links, a file is replaced
// by renaming a finished file over its name (which replaces a link instead of following it), and only
// regular files are read or appended to. Reading never blocks, so a FIFO standing under a name the
// converter reads is reported instead of waited on.
//
// One converter at a time works in a directory: the first holds a lock on the opened directory
// until it ends, and a second one is told so.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalvo {

class WorkFolder {
 public:
  // Opens the directory; throws pavu::FileError when it cannot be opened.
  explicit WorkFolder(const std::filesystem::path& dir);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Takes the lock that keeps a second converter out; false when another converter holds it. The
  // lock is held until this object is destroyed (or the process ends).
  bool lock();

  enum class Kind { absent, regular, link, folder, other };
  // What stands under a name in the directory, not following a link; the second takes the system's
  // name itself.
  Kind kind_of(const std::string& name) const;
  Kind kind_of_system_name(const std::string& utf8_name) const;

  struct Contents {
    enum class Status { read, absent, not_regular, too_large, failed } status = Status::absent;
    std::string bytes;
    std::string failure;  // for failed: the system's reason
  };
  // The bytes of a regular file of at most `largest` bytes; a link, a FIFO or another kind of file is
  // not opened.
  Contents read_small(const std::string& name, std::uint64_t largest) const;

  // Creates a file that does not exist yet and writes text into it. Throws pavu::FileError (the name
  // taken, a link, a full disk), removing what it created.
  void create_new(const std::string& name, std::string_view text) const;
  // Appends to, or rewrites, the regular file standing under the name; a link or another kind of file
  // is refused. Throws pavu::FileError; a write that fails leaves the file as long as it was.
  void append(const std::string& name, std::string_view text) const;
  void rewrite(const std::string& name, std::string_view text) const;
  // Writes a whole file under the name: the text goes into a new file of the converter's own name first,
  // written out to the disk, which then takes the name, so that a kill at any instant leaves the old
  // file or the new one. `replacing`: the name holds one of the converter's files, which is replaced;
  // otherwise the name must be free. Throws pavu::FileError, leaving nothing of the new file.
  void write_whole(const std::string& name, std::string_view text, bool replacing) const;
  // Removes what a write_whole killed in the middle left (its new file, not yet under its name).
  void remove_unfinished_write() const;
  // Removes the file or link under the name (never a folder). Throws pavu::FileError unless it is
  // gone afterwards.
  void remove(const std::string& name) const;

  // Free bytes for an ordinary user of the directory's file system; nullopt when unknown.
  std::optional<std::uint64_t> free_bytes() const;

 private:
  int open_regular_for_writing(const std::string& name) const;

  std::filesystem::path path_;
  int fd_ = -1;
};

// The system's reason for a failed call, as the converter shows it (Shift-JIS); a full disk is said in
// so many words.
std::string failure_text(int error);

// The system's name of a file of the working directory: the UTF-8 form of a Shift-JIS name.
std::string system_name(std::string_view sjis_name);

}  // namespace kalvo
