// The converter's program body: the pass loop with its screen, the archive list, the prompt, the
// batch mode, the two state files and the ways of ending.
//
// Every pass rebuilds the screen and the list from the working directory and two state files: the
// done-log "tmp" (header line "0", then one line per accepted answer) and, while a batch runs, the
// batch-position file "ooo.tmp" (the list number last taken). They are the only memory one pass hands
// to the next, and a normal end deletes both. A file under either name that is not the converter's own
// is never read as state, written or deleted: the program names it and ends.
#pragma once

#include <filesystem>

#include "converter/console.h"

namespace kalvo {

enum class Ending {
  no_archive,  // nothing named like an archive: the message, seven bells, a second's wait
  finished,    // "おわり": an empty answer, or as many choices logged as archives listed
  goodbye,     // "さいなら": a batch ran past the last list number
  stopped,     // an archive could not be filed, or a state file could not be used or deleted
  busy,        // another converter works in the same directory
};

// The unpacking folder that a killed converter left in work_dir is removed first.
Ending run_converter(Console& console, const std::filesystem::path& work_dir);

}  // namespace kalvo
