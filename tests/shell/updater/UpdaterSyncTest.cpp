// An update lasts through a power loss: before the journal says "done" (or,
// after a failure, before the journal goes) every folder in which a file was
// renamed or linked is synced, as strace sees the updater's system calls.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/shell/updater/UpdaterFixture.h"

namespace JUX::test {
namespace {

// The updater's calls as strace -f -y writes them, in order.
struct Call {
    std::string name;
    std::string line;
};

std::vector<Call> calls(const std::string& trace) {
    std::vector<Call> out;
    std::istringstream in(trace);
    static const std::regex call("^(?:\\[pid +)?[0-9]*\\]? *([a-z0-9_]+)\\(");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, call)) out.push_back({m[1], line});
    }
    return out;
}

// The quoted paths of a call, in order.
std::vector<std::string> paths(const std::string& line) {
    std::vector<std::string> out;
    static const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// The folder a call syncs ("fsync(5</a/b>) = 0" gives "/a/b").
std::string synced(const Call& c) {
    static const std::regex fd("^[a-z]+\\([0-9]+<([^>]*)>\\) = 0");
    const size_t at = c.line.find(c.name + "(");
    std::smatch m;
    const std::string from = c.line.substr(at);
    return std::regex_search(from, m, fd) ? std::string(m[1]) : std::string();
}

class UpdaterSyncTest : public UpdaterTest {};

TEST_F(UpdaterSyncTest, EveryFolderARenameTouchedIsSyncedBeforeTheJournalSaysSo) {
    if (::access("/usr/bin/strace", X_OK) != 0) {
        // scripts/install-deps.sh installs it: a CI run without it fails.
        if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    const std::string bin = fs::canonical(bin_).string(), lib = fs::canonical(install_ / "lib").string();
    const std::string journal = bin + "/.VeltmarkUpdate.journal";
    struct Case {
        const char* name;
        const char* failRename;  // VLK_UPDATE_FAIL_RENAME
        int exit;
        // The call that makes the outcome last: the journal's "done", or its
        // removal after the update was rolled back.
        std::function<bool(const Call&)> end;
    } const cases[] = {
        {"an update that puts every file in place", "", 0,
         [&](const Call& c) {
             const auto p = paths(c.line);
             return c.name.starts_with("rename") && p.size() == 2 && p[1] == journal;
         }},
        {"an update whose second rename fails, rolled back", "2", 1,
         [&](const Call& c) {
             const auto p = paths(c.line);
             return c.name.starts_with("unlink") && !p.empty() && p.back() == journal;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(bin_ / "libone.so", "old one");
        writeFileBytes(install_ / "lib" / "two.dat", "old two");
        std::error_code ec;
        fs::remove(bin_ / "three.bin", ec);
        writeInstructions(goodOne() + goodTwo() + goodThree(), instructionFile());
        const fs::path trace = folder_ / "strace.txt";
        // The leak check at the end of a sanitised child stops the world with
        // ptrace, which strace holds.
        const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        ::setenv("ASAN_OPTIONS", (asan + ":detect_leaks=0").c_str(), 1);
        if (*c.failRename) ::setenv("VLK_UPDATE_FAIL_RENAME", c.failRename, 1);
        const auto exit = runChild("/usr/bin/strace",
                                   {"-f", "-y", "-qq", "-s", "64", "-o", trace.string(), "-e",
                                    "trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat",
                                    (bin_ / "VeltmarkUpdate").string(), instructionFile().string()},
                                   folder_ / "updater-stderr.txt");
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ::unsetenv("VLK_UPDATE_FAIL_RENAME");
        ASSERT_EQ(exit, c.exit) << childErrors();

        const std::vector<Call> all = calls(readFileBytes(trace));
        // Its last such call (the journal is renamed into place at every step).
        const auto found = std::find_if(all.rbegin(), all.rend(), c.end);
        ASSERT_NE(found, all.rend()) << readFileBytes(trace);
        const auto end = std::prev(found.base());
        // Each folder's last rename or link before that call, and a sync of
        // the folder between the two.
        for (const std::string& folder : {bin, lib}) {
            SCOPED_TRACE(folder);
            auto last = all.end();
            for (auto it = all.begin(); it != end; ++it) {
                if (!it->name.starts_with("rename") && !it->name.starts_with("link")) continue;
                const auto p = paths(it->line);
                if (!p.empty() && fs::path(p.back()).parent_path() == folder && p.back() != journal) last = it;
            }
            ASSERT_NE(last, all.end()) << "nothing was renamed there";
            EXPECT_TRUE(std::any_of(last + 1, end, [&](const Call& s) {
                return (s.name == "fsync" || s.name == "fdatasync") && synced(s) == folder;
            })) << "no sync after " << last->line << "\n" << readFileBytes(trace);
        }
    }
}

}  // namespace
}  // namespace JUX::test
