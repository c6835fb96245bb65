// An output file written whole under a temporary name beside the named one and renamed over it once
// complete, so that the file the user named is either as it was or complete: never cut short by a
// failure, Ctrl-C or a closed pipe. The temporary file is created new (an existing file of that name
// is never used), removed when the writing is abandoned, and removed on an interrupt.
#pragma once

#include <filesystem>
#include <string>

namespace pavu {

class ReplacedFile {
 public:
  // Creates the empty temporary file beside sjis_path. Throws FileError naming sjis_path when it
  // cannot be created.
  explicit ReplacedFile(std::string sjis_path);
  // Removes the temporary file unless commit() succeeded.
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // The temporary file's Shift-JIS path, to write the text into.
  const std::string& temporary_path() const { return temporary_; }
  // Renames the temporary file over the named one (a link standing there is replaced, not followed).
  // Throws FileError naming the file.
  void commit();

 private:
  std::string path_, temporary_;  // Shift-JIS
  bool committed_ = false;
};

}  // namespace pavu
