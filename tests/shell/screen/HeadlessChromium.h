#pragma once
// Headless Chromium as the screen tests' web browser, driven over the
// DevTools pipe (JSON messages ending in a zero byte on its file
// descriptors 3 and 4, no WebSocket needed): it opens pages at a viewport
// size, runs scripts in them, clicks and types as a user's browser sends
// it, and takes screenshots.
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/shell/screen/JuxScreen.h"

namespace juxscreen {

std::string jsonString(const std::string& text);
// The text of the first "name":"..." in the message (simple escapes and
// \u escapes of the basic plane).
std::optional<std::string> jsonField(const std::string& message, const std::string& name);
std::string base64Decode(const std::string& text);
Image decodePng(const std::string& bytes);

class Chromium {
public:
    explicit Chromium(int width = 1280, int height = 800);
    ~Chromium();
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    bool ready() const { return !session_.empty(); }

    void navigate(const std::string& url);
    // The page's size (its window.innerWidth and innerHeight) becomes this,
    // as when the user sizes the browser's window.
    void setViewport(int width, int height);
    std::pair<int, int> viewport();

    // The value of a script that answers a text (or a number, as text).
    std::string evaluate(const std::string& script);

    // Input comes at a person's pace: a key event every 40 ms (about twelve
    // keys a second), a click followed by 200 ms before anything else. A
    // program that reads its input as it comes (a web page's key queue,
    // the modifiers' state as a key is translated) meets nothing faster
    // from a person, and a machine's burst tests something else.
    static constexpr int kKeyPauseMs = 40;
    static constexpr int kClickPauseMs = 200;

    // A left click at the page's coordinates.
    void click(double x, double y);
    // One key as a browser sends it: key is the DOM key value ("a", "€",
    // "Dead", "AltGraph", "Control"), code the physical key ("KeyE"),
    // modifiers DevTools' bits (1 Alt, 2 Ctrl, 8 Shift); text is what the
    // key types, if anything.
    void key(bool down, const std::string& key, const std::string& code, int keyCode, int modifiers = 0,
             const std::string& text = {});
    // Down and up.
    void press(const std::string& key, const std::string& code, int keyCode, int modifiers = 0,
               const std::string& text = {});
    // A shortcut: Ctrl and a letter (Ctrl+A, Ctrl+C, Ctrl+V).
    void control(char letter);

    Image screenshot();
    // The page as a PNG file (for a failing test's report).
    void saveScreenshot(const std::filesystem::path& file);

private:
    std::string call(const std::string& method, const std::string& params, bool inSession = false, int ms = 10000);

    std::filesystem::path profile_;
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int last_ = 0;
    std::string session_;
    std::string buffer_;
};

}  // namespace juxscreen
