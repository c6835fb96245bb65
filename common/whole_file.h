// An output file written whole or not at all. The text goes into a partial file beside the named one,
// "<name>.<process>.pavu-part", which the writing run holds locked (flock) while it lives; only once it
// is complete is it renamed over the named file. So the file the user named is either as it was or
// complete: never cut short by a full disk, a failure, Ctrl-C or a closed pipe, and never touched by a
// run that stops before its end.
//
// A run that was killed outright (SIGKILL, a power cut) leaves its partial file behind. Before a process
// makes its first partial file in a folder, the partial files there that no live run holds are removed:
// only names of that exact form, whose lock is free and whose process is gone. Nothing else in the
// folder is touched.
//
// Every failure throws FileError naming the file the user named, never the partial one.
#pragma once

#include <string>
#include <string_view>

namespace pavu {

// The end of every partial file's name.
inline constexpr std::string_view kPartialFileEnd = ".pavu-part";

class WholeFile {
 public:
  // Checks the name (refused when a folder, a link, a pipe or a device stands there, see
  // check_output_name), removes the partial files of the name that killed runs left, and creates the
  // empty partial file, locked.
  explicit WholeFile(std::string sjis_path);
  // Removes the partial file unless commit() succeeded.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  const std::string& path() const { return path_; }
  // Adds text to the partial file, all of it or a FileError.
  void write(std::string_view text);
  // Closes the partial file and renames it over the named one. Throws FileError when the close or the
  // rename fails (the partial file is then removed and the named file is as it was).
  void commit();

  // The partial file's Shift-JIS path, for tests and for messages that must not show it.
  const std::string& partial_path() const { return partial_; }

 private:
  void abandon();

  std::string path_, partial_;  // Shift-JIS
  int fd_ = -1;
  bool committed_ = false;
};

// Writes the whole text as sjis_path through a WholeFile.
void write_whole_file(std::string_view sjis_path, std::string_view text);

// Removes the partial files in the folder of sjis_path ("<name>.<digits>.pavu-part", also
// "<digits>-<digits>") that no run holds: their lock is free and the process whose number they carry is
// gone (or is this one and does not hold them). WholeFile does it once per folder; this does it again.
void remove_leftover_partial_files(std::string_view sjis_path);

}  // namespace pavu
