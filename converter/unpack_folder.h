// The folder in which the converter unpacks an archive before anything of it reaches the working
// directory: ".kalvo14-unpacking" inside the working directory, made afresh for each archive and
// removed with everything in it afterwards. It holds a mark file of its own, so that a folder left by a
// converter that was killed can be told from a user's folder of that name and removed at the next start.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kalvo {

class WorkFolder;

inline constexpr const char* kUnpackFolder = ".kalvo14-unpacking";

class UnpackFolder {
 public:
  // Creates the folder; throws pavu::FileError when it cannot (or when something stands under its name).
  explicit UnpackFolder(const WorkFolder& work);
  ~UnpackFolder();
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;

  // A new file for one entry; its name inside the folder is set. -1 with errno on failure.
  int create_entry(std::string& name);
  void remove_entry(const std::string& name);
  // Moves an entry's file to `target` in the working directory: replacing what stands there (the filed
  // pair; a link is replaced, not followed), or only where nothing stands. 0 or the system's error.
  int move_replacing(const std::string& name, const std::string& target);
  int move_to_new_name(const std::string& name, const std::string& target);

  // Keeps what stands under `target` in the working directory aside in the folder (a second link to the
  // same file); false when nothing stands there or it cannot be kept. put_back then brings it back over
  // `target`, or (when nothing was kept) removes the file moved there; true when that worked.
  bool keep_aside(const std::string& target);
  bool put_back(const std::string& target, bool kept);

  // What a converter that was killed left behind, looked for at the start (under the lock).
  enum class Leftover { none, removed, not_ours };
  static Leftover remove_leftover(const WorkFolder& work);

 private:
  const WorkFolder& work_;
  int fd_ = -1;
  unsigned count_ = 0;
  std::vector<std::string> entries_;
};

}  // namespace kalvo
