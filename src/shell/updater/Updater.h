#pragma once
// The updater: run by the program after it wrote the instruction file and
// ended, it waits until the program's instance lock is free, checks every
// record, downloads the files from the portal over TLS beside their
// targets, checks their MD5 and replaces the installation's files all at
// once or not at all; then it starts the program again. It logs to the file
// "update.log" beside the instruction file.
#include <string>
#include <vector>

namespace JUX::update {

// How a run ended: the program's exit code.
enum class UpdaterResult : int {
    Updated = 0,       // every file replaced (or nothing to do)
    Failed = 1,        // nothing replaced; the program was started again
    Refused = 2,       // no usable instruction file: nothing done
    StillRunning = 3,  // the program kept its lock for the whole wait
};

// The whole run for the program's arguments (without the program's name):
// the instruction file's path alone.
UpdaterResult RunUpdater(const std::vector<std::string>& arguments);

}  // namespace JUX::update
