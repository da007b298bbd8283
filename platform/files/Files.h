#pragma once
// Files and folders the way the system's code expects them: open modes,
// raw reads and writes with 64-bit positions, attributes, times, wildcard
// enumeration, the shell's file operation, temporary files and volumes.
// Every path is read by localPath() (Paths.h), so Windows paths from stored
// documents work wherever a path is taken. After each call into the
// operating system the classic error code is recorded as the last system
// error (platform::lastSystemError()).
#include "platform/base/Api.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/text/Text.h"

PLATFORM_API_BEGIN

namespace platform::files {

using Long64 = int64_t;
using FileTime = std::chrono::system_clock::time_point;

constexpr Long FILE_ATTRIBUTE_READONLY = 0x1;
constexpr Long FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr Long FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr Long FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr Long FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr Long FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr Long FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr Long INVALID_FILE_ATTRIBUTES = -1;

constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;
constexpr uint32_t FILE_APPEND_DATA = 0x4;

constexpr Long FILE_SHARE_READ = 1;
constexpr Long FILE_SHARE_WRITE = 2;
constexpr Long FILE_SHARE_DELETE = 4;

constexpr Long CREATE_NEW = 1;
constexpr Long CREATE_ALWAYS = 2;
constexpr Long OPEN_EXISTING = 3;
constexpr Long OPEN_ALWAYS = 4;
constexpr Long TRUNCATE_EXISTING = 5;

constexpr Long FILE_BEGIN = 0;
constexpr Long FILE_CURRENT = 1;
constexpr Long FILE_END = 2;

// An open file, or an open stream of a file ("name:stream"). Closed by its
// destructor. Sharing modes are accepted and not enforced: Linux has no
// mandatory locks.
class File {
public:
    File();
    ~File();
    File(File&&) noexcept;
    File& operator=(File&&) noexcept;

    // CreateFile: access is GENERIC_READ / GENERIC_WRITE / FILE_APPEND_DATA
    // (every write lands at the end), disposition CREATE_NEW ... TRUNCATE_EXISTING.
    // A file made by the call gets creationMode (less the umask).
    bool open(TextView path, uint32_t access, Long share, Long disposition, unsigned creationMode = 0666);
    // Shorthands: shared read of an existing file; write without truncation
    // (created when missing); append (created when missing).
    bool openRead(TextView path) { return open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING); }
    bool openWrite(TextView path) {
        return open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    }
    bool openAppend(TextView path) { return open(path, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS); }

    bool isOpen() const;
    // Streams are written back here; false when that fails.
    bool close();

    // SetFilePointerEx; positions beyond the end are allowed, negative ones not.
    bool seek(Long64 distance, Long origin = FILE_BEGIN);
    Long64 position() const;
    // done is the number of bytes moved; reading at the end gives true and 0.
    bool read(void* buffer, size_t count, size_t& done);
    bool write(const void* buffer, size_t count, size_t& done);
    // The file ends at the current position (cuts or extends with zeros).
    bool setEndOfFile();
    // -1 when not open.
    Long64 size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Appends the bytes to the file (created when missing, readable and
// writable by the user alone: logs hold addresses and user names) and
// closes it: the one way the logs of every component add their lines.
bool appendToFile(TextView path, std::string_view bytes);

struct FileTimes {
    FileTime creation;
    FileTime lastAccess;
    FileTime lastWrite;
};

// INVALID_FILE_ATTRIBUTES when the path does not exist. Hidden is a name
// beginning with "."; read-only is a file its owner may not write; regular
// files carry the archive bit. A symbolic link answers for what it points to
// and adds the reparse-point bit, so a walk through folders can avoid loops.
Long getFileAttributes(TextView path);
// Only the read-only bit can change; hidden and system are ignored.
bool setFileAttributes(TextView path, Long attributes);
bool getFileTimes(TextView path, FileTimes& times);
// The access and write times; creation cannot be set on Linux.
bool setFileTimes(TextView path, FileTime lastAccess, FileTime lastWrite);
// -1 when missing or a folder.
Long64 fileSize(TextView path);
bool fileExists(TextView path);    // a file, not a folder
bool folderExists(TextView path);

// One entry of an enumeration (FindFirstFile/FindNextFile).
struct FindData {
    Long attributes = 0;
    Long64 size = 0;
    FileTimes times;
    Text name;
};
// The entries of the pattern's folder whose names match its last component
// (wildcards "*" and "?", case-insensitive), "." and ".." first when they
// match, the others in case-insensitive name order. Stream sidecars never
// appear. Empty when nothing matches (last error 2, or 3 for a missing folder).
std::vector<FindData> findFiles(TextView pattern);
bool findFirstFile(TextView pattern, FindData& first);

bool createDirectory(TextView path);
// With every missing parent; true when the folder exists afterwards.
bool createDirectories(TextView path);
bool removeDirectory(TextView path);   // empty folders only
// Not folders, not read-only files (access denied, as the classic call).
bool deleteFile(TextView path);
// A folder with everything in it, or a single file.
bool deleteTree(TextView path);

constexpr Long MOVEFILE_REPLACE_EXISTING = 1;
constexpr Long MOVEFILE_COPY_ALLOWED = 2;
bool moveFile(TextView from, TextView to, Long flags = MOVEFILE_COPY_ALLOWED);
bool copyFile(TextView from, TextView to, bool failIfExists);

// The shell's file operation.
constexpr Long FO_MOVE = 1;
constexpr Long FO_COPY = 2;
constexpr Long FO_DELETE = 3;
constexpr Long FO_RENAME = 4;
constexpr Long FOF_SILENT = 0x4;
constexpr Long FOF_NOCONFIRMATION = 0x10;
constexpr Long FOF_ALLOWUNDO = 0x40;
constexpr Long FOF_FILESONLY = 0x80;
constexpr Long FOF_SIMPLEPROGRESS = 0x100;
constexpr Long FOF_NOCONFIRMMKDIR = 0x200;
constexpr Long FOF_NOERRORUI = 0x400;

struct FileOperation {
    Long func = FO_COPY;
    std::vector<Text> from;   // wildcards allowed in the last component
    Text to;                  // a folder, or the target name of a single source
    Long flags = 0;
    bool anyOperationsAborted = false;   // set when the confirmation said no
};
// 0 on success, else a classic error code. Deleting with FOF_ALLOWUNDO moves
// to the freedesktop trash; FOF_FILESONLY limits wildcards to files. There is
// never a progress window or an error box.
Long shFileOperation(FileOperation& operation);
// Asked instead of the user when FOF_NOCONFIRMATION is missing: deleting a
// source, or replacing an existing target. Default (and null): the window
// core's box asks the user, yes by default.
void setFileOperationConfirmation(std::function<bool(Long func, const Text& path)> confirm);

// $TMPDIR (else /tmp) with a trailing "/".
Text tempPath();
// GetTempFileName: the first three characters of prefix, a hexadecimal
// number and ".tmp" in folder. With unique 0 the number is chosen and the
// file created empty; otherwise the name is only built. Empty on failure.
Text tempFileName(TextView folder, TextView prefix, uint32_t unique = 0);

// GetDiskFreeSpaceEx for the volume holding path.
bool getDiskFreeSpace(TextView path, uint64_t& freeForCaller, uint64_t& total, uint64_t& totalFree);

struct VolumeInformation {
    Text label;              // Linux volumes carry none here: empty
    uint32_t serialNumber = 0;   // from the file system's id
    Long maximumComponentLength = 0;
    Long flags = 0;
    Text fileSystemName;
};
bool getVolumeInformation(TextView rootPath, VolumeInformation& info);

#ifdef VLK_TESTING
// Simulated refusals for tests (the CI runs as root, so file modes refuse
// nothing): every path under folder fails with code. Access denied (5)
// refuses opening, creating, deleting and renaming; disk full (112) refuses
// writing and creating, while reading and opening existing files work.
void simulateRefusal(TextView folder, Long code);
void clearSimulatedRefusals();
#endif  // VLK_TESTING

}  // namespace platform::files

PLATFORM_API_END
