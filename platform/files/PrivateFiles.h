#pragma once
// Files that nobody but the user may have planted or may change: a folder
// only the user can enter, and a file created where nothing stood before
// (a link in its place counts as something), so a prepared link can never
// redirect what is written. Paths are native (UTF-8) paths.
#include "platform/base/Api.h"

#include <filesystem>
#include <string>
#include <string_view>

PLATFORM_API_BEGIN

namespace platform::files {

// True when the folder exists, is no link, belongs to the user and neither
// the group nor others may enter it; why says what was wrong otherwise.
bool isPrivateFolder(const std::filesystem::path& folder, std::string* why = nullptr);
// The folder, made with mode 0700 when it is missing; false (why) when it
// cannot be made or is no private folder.
bool makePrivateFolder(const std::filesystem::path& folder, std::string* why = nullptr);

// Opens a new file for writing with that mode (less the umask), refusing
// anything that stands at the path, a link included: the descriptor, or -1
// with errno set. The descriptor is not inherited by started programs.
int createExclusive(const std::filesystem::path& file, unsigned mode);
// Writes all bytes (again after an interruption); false on a failure.
bool writeAll(int fd, std::string_view bytes);
// A new file holding the bytes, written through to the disk: nothing may
// stand at the path. A failure leaves no file behind (why).
bool writeNewFile(const std::filesystem::path& file, std::string_view bytes, unsigned mode,
                  std::string* why = nullptr);

}  // namespace platform::files

PLATFORM_API_END
