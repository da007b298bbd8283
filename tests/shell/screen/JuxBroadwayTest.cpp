// README's run command on a machine without a screen: JUX on GTK's
// Broadway display server behind the gate, the tokened page opened in
// headless Chromium, driven
// over the DevTools pipe (JSON messages ending in a zero byte on file
// descriptors 3 and 4, no WebSocket needed). The screenshot shows the main
// window at its place and size with its skinned caption, the toolbar page,
// the "not reachable" page and the status-bar page; an error box
// stands in the middle of the page; Ctrl+C ends everything without a crash
// report.
#include <png.h>
#include <poll.h>
#include <spawn.h>

#include <optional>

#include "tests/shell/screen/JuxScreen.h"
// A round waits up to minutes for the program (its label command alone a
// minute); a hang still ends with the test's name and stack.
#define VLK_HANG_WATCH_SECONDS 200
#include "tests/support/HangWatch.h"

namespace juxscreen {
namespace {

// ---------------------------------------------------------------- codings

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The text of the first "name":"..." in the message (simple escapes only).
std::optional<std::string> jsonField(const std::string& message, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const auto at = message.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::string out;
    for (size_t i = at + key.size(); i < message.size(); ++i) {
        const char c = message[i];
        if (c == '"') return out;
        if (c == '\\' && i + 1 < message.size()) {
            const char e = message[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

std::string base64Decode(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        if (v < 0) continue;
        value = (value << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xFF);
        }
    }
    return out;
}

Image decodePng(const std::string& bytes) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return image;
}

// ---------------------------------------------------------------- the browser

// Headless Chromium driven over --remote-debugging-pipe: it reads commands
// on its descriptor 3 and answers on 4.
class Chromium {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 900;

    Chromium() {
        profile_ = fs::temp_directory_path() / ("vlk-juxscreen-chromium-" + std::to_string(::getpid()));
        fs::remove_all(profile_);
        int commands[2], answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
        const std::vector<std::string> args = {
            "/usr/bin/chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile_.string(), "--window-size=1280,900", "--remote-debugging-pipe", "about:blank"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
        posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(commands[0]);
        ::close(answers[1]);
        to_ = commands[1];
        from_ = answers[0];
        if (pid_ <= 0) return;
        const std::string targets = call("Target.getTargets", "{}");
        const auto page = targets.find("\"type\":\"page\"");
        const std::string before = page == std::string::npos ? std::string() : targets.substr(0, page);
        const auto id = before.rfind("\"targetId\":\"");
        if (id == std::string::npos) return;
        const std::string target = *jsonField(targets.substr(id), "targetId");
        session_ = jsonField(call("Target.attachToTarget", "{\"targetId\":" + jsonString(target) + ",\"flatten\":true}"),
                             "sessionId")
                       .value_or("");
    }
    ~Chromium() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(profile_, ec);
    }
    bool ready() const { return !session_.empty(); }

    void navigate(const std::string& url) { call("Page.navigate", "{\"url\":" + jsonString(url) + "}", true); }

    // The value of a script that answers a text.
    std::string evaluate(const std::string& script) {
        const std::string answer =
            call("Runtime.evaluate", "{\"expression\":" + jsonString(script) + ",\"returnByValue\":true}", true);
        return jsonField(answer, "value").value_or("");
    }

    // The page's canvases (Broadway's windows) as left,top,width,height.
    std::vector<Box> canvases() {
        std::vector<Box> out;
        const std::string text = evaluate(
            "Array.from(document.querySelectorAll('canvas')).filter(c => { const s = getComputedStyle(c); "
            "return s.display !== 'none' && s.visibility !== 'hidden'; }).map(c => { const r = c.getBoundingClientRect(); "
            "return [r.left, r.top, r.width, r.height].map(Math.round).join(','); }).join(';')");
        std::stringstream all(text);
        std::string one;
        while (std::getline(all, one, ';')) {
            int v[4] = {};
            if (std::sscanf(one.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) == 4)
                out.push_back({v[0], v[1], v[0] + v[2], v[1] + v[3]});
        }
        return out;
    }

    // The page's own size (the screen Broadway gives its windows).
    std::pair<int, int> viewport() {
        int width = 0, height = 0;
        std::sscanf(evaluate("innerWidth + ',' + innerHeight").c_str(), "%d,%d", &width, &height);
        return {width, height};
    }

    Image screenshot() {
        const std::string answer = call("Page.captureScreenshot", "{\"format\":\"png\"}", true, 20000);
        return decodePng(base64Decode(jsonField(answer, "data").value_or("")));
    }

private:
    // Sends one command and waits for its answer (events are skipped).
    std::string call(const std::string& method, const std::string& params, bool inSession = false, int ms = 10000) {
        const int id = ++last_;
        std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + jsonString(method) + ",\"params\":" + params;
        if (inSession) message += ",\"sessionId\":" + jsonString(session_);
        message += "}";
        message.push_back('\0');
        if (::write(to_, message.data(), message.size()) != ssize_t(message.size())) return {};
        const std::string mark = "{\"id\":" + std::to_string(id) + ",";
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (size_t zero; (zero = buffer_.find('\0')) != std::string::npos;) {
                std::string one = buffer_.substr(0, zero);
                buffer_.erase(0, zero + 1);
                if (one.rfind(mark, 0) == 0) return one;
            }
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, remainingMs(end)) <= 0) return {};
            char chunk[65536];
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, size_t(n));
        }
    }

    fs::path profile_;
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int last_ = 0;
    std::string session_;
    std::string buffer_;
};

Chromium& browser() {
    static Chromium c;
    return c;
}

// Polls until done() holds or the time is up, reading the run's output.
bool waitFor(JuxRun& run, const std::function<bool()>& done, int ms, int pollMs = 250) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= end) return false;
        run.child().drain();
        ::usleep(useconds_t(pollMs) * 1000);
    }
}

bool sized(const Box& b, int width, int height) { return b.right - b.left == width && b.bottom - b.top == height; }

// Windows the page shows beside the main window (Broadway's 1x1 canvas
// of its own aside).
std::vector<Box> otherWindows(const std::vector<Box>& all) {
    std::vector<Box> out;
    for (const Box& b : all)
        if (!sized(b, kMainWidth, kMainHeight) && b.right - b.left > 20 && b.bottom - b.top > 20) out.push_back(b);
    return out;
}

std::string describe(const std::vector<Box>& boxes) {
    std::string out;
    for (const Box& b : boxes)
        out += std::to_string(b.right - b.left) + "x" + std::to_string(b.bottom - b.top) + " at " + std::to_string(b.left) +
               "," + std::to_string(b.top) + "\n";
    return out;
}

class JuxOnBroadway : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/chromium") || !fs::exists("/usr/bin/broadwayd")) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << "chromium and broadwayd are needed under CI (scripts/install-deps.sh)";
            GTEST_SKIP() << "no chromium or broadwayd";
        }
        ASSERT_TRUE(browser().ready()) << "headless Chromium did not start";
    }

    // Starts the run command without a screen and opens the address it
    // prints, with its token, once the program has shown its window.
    std::string start(JuxRun& run, bool waitForWindow) {
        run.startRunCommand("");
        std::string address;
        EXPECT_TRUE(run.child().waitForOutput(std::regex(R"(open (http://127\.0\.0\.1:[0-9]+/\?token=[0-9a-f]{32})\b)"),
                                              20000, nullptr, &address))
            << run.child().output();
        if (waitForWindow) {
            EXPECT_TRUE(run.child().waitForOutput(std::regex("main window shown"), 45000)) << run.child().output();
        }
        run.noteDescendants();
        if (!address.empty()) browser().navigate(address);
        return address;
    }

    // Ctrl+C on the run command: JUX, the display server and the gate end,
    // nothing is left, no crash is reported and no sanitizer spoke.
    void ctrlC(JuxRun& run) {
        run.noteDescendants();
        browser().navigate("about:blank");
        run.child().signalGroup(SIGINT);
        EXPECT_TRUE(run.child().endsWithin(20000)) << run.child().output();
        const std::string& out = run.child().output();
        EXPECT_EQ(out.find("Aborted"), std::string::npos) << out;
        EXPECT_EQ(out.find("core dumped"), std::string::npos) << out;
        for (pid_t pid : run.started()) EXPECT_TRUE(Child::waitProcess(pid, 10000)) << vlk::testsupport::commandOf(pid);
        const std::string report = run.sanitizerReport();
        EXPECT_TRUE(report.empty()) << report;
    }
};

// The program centres its window on the screen it knows when it starts:
// Broadway has none until a browser shows it, so the window system's
// default screen of 1024 x 768 (left = half the rest, top = a third).
TEST_F(JuxOnBroadway, FiveStartsShowTheMainWindowAtItsPlaceWithItsPages) {
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("start " + std::to_string(round));
        JuxRun run;
        writeSettings(run);
        if (start(run, true).empty()) return;
        std::vector<Box> all;
        ASSERT_TRUE(waitFor(run, [&] {
            all = browser().canvases();
            return std::any_of(all.begin(), all.end(), [](const Box& b) { return sized(b, kMainWidth, kMainHeight); });
        }, 30000)) << "no canvas of the main window's size:\n" << describe(all) << run.child().output();
        const Box main = *std::find_if(all.begin(), all.end(), [](const Box& b) { return sized(b, kMainWidth, kMainHeight); });
        EXPECT_NEAR(main.left, (1024 - kMainWidth) / 2, 1);
        EXPECT_NEAR(main.top, (768 - kMainHeight) / 3, 1);
        EXPECT_TRUE(otherWindows(all).empty()) << describe(all) << run.logTail();
        std::vector<std::string> faults;
        EXPECT_TRUE(waitFor(run, [&] {
            const Image shot = browser().screenshot();
            faults = shot.width > 0 ? mainWindowFaults(shot, main.left, main.top)
                                    : std::vector<std::string>{"no screenshot"};
            return faults.empty() && run.log().find("naverr.htm") != std::string::npos;
        }, 30000, 500)) << joined(faults) << run.logTail();
        EXPECT_TRUE(otherWindows(browser().canvases()).empty()) << describe(browser().canvases()) << run.logTail();
        ctrlC(run);
    }
}

// A saved window width past the number range is reported while the window
// loads: the box stands in the middle of the page, also when the page was
// opened only after the program started.
TEST_F(JuxOnBroadway, AnErrorBoxStandsInTheMiddleOfThePage) {
    JuxRun run;
    writeSettings(run, {{"WindowPositionSize", "0.99999999999.1000.10.10"}});
    if (start(run, false).empty()) return;
    std::vector<Box> boxes;
    std::pair<int, int> page;
    EXPECT_TRUE(waitFor(run, [&] {
        boxes = otherWindows(browser().canvases());
        page = browser().viewport();
        if (boxes.size() != 1) return false;
        const int x = (boxes[0].left + boxes[0].right) / 2, y = (boxes[0].top + boxes[0].bottom) / 2;
        return std::abs(x - page.first / 2) <= 2 && std::abs(y - page.second / 2) <= 2;
    }, 40000)) << "the page is " << page.first << "x" << page.second << ":\n"
               << describe(browser().canvases()) << run.child().output() << run.logTail();
    ctrlC(run);
}

}  // namespace
}  // namespace juxscreen
