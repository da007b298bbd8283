#pragma once
// What the screen tests of the program share: the real JUX started as a user
// starts it (its own folders, a portal that refuses at once, the suite's
// sanitizer options), pictures of the screen and what the main window must
// show in them, and the error reporter's boxes told apart by their captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace juxscreen {

namespace fs = std::filesystem;
using vlk::testsupport::Child;
using vlk::testsupport::Clock;
using vlk::testsupport::remainingMs;

// The main window's size (its design size in pixels) and the frame the
// skin gives it: a caption of 24 pixels, borders of 4 left and bottom, 3
// right.
constexpr int kMainWidth = 965;
constexpr int kMainHeight = 677;
constexpr int kCaption = 24;
constexpr int kBorder = 4;

// The captions of the error reporter's boxes: the component that reports.
inline bool isErrorBoxTitle(const std::string& title) {
    static const std::set<std::string> components = {"JUX",       "Brindlet", "vlkCellEd", "vlkGen",
                                                      "vlkData",   "vlkRights", "vlkClprt", "vlkGF001",
                                                      "vlkR0000",  "kefSysLL", "vlkLngDE", "vlkLngEN"};
    return components.count(title) > 0;
}

// ---------------------------------------------------------------- pictures

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct Box {
    int left, top, right, bottom;
};

inline int red(uint32_t p) { return int(p >> 16) & 0xFF; }
inline int green(uint32_t p) { return int(p >> 8) & 0xFF; }
inline int blue(uint32_t p) { return int(p) & 0xFF; }

// How many pixels of the box (image coordinates, clipped) pass the test.
inline int countPixels(const Image& image, Box b, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int y = std::max(0, b.top); y < std::min(image.height, b.bottom); ++y)
        for (int x = std::max(0, b.left); x < std::min(image.width, b.right); ++x)
            if (test(image.at(x, y))) ++n;
    return n;
}

inline bool bluish(uint32_t p) { return blue(p) > red(p) + 30 && blue(p) > 100; }
inline bool light(uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; }
inline bool near(uint32_t p, uint32_t colour, int within) {
    return std::abs(red(p) - red(colour)) <= within && std::abs(green(p) - green(colour)) <= within &&
           std::abs(blue(p) - blue(colour)) <= within;
}
inline bool paleGrey(uint32_t p) {
    return std::abs(red(p) - green(p)) < 10 && std::abs(green(p) - blue(p)) < 10 && red(p) >= 185 && red(p) <= 248;
}

// What the main window whose top left corner is at (x, y) of the picture
// shows wrong, one line each; empty when it shows the skinned caption with
// its title and three buttons, the toolbar page, the "not reachable" page
// in the portal area, the status-bar page and the resize grip.
// The window may have another size than its own (sized by its grip).
// (Compiled optimised in JuxScreenPixels.cpp: it counts every pixel of the
// window several times over, at each look of a wait.)
std::vector<std::string> mainWindowFaults(const Image& image, int x, int y, int width = kMainWidth,
                                          int height = kMainHeight);

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// ---------------------------------------------------------------- what a run leaves

// Everything below a folder, as paths relative to it.
inline std::set<std::string> contentsOf(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        out.insert(fs::relative(it->path(), folder).string());
    return out;
}

// The lines of a start's or an end's output that a clean one never prints:
// GLib's and GTK's warnings and criticals, WebKit's word on GL, a display
// connection's end, the page bridge's trouble.
inline std::vector<std::string> cleanRunNoise(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (const char* mark : {"CRITICAL", "WARNING", "Disabled hardware acceleration", "Unable to read from",
                                 "page bridge"})
            if (line.find(mark) != std::string::npos) found.push_back(line);
    return found;
}

// ---------------------------------------------------------------- the program

// One start of the program (or of README's run command) in folders of its
// own, against a portal address that refuses at once.
class JuxRun {
public:
    JuxRun() {
        static int count = 0;
        folder_ = fs::temp_directory_path() / ("vlk-juxscreen-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::remove_all(folder_);
        for (const char* sub : {"home", "run", "config", "cache", "data", "settings", "system", "log"})
            fs::create_directories(folder_ / sub);
        fs::permissions(folder_ / "run", fs::perms::owner_all);
    }
    ~JuxRun() {
        if (child_) {
            child_->signal(SIGKILL);
            child_->endsWithin(5000);
        }
        // Whatever it left (a second start, the display server) goes too.
        for (pid_t pid : started_) ::kill(pid, SIGKILL);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    const fs::path& folder() const { return folder_; }

    // The environment: the test's own without the headless switch, in the
    // run's folders; the sanitizer's leak check without thread-local
    // scanning, as WebKit's threads need (tests/platform/web).
    std::map<std::string, std::string> environment(const std::string& display) const {
        const std::string source = VLK_SOURCE_TREE;
        std::map<std::string, std::string> e = {
            {"VLK_HEADLESS", ""},
            {"DISPLAY", display},
            {"WAYLAND_DISPLAY", ""},
            {"GDK_BACKEND", ""},
            {"HOME", (folder_ / "home").string()},
            {"VLK_RUNTIME_DIR", (folder_ / "run").string()},
            {"XDG_RUNTIME_DIR", (folder_ / "run").string()},
            {"XDG_CONFIG_HOME", (folder_ / "config").string()},
            {"XDG_CACHE_HOME", (folder_ / "cache").string()},
            {"XDG_DATA_HOME", (folder_ / "data").string()},
            {"VLK_SETTINGS_ROOT", (folder_ / "settings").string()},
            {"VLK_SYSTEM_ROOT", (folder_ / "system").string()},
            {"VLK_PROGRAM_DIR", std::string(VLK_BUILD_TREE) + "/bin"},
            {"VLK_BUILD_DIR", VLK_BUILD_TREE},
            {"GSETTINGS_BACKEND", "memory"},
            {"NO_AT_BRIDGE", "1"},
            {"LSAN_OPTIONS", "suppressions=" + source + "/tests/support/lsan.supp:print_suppressions=0:use_tls=0"},
        };
        for (const auto& [name, value] : extraEnvironment) e[name] = value;
        return e;
    }
    // Further variables of the program's environment (an empty value
    // removes one).
    std::map<std::string, std::string> extraEnvironment;

    // Starts the program itself with the arguments.
    void startProgram(const std::string& display, const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> args = {std::string(VLK_BUILD_TREE) + "/bin/JUX"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        child_ = std::make_unique<Child>(args, vlk::testsupport::environmentWith(environment(display)));
    }
    // Starts README's run command (without a screen when display is empty),
    // in a process group of its own, as a terminal starts it.
    void startRunCommand(const std::string& display) {
        const std::vector<std::string> args = {"/bin/bash", std::string(VLK_SOURCE_TREE) + "/scripts/run.sh", "--no-build"};
        child_ = std::make_unique<Child>(args, vlk::testsupport::environmentWith(environment(display)), true);
    }
    // A second start with the same folders (it hands its command over).
    std::unique_ptr<Child> startSecond(const std::string& display, const std::vector<std::string>& arguments) {
        std::vector<std::string> args = {std::string(VLK_BUILD_TREE) + "/bin/JUX"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return std::make_unique<Child>(args, vlk::testsupport::environmentWith(environment(display)));
    }

    Child& child() { return *child_; }
    bool running() const { return child_ != nullptr; }

    // Notes what it started, so that the end finds them all.
    void noteDescendants() {
        if (!child_) return;
        const auto now = vlk::testsupport::descendantsOf(child_->pid());
        started_.insert(now.begin(), now.end());
    }
    const std::set<pid_t>& started() const { return started_; }

    // The program's debug log.
    std::string log() const {
        std::string text;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder_ / "log", ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }
    // Its last lines, without the queue's lines of every tick.
    std::string logTail(size_t bytes = 4000) const {
        std::string text;
        std::istringstream lines(log());
        for (std::string line; std::getline(lines, line);)
            if (line.find("ExecuteQueue.Count") == std::string::npos &&
                line.find("premature Property Get SessionID") == std::string::npos)
                text += line + "\n";
        return "\nthe program's log:\n" + (text.size() > bytes ? text.substr(text.size() - bytes) : text);
    }

    // A sanitizer's report in what the program wrote.
    std::string sanitizerReport() {
        if (!child_) return {};
        child_->drain();
        const std::string& out = child_->output();
        for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                 "SUMMARY: UndefinedBehaviorSanitizer"}) {
            const auto at = out.find(mark);
            if (at != std::string::npos) return out.substr(at > 200 ? at - 200 : 0, 4000);
        }
        return {};
    }

    // Asks the program (or the run command) to end as SIGTERM does and
    // waits for it: true when it ended within the time.
    bool stop(int ms = 15000) {
        if (!child_) return true;
        noteDescendants();
        child_->signal(SIGTERM);
        return child_->endsWithin(ms);
    }

private:
    fs::path folder_;
    std::unique_ptr<Child> child_;
    std::set<pid_t> started_;
};

// A member of the running program's command object with one text
// argument, called as another program calls it (through the run's
// channel), on a thread of its own: a box the program shows meanwhile holds
// the call, never the test.
class OutsideCall {
public:
    OutsideCall(const JuxRun& run, std::u16string member, std::u16string argument);
    ~OutsideCall();
    OutsideCall(const OutsideCall&) = delete;
    OutsideCall& operator=(const OutsideCall&) = delete;

    bool done() const { return done_; }
    // Waits for the call to end; the program is killed first when it has
    // not answered, which ends the call.
    void finish(JuxRun& run);
    const std::string& answer() const { return answer_; }
    const std::string& failure() const { return failure_; }

private:
    std::atomic<bool> done_{false};
    std::string answer_, failure_;
    std::thread thread_;
};

// A TCP port on 127.0.0.1 that nothing listens on: the portal refuses at
// once.
int closedPort();

// Writes the settings of a run: the portal at the closed port (or at the
// address given), setup finished (so that closing asks how to end), the
// debug log in the run's folder, and any further values of the user's.
void writeSettings(const JuxRun& run, const std::map<std::string, std::string>& userValues = {},
                   const std::string& portal = {});

}  // namespace juxscreen
