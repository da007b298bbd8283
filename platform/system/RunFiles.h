#pragma once
// What a run of a program makes for itself alone (its sockets, their
// folders, its lock file): listed as they are made and removed when the run
// ends, at the process's exit and by a program's own quick end, which runs
// no destructor and no exit handler (it calls RemoveRunFiles first). Only a
// kill leaves them; whoever makes them next copes with what is left.
#include "platform/base/Api.h"

#include <filesystem>

PLATFORM_API_BEGIN

namespace platform::system {

// The file (or the folder, removed only when empty) goes at the end; later
// entries go first, so a socket goes before its folder.
void RemoveAtEnd(const std::filesystem::path& path);
// The entry is no longer this run's (removed already, or handed on).
void KeepAtEnd(const std::filesystem::path& path);
// Removes the listed entries now; the list is empty afterwards.
void RemoveRunFiles();

}  // namespace platform::system

PLATFORM_API_END
