// Headless Chromium over the DevTools pipe.
#include "tests/shell/screen/HeadlessChromium.h"

#include <charconv>
#include <fstream>

namespace juxscreen {

namespace {

// Starts a headless Chromium as a child process and drives its first page through JSON commands on
// a pair of pipes. The constructor spawns the browser, finds the page target and attaches to it;
// the session id it gets back marks the page commands that follow. Navigation, input, scripts and
// screenshots are built as JSON text and go through call(), which blocks until the matching answer
// or its deadline. Answers are searched as text rather than parsed, and a failed call comes back
// as an empty string, which the callers turn into an empty or zero result.
template <typename Number>
std::string numberText(Number value) {
    char digits[32];
    // to_chars ignores the locale, so a double such as 12.5 keeps its dot and stays valid JSON.
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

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

// Matches the key as text at any depth, with no space around the colon. A number or object under
// that name isn't found, and a string without its closing quote gives nullopt; an empty string is
// a valid result.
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
            if (e == 'u' && i + 4 < message.size()) {
                unsigned code = 0;
                std::from_chars(message.data() + i + 1, message.data() + i + 5, code, 16);
                // Skips to the last hex digit; the loop's own step then passes it.
                i += 4;
                // UTF-8 of a character of the basic plane.
                if (code < 0x80) {
                    out += char(code);
                } else if (code < 0x800) {
                    out += char(0xC0 | (code >> 6));
                    out += char(0x80 | (code & 0x3F));
                } else {
                    // The euro sign, 20AC, becomes the bytes E2 82 AC.
                    out += char(0xE0 | (code >> 12));
                    out += char(0x80 | ((code >> 6) & 0x3F));
                    out += char(0x80 | (code & 0x3F));
                }
                continue;
            }
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// Collects six bits per character and emits a byte once eight are there: "TWFu" gives "Man".
// Padding and line breaks are skipped, and bits left over at the end are dropped.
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
        // Old bits may shift out at the top; at most the low 12 are still needed.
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
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer from it: three bytes a pixel,
    // rows without padding.
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    // Packs each pixel as 0xRRGGBB, so 255, 128, 0 becomes 0xFF8000.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return image;
}

// Each early return leaves session_ empty, which is how ready() reports a failed start.
Chromium::Chromium(int width, int height) {
    profile_ = fs::temp_directory_path() / ("vlk-juxscreen-chromium-" + numberText(::getpid()));
    fs::remove_all(profile_);
    int commands[2], answers[2];
    // Close-on-exec keeps these descriptors out of the browser; only the copies made as 3 and 4
    // below survive the exec.
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
    const std::vector<std::string> args = {
        "/usr/bin/chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile_.string(),
        "--window-size=" + numberText(width) + "," + numberText(height), "--remote-debugging-pipe",
        "about:blank"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The browser leads a process group of its own, so the destructor can kill its helper
    // processes with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    // The pointers refer into args, which has to outlive the spawn.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(commands[0]);
    ::close(answers[1]);
    // With the child's ends closed here, a read in call() sees the end of the pipe when the
    // browser dies instead of waiting for the deadline.
    to_ = commands[1];
    from_ = answers[0];
    if (pid_ <= 0) return;
    const std::string targets = call("Target.getTargets", "{}");
    const auto page = targets.find("\"type\":\"page\"");
    const std::string before = page == std::string::npos ? std::string() : targets.substr(0, page);
    // A target's id stands before its type, so the last id ahead of the first page type belongs to
    // that page.
    const auto id = before.rfind("\"targetId\":\"");
    if (id == std::string::npos) return;
    const std::string target = *jsonField(targets.substr(id), "targetId");
    // In flat mode, page commands use the same pipe and only add the session id.
    session_ = jsonField(call("Target.attachToTarget", "{\"targetId\":" + jsonString(target) + ",\"flatten\":true}"),
                         "sessionId")
                   .value_or("");
    if (!session_.empty()) setViewport(width, height);
}

// The browser is killed and reaped before its profile is removed. The error code keeps remove_all
// from throwing out of the destructor.
Chromium::~Chromium() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(profile_, ec);
}

// Returns on the command's answer, not when the page has finished loading; callers poll for what
// they expect.
void Chromium::navigate(const std::string& url) { call("Page.navigate", "{\"url\":" + jsonString(url) + "}", true); }

// A scale factor of 1 makes one screenshot pixel equal one page pixel.
void Chromium::setViewport(int width, int height) {
    call("Emulation.setDeviceMetricsOverride",
         "{\"width\":" + numberText(width) + ",\"height\":" + numberText(height) +
             ",\"deviceScaleFactor\":1,\"mobile\":false}",
         true);
}

std::pair<int, int> Chromium::viewport() {
    const std::string size = evaluate("innerWidth + ',' + innerHeight");
    int width = 0, height = 0;
    const auto comma = size.find(',');
    if (comma == std::string::npos) return {0, 0};
    std::from_chars(size.data(), size.data() + comma, width);
    std::from_chars(size.data() + comma + 1, size.data() + size.size(), height);
    return {width, height};
}

// String() turns a number such as 42 into "42", as jsonField only finds quoted values. The script
// must be a single expression, since it becomes an argument.
std::string Chromium::evaluate(const std::string& script) {
    const std::string answer =
        call("Runtime.evaluate", "{\"expression\":" + jsonString("String(" + script + ")") + ",\"returnByValue\":true}",
             true);
    return jsonField(answer, "value").value_or("");
}

void Chromium::click(double x, double y) {
    const std::string at = ",\"x\":" + numberText(x) + ",\"y\":" + numberText(y);
    // The pointer arrives before the button goes down, as with a real mouse.
    call("Input.dispatchMouseEvent", "{\"type\":\"mouseMoved\"" + at + "}", true);
    call("Input.dispatchMouseEvent", "{\"type\":\"mousePressed\",\"button\":\"left\",\"clickCount\":1" + at + "}", true);
    call("Input.dispatchMouseEvent", "{\"type\":\"mouseReleased\",\"button\":\"left\",\"clickCount\":1" + at + "}",
         true);
    ::usleep(kClickPauseMs * 1000);
}

void Chromium::key(bool down, const std::string& key, const std::string& code, int keyCode, int modifiers,
                   const std::string& text) {
    // rawKeyDown announces a key that types nothing; keyDown with text also inserts the character.
    std::string params = "{\"type\":\"" + std::string(down ? (text.empty() ? "rawKeyDown" : "keyDown") : "keyUp") +
                         "\",\"key\":" + jsonString(key) + ",\"code\":" + jsonString(code) +
                         ",\"windowsVirtualKeyCode\":" + numberText(keyCode) +
                         ",\"modifiers\":" + numberText(modifiers);
    if (down && !text.empty()) params += ",\"text\":" + jsonString(text) + ",\"unmodifiedText\":" + jsonString(text);
    call("Input.dispatchKeyEvent", params + "}", true);
    ::usleep(kKeyPauseMs * 1000);
}

void Chromium::press(const std::string& name, const std::string& code, int keyCode, int modifiers,
                     const std::string& text) {
    key(true, name, code, keyCode, modifiers, text);
    key(false, name, code, keyCode, modifiers);
}

// Takes a lower-case letter: 'c' gives KeyC and key code 67. Control carries its own bit when
// pressed and none when released, and the letter has no text, so it isn't typed.
void Chromium::control(char letter) {
    const std::string upper(1, char(letter - 'a' + 'A'));
    key(true, "Control", "ControlLeft", 17, 2);
    press(std::string(1, letter), "Key" + upper, letter - 'a' + 'A', 2);
    key(false, "Control", "ControlLeft", 17, 0);
}

Image Chromium::screenshot() {
    const std::string answer = call("Page.captureScreenshot", "{\"format\":\"png\"}", true, 20000);
    return decodePng(base64Decode(jsonField(answer, "data").value_or("")));
}

// Writes the PNG bytes as they came, without decoding them.
void Chromium::saveScreenshot(const std::filesystem::path& file) {
    const std::string answer = call("Page.captureScreenshot", "{\"format\":\"png\"}", true, 20000);
    std::ofstream(file, std::ios::binary) << base64Decode(jsonField(answer, "data").value_or(""));
}

// Handles one command at a time. Messages ahead of the answer, such as events or late answers to
// calls that timed out, are discarded.
std::string Chromium::call(const std::string& method, const std::string& params, bool inSession, int ms) {
    const int id = ++last_;
    std::string message = "{\"id\":" + numberText(id) + ",\"method\":" + jsonString(method) + ",\"params\":" + params;
    if (inSession) message += ",\"sessionId\":" + jsonString(session_);
    message += "}";
    message.push_back('\0');
    if (::write(to_, message.data(), message.size()) != ssize_t(message.size())) return {};
    // The comma keeps id 1 from matching 12.
    const std::string mark = "{\"id\":" + numberText(id) + ",";
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        for (size_t zero; (zero = buffer_.find('\0')) != std::string::npos;) {
            std::string one = buffer_.substr(0, zero);
            // An incomplete message stays in buffer_ for the next read or call.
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

}  // namespace juxscreen
