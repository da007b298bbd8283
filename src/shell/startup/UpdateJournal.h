#pragma once
// The journal of a program update: which files an update replaces and how
// far it got, kept in the program folder before the updater downloads or
// renames anything. An update cut off at any step (killed, power lost) is
// rolled back from it, or forward once every file was in place, by the next
// updater and by the program's next start before anything else runs, so
// the installation is never left half old and half new. The program and
// the updater share it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace JUX::update {

// How far an update got.
enum class JournalState {
    Downloading,  // part files may stand beside the targets; no target touched
    Replacing,    // targets may be replaced; the old files are kept beside them
    Done,         // every target replaced; the kept old files are to go
};

struct JournalEntry {
    std::filesystem::path target;  // absolute, links resolved
    bool existed = false;          // false: the update adds the file
};

// The names beside a target: the download (".<name>.vlkupdate") and the
// old file kept while the update runs (".<name>.vlkold").
std::filesystem::path PartFileOf(const std::filesystem::path& target);
std::filesystem::path OldFileOf(const std::filesystem::path& target);

// Every rename of an update goes through here. Test builds end the process
// with SIGKILL at the n-th call when VLK_TEST_UPDATER_DIE_AT_RENAME=n.
int UpdateRename(const std::filesystem::path& from, const std::filesystem::path& to);

// Only one update (or recovery) works on an installation at a time: a lock
// on the program folder, held while the object lives.
class UpdateLock {
public:
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    // Null when another process holds it or the folder cannot be opened.
    static std::unique_ptr<UpdateLock> tryAcquire(const std::filesystem::path& programFolder);

private:
    explicit UpdateLock(int fd) : fd_(fd) {}
    int fd_;
};

class UpdateJournal {
public:
    explicit UpdateJournal(const std::filesystem::path& programFolder);
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }
    bool exists() const;
    // Writes the journal whole in place of the one before (a new file
    // renamed over it, synced to the disk); false with why. Done is written
    // only after the folder of every entry's file is synced, so that no
    // power loss leaves it standing over renames that did not last. A
    // target path with a line break cannot be written.
    bool write(JournalState state, const std::vector<JournalEntry>& entries, std::string& why) const;
    // Removes it; false with why.
    bool remove(std::string& why) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

enum class Recovery {
    None,           // no journal: nothing to do
    RolledBack,     // the installation is as before the update
    RolledForward,  // the installation is the updated one
    Busy,           // an updater holds the installation: left to it
    Failed,         // the journal stays for the next try (the lines say why)
};

// Makes the installation of the program folder whole from a journal left
// behind: an update that had not put every file in place is rolled back
// (old files back, added files and downloads removed), a finished one
// rolled forward (the kept old files removed); then the journal goes. Every
// path of the journal must lie inside the installation. Each step is a line
// for the log.
Recovery RecoverUpdate(const std::filesystem::path& programFolder, const std::function<void(const std::string&)>& log);

// The same when the caller holds the update lock already.
Recovery RecoverUpdateLocked(const std::filesystem::path& programFolder,
                             const std::function<void(const std::string&)>& log);

}  // namespace JUX::update
