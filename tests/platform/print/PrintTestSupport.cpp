#include "tests/platform/print/PrintTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/settings/TestHooks.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace printtest {

namespace fs = std::filesystem;
using namespace platform;

namespace {

// CUPS answers from the machine's scheduler unless told otherwise; every
// test of this program talks to a scheduler that is not there, so only
// what the tests set up can appear.
class IsolatedCups : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = makeTempFolder("vlk-cups");
        ::setenv("CUPS_SERVER", (folder_ / "no-scheduler.sock").c_str(), 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
    }
    void TearDown() override { removeTempFolder(folder_); }

private:
    fs::path folder_;
};

[[maybe_unused]] auto* const isolatedCups = ::testing::AddGlobalTestEnvironment(new IsolatedCups);

}  // namespace

bool ciRun() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string findProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

RunResult run(const std::vector<std::string>& argv) {
    RunResult result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(pipeFds[0]);
    return result;
}

namespace {

// The number after "name:" on its line of a tool's report.
std::optional<double> reportNumber(const std::string& report, const std::string& name, size_t skip = 0) {
    size_t at = report.find(name);
    if (at == std::string::npos) return std::nullopt;
    const char* p = report.c_str() + at + name.size();
    const char* end = report.c_str() + report.size();
    while (p < end && (*p == ' ' || *p == ':')) ++p;
    double value = 0;
    for (size_t i = 0;; ++i) {
        auto r = std::from_chars(p, end, value);
        if (r.ec != std::errc()) return std::nullopt;
        if (i == skip) return value;
        p = r.ptr;
        while (p < end && !(*p >= '0' && *p <= '9')) ++p;
    }
}

}  // namespace

std::optional<PdfFacts> pdfFacts(const fs::path& pdf) {
    RunResult r = run({"pdfinfo", pdf.string()});
    if (r.status != 0) return std::nullopt;
    auto pages = reportNumber(r.output, "Pages");
    auto w = reportNumber(r.output, "Page size", 0);
    auto h = reportNumber(r.output, "Page size", 1);
    if (!pages || !w || !h) return std::nullopt;
    return PdfFacts{int(*pages), *w, *h};
}

std::optional<Mark> darkMark(const fs::path& pdf, int page, int dpi) {
    fs::path prefix = pdf.parent_path() / ("raster-" + std::to_string(page));
    std::string pageText = std::to_string(page);
    RunResult r = run({"pdftoppm", "-gray", "-singlefile", "-r", std::to_string(dpi), "-f", pageText, "-l", pageText,
                       pdf.string(), prefix.string()});
    if (r.status != 0) return std::nullopt;
    std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(prefix.string() + ".pgm");
    // Binary grey map: "P5", width, height, maximum, one white space, pixels.
    const char* p = data.c_str();
    const char* end = p + data.size();
    if (data.compare(0, 2, "P5") != 0) return std::nullopt;
    p += 2;
    int header[3] = {};
    for (int& v : header) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        auto res = std::from_chars(p, end, v);
        if (res.ec != std::errc()) return std::nullopt;
        p = res.ptr;
    }
    ++p;
    const int w = header[0], h = header[1];
    if (end - p < ptrdiff_t(w) * h) return std::nullopt;
    Mark m;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (static_cast<unsigned char>(p[size_t(y) * w + x]) < 128) {
                if (m.top < 0) m.top = y;
                if (m.left < 0 || x < m.left) m.left = x;
            }
    return m;
}

int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

void PrintTest::SetUp() {
    root_ = makeTempFolder("vlk-print");
    ASSERT_FALSE(root_.empty());
    ::setenv("VLK_SETTINGS_ROOT", (root_ / "settings").c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    settings::testhooks::reopen();
    pdfFolder_ = root_ / "pdf";
    print::PdfPrinterSettings pdf;
    pdf.folder = fromUtf8(pdfFolder_.string());
    configurePdf(pdf);
}

void PrintTest::TearDown() {
    settings::testhooks::reopen();
    removeTempFolder(root_);
}

void PrintTest::configurePdf(print::PdfPrinterSettings settings) {
    ASSERT_EQ(print::setPdfPrinterSettings(settings), 0);
}

std::vector<fs::path> PrintTest::pdfFiles() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pdfFolder_, ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void drawMark(print::HDC dc, int fromEdge, int size) {
    using namespace platform::gdi;
    int x = MulDiv(fromEdge, GetDeviceCaps(dc, LOGPIXELSX), 254) - GetDeviceCaps(dc, PHYSICALOFFSETX);
    int y = MulDiv(fromEdge, GetDeviceCaps(dc, LOGPIXELSY), 254) - GetDeviceCaps(dc, PHYSICALOFFSETY);
    RECT r{x, y, x + size, y + size};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &r, black);
    DeleteObject(black);
}

BlockBuilder& BlockBuilder::put16(size_t offset, int value) {
    bytes[offset] = Byte(value & 0xFF);
    bytes[offset + 1] = Byte((value >> 8) & 0xFF);
    return *this;
}

BlockBuilder& BlockBuilder::put32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = Byte(value >> (8 * i));
    return *this;
}

BlockBuilder& BlockBuilder::text(size_t offset, const std::string& s) {
    std::copy(s.begin(), s.end(), bytes.begin() + ptrdiff_t(offset));
    return *this;
}

}  // namespace printtest
