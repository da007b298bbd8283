// README's run command as a user starts it: scripts/run.sh --no-build on a
// machine without a screen (an X server with VNC, shown by noVNC in a web
// browser through the display gate) and with one (an
// Xvfb display).
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateXvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vlk::testsupport;

// Local addresses of the listening TCP sockets the processes hold, as the
// kernel's tables write them (hex, host order per 32-bit word).
std::vector<std::string> listeningAddresses(const std::set<pid_t>& pids) {
    std::set<std::string> inodes;
    for (pid_t pid : pids) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            const std::string target = fs::read_symlink(fd.path(), ec).string();
            if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    std::vector<std::string> out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A" && inodes.count(inode)) out.push_back(local.substr(0, local.find(':')));
        }
    }
    return out;
}

bool isLoopback(const std::string& hex) {
    return hex == "0100007F" || hex == "00000000000000000000000001000000" ||
           hex == "0000000000000000FFFF00000100007F";
}

// Follows redirects and keeps the cookies they set, as a browser does.
std::string fetch(const std::string& address, long* status) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    *status = curl_easy_perform(curl) == CURLE_OK ? 0 : -1;
    if (*status == 0) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(curl);
    return body;
}


// The names of the viewable windows under root, at any depth.
void viewableNames(::Display* x, Window window, std::vector<std::string>* out) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(x, window, &name) && name) {
            out->push_back(name);
            XFree(name);
        }
        XTextProperty text;
        if (XGetTextProperty(x, window, &text, XInternAtom(x, "_NET_WM_NAME", False)) && text.value) {
            out->push_back(reinterpret_cast<const char*>(text.value));
            XFree(text.value);
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) viewableNames(x, children[i], out);
    if (children) XFree(children);
}

// Waits until a viewable window's name holds the text, woken by the
// server's map and property events.
bool waitForWindow(::Display* x, const std::string& title, int ms) {
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask | PropertyChangeMask);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == MapNotify) XSelectInput(x, event.xmap.window, PropertyChangeMask);
        }
        std::vector<std::string> names;
        viewableNames(x, DefaultRootWindow(x), &names);
        for (const auto& name : names)
            if (name.find(title) != std::string::npos) return true;
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        // A wait with its own limit; a window may also change without an
        // event that reaches us, so look again every quarter second.
        const int left = remainingMs(end);
        if (left == 0) return false;
        ::poll(&p, 1, std::min(left, 250));
    }
}

class RunCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Orphans of the command (JUX, the display server) come to this
        // process, so their end can be seen and they leave no zombies.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        folder_ = fs::temp_directory_path() / ("vlk-runcommand-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        for (const char* sub : {"runtime", "config", "settings", "cache", "data"}) fs::create_directories(folder_ / sub);
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    }
    void TearDown() override {
        // Whatever the command started is this process's descendant (it is
        // their subreaper), also when a test stopped before naming them.
        const auto started = descendantsOf(::getpid());
        leftovers_.insert(started.begin(), started.end());
        for (pid_t pid : leftovers_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    // The command's environment: the user's session without the tests'
    // headless switch, in folders of the test's own.
    std::map<std::string, std::string> baseChanges() const {
        return {
            {"VLK_HEADLESS", ""},
            {"VLK_BUILD_DIR", VLK_BUILD_TREE},
            {"VLK_RUNTIME_DIR", (folder_ / "runtime").string()},
            {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
            {"XDG_CONFIG_HOME", (folder_ / "config").string()},
            {"XDG_CACHE_HOME", (folder_ / "cache").string()},
            {"XDG_DATA_HOME", (folder_ / "data").string()},
            {"VLK_SETTINGS_ROOT", (folder_ / "settings").string()},
        };
    }
    std::vector<std::string> command() const { return {"/bin/bash", std::string(VLK_SOURCE_TREE) + "/scripts/run.sh", "--no-build"}; }

    fs::path folder_;
    std::set<pid_t> leftovers_;
};

// Without a screen the X server serves VNC only on a socket in the runtime
// folder (0600 in a folder of 0700) and X only to holders of its cookie
// (0600); the gate in front of it is the one TCP listener of the display,
// on 127.0.0.1, and serves noVNC's page only with the token of the address
// run.sh prints. (Settings that name no portal make it a demo: the local
// portal listens on 127.0.0.1 too, and ends with the rest.)
TEST_F(RunCommandTest, WithoutScreenServesTheDisplayBehindTheTokenAndStopsAll) {
    auto changes = baseChanges();
    changes["DISPLAY"] = "";
    changes["WAYLAND_DISPLAY"] = "";
    Child run(command(), environmentWith(changes));
    ASSERT_GT(run.pid(), 0);

    std::string address, origin;
    ASSERT_TRUE(run.waitForOutput(std::regex(R"((http://127\.0\.0\.1:[0-9]+)/\?token=[0-9a-f]{32}\b)"), 60000, &address,
                                  &origin))
        << run.output();
    std::string number;
    ASSERT_TRUE(run.waitForOutput(std::regex("opened the X11 display :([0-9]+)"), 60000, nullptr, &number))
        << run.output();

    long status = 0;
    const std::string page = fetch(address, &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(page.find("noVNC"), std::string::npos) << page.substr(0, 400);
    const std::string refused = fetch(origin + "/vnc.html", &status);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(refused.find("noVNC"), std::string::npos) << refused.substr(0, 400);
    const fs::path display = folder_ / "runtime" / "display";
    EXPECT_EQ(fs::status(display).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_socket(display / "vnc.sock"));
    EXPECT_EQ(fs::status(display / "vnc.sock").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(display / "Xauthority").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The X server's cookie opens the display; nothing else does.
    ::setenv("XAUTHORITY", (display / "Xauthority").c_str(), 1);
    ::Display* x = XOpenDisplay((":" + number).c_str());
    EXPECT_NE(x, nullptr);
    if (x) XCloseDisplay(x);
    ::setenv("XAUTHORITY", (folder_ / "none").c_str(), 1);
    x = XOpenDisplay((":" + number).c_str());
    EXPECT_EQ(x, nullptr) << "the display opened without its cookie";
    if (x) XCloseDisplay(x);
    ::unsetenv("XAUTHORITY");

    const auto processes = descendantsOf(run.pid());
    leftovers_ = processes;
    std::set<std::string> names;
    for (pid_t pid : processes) names.insert(commandOf(pid));
    EXPECT_TRUE(names.count("Xtigervnc")) << run.output();
    EXPECT_TRUE(names.count("JUX")) << run.output();
    EXPECT_TRUE(names.count("JUXDisplayGate")) << run.output();
    EXPECT_TRUE(names.count("veltmark-localp")) << run.output();
    for (pid_t pid : processes) {
        const auto listening = listeningAddresses({pid});
        if (commandOf(pid) != "JUXDisplayGate" && commandOf(pid) != "veltmark-localp") {
            EXPECT_TRUE(listening.empty()) << commandOf(pid) << " listens on TCP";
        }
        for (const auto& local : listening) EXPECT_TRUE(isLoopback(local)) << local;
    }

    const auto end = Clock::now() + std::chrono::seconds(30);
    run.signal(SIGTERM);
    EXPECT_TRUE(run.endsWithin(remainingMs(end)));
    for (pid_t pid : processes) EXPECT_TRUE(Child::waitProcess(pid, remainingMs(end))) << commandOf(pid);
    // The display's cookie, socket and log went with it.
    EXPECT_FALSE(fs::exists(display)) << "the display's folder stayed";
}

TEST_F(RunCommandTest, WithScreenShowsTheMainWindowThere) {
    testsupport::PrivateXvfb server(1024, 768);
    ASSERT_FALSE(server.display().empty()) << server.failure();
    ::Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);

    auto changes = baseChanges();
    changes["DISPLAY"] = server.display();
    changes["WAYLAND_DISPLAY"] = "";
    Child run(command(), environmentWith(changes));
    ASSERT_GT(run.pid(), 0);
    EXPECT_TRUE(waitForWindow(x, "Veltmark Online", 90000)) << run.output();
    EXPECT_TRUE(run.waitForOutput(std::regex("opened the X11 display " + server.display()), 1000)) << run.output();
    leftovers_ = descendantsOf(run.pid());

    run.signal(SIGTERM);
    EXPECT_TRUE(run.endsWithin(30000)) << run.output();
    XCloseDisplay(x);
}

}  // namespace
