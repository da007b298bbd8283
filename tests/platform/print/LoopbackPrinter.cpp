#include "tests/platform/print/LoopbackPrinter.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/platform/print/PrintTestSupport.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace printtest {

namespace fs = std::filesystem;

namespace {

// Starting daemons takes its time on a loaded machine; these are limits,
// never expectations.
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kJobLimit = std::chrono::seconds(60);

bool waitUntil(std::chrono::steady_clock::duration limit, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

std::string lastLines(const fs::path& log, size_t count) {
    std::vector<std::string> lines;
    std::stringstream in(readFile(log));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) out += "\n  " + lines[i];
    return out;
}

bool accepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

}  // namespace

LoopbackPrinter::LoopbackPrinter() {
    folder_ = makeTempFolder("vlk-ipp");
    if (folder_.empty()) {
        failure_ = "no temporary folder for the printer";
        return;
    }
    spool_ = folder_ / "spool";
    fs::create_directories(spool_);
    if (!start()) {
        stop(printer_);
        stop(bus_);
    }
}

LoopbackPrinter::~LoopbackPrinter() {
    stop(printer_);
    stop(bus_);
    if (!folder_.empty()) removeTempFolder(folder_);
}

std::vector<pid_t> LoopbackPrinter::processes() const {
    std::vector<pid_t> out;
    for (const Child* c : {&bus_, &printer_})
        if (c->pid > 0) out.push_back(c->pid);
    return out;
}

std::string LoopbackPrinter::uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }

int LoopbackPrinter::lastJobId() const {
    http_t* http =
        httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
    if (!http) return 0;
    int last = 0;
    for (const char* which : {"not-completed", "completed"}) {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri().c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, which);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
        for (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER); a;
             a = ippFindNextAttribute(response, "job-id", IPP_TAG_INTEGER))
            last = std::max(last, ippGetInteger(a, 0));
        ippDelete(response);
    }
    httpClose(http);
    return last;
}

bool LoopbackPrinter::failWith(const std::string& what, const Child* c) {
    failure_ = what;
    if (c && !c->log.empty()) failure_ += ":" + lastLines(c->log, 15);
    return false;
}

bool LoopbackPrinter::start() {
    for (const char* program : {"dbus-daemon", "ippeveprinter"})
        if (findProgram(program).empty())
            return failWith(std::string(program) + " is not installed (scripts/install-deps.sh installs it)");
    return startBus() && startPrinter();
}

LoopbackPrinter::Child LoopbackPrinter::spawn(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& extraEnv,
                                              const std::string& logName) {
    Child c;
    c.log = folder_ / logName;
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string key = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const auto& x : extraEnv) overridden = overridden || x.compare(0, key.size() + 1, key + "=") == 0;
        if (!overridden) env.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string logPath = c.log.string();
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Whatever happens to the test process, the daemon goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    c.pid = pid;
    return c;
}

bool LoopbackPrinter::alive(const Child& c) {
    if (c.pid <= 0) return false;
    int status = 0;
    return ::waitpid(c.pid, &status, WNOHANG) == 0;
}

void LoopbackPrinter::stop(Child& c) {
    if (c.pid <= 0) return;
    int status = 0;
    if (::waitpid(c.pid, &status, WNOHANG) == 0) {
        ::kill(c.pid, SIGTERM);
        bool gone = waitUntil(std::chrono::seconds(5), [&] { return ::waitpid(c.pid, &status, WNOHANG) != 0; });
        if (!gone) {
            ::kill(c.pid, SIGKILL);
            ::waitpid(c.pid, &status, 0);
        }
    }
    c.pid = -1;
}

bool LoopbackPrinter::startBus() {
    const fs::path socket = folder_ / "system_bus_socket";
    const fs::path config = folder_ / "system-bus.conf";
    // A system bus that lets everybody own and call anything: only this
    // folder's daemons ever connect to it.
    writeFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>system</type>\n"
              "  <listen>unix:path=" + socket.string() + "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow user=\"*\"/>\n"
              "    <allow own=\"*\"/>\n"
              "    <allow send_type=\"method_call\"/>\n"
              "    <allow send_type=\"signal\"/>\n"
              "    <allow send_type=\"method_return\"/>\n"
              "    <allow send_type=\"error\"/>\n"
              "    <allow receive_type=\"method_call\"/>\n"
              "    <allow receive_type=\"signal\"/>\n"
              "    <allow receive_type=\"method_return\"/>\n"
              "    <allow receive_type=\"error\"/>\n"
              "  </policy>\n"
              "</busconfig>\n");
    busAddress_ = "unix:path=" + socket.string();
    bus_ = spawn({findProgram("dbus-daemon"), "--config-file=" + config.string(), "--nofork", "--nopidfile"}, {},
                 "dbus.log");
    if (!waitUntil(kStartLimit, [&] { return fs::exists(socket) || !alive(bus_); }) || !alive(bus_))
        return failWith("the private D-Bus system bus did not start", &bus_);
    return true;
}

bool LoopbackPrinter::startPrinter() {
    const fs::path script = folder_ / "record-job.sh";
    writeFile(script,
              "#!/bin/sh\n"
              "# Keeps the job's IPP attributes beside its document.\n"
              "env | grep '^IPP_' > \"$1.env.part\" && mv \"$1.env.part\" \"$1.env\"\n");
    ::chmod(script.c_str(), 0755);
    // The port is free when chosen; should another program take it first,
    // the printer dies and the next attempt takes another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freeLoopbackPort();
        // "-r off": no DNS-SD registration, so no mDNS responder and nothing
        // on a multicast socket; the printer still wants a system bus.
        printer_ = spawn({findProgram("ippeveprinter"), "-n", "localhost", "-p", std::to_string(port_), "-d",
                          spool_.string(), "-k", "-r", "off", "-f", "application/pdf", "-c", script.string(),
                          "VeltmarkTest"},
                         {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress_, "HOME=" + folder_.string()}, "ippeveprinter.log");
        if (waitUntil(kStartLimit, [&] { return !alive(printer_) || accepts(port_); }) && alive(printer_)) return true;
        stop(printer_);
    }
    return failWith("ippeveprinter did not start", &printer_);
}

fs::path LoopbackPrinter::document(int jobId) const {
    const std::string prefix = std::to_string(jobId) + "-";
    fs::path found;
    waitUntil(kJobLimit, [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(spool_, ec)) {
            std::string name = e.path().filename().string();
            if (name.starts_with(prefix) && name.ends_with(".pdf.env")) {
                found = spool_ / name.substr(0, name.size() - 4);
                return true;
            }
        }
        return false;
    });
    return found;
}

std::map<std::string, std::string> LoopbackPrinter::jobAttributes(int jobId) const {
    std::map<std::string, std::string> out;
    fs::path doc = document(jobId);
    if (doc.empty()) return out;
    std::stringstream in(readFile(doc.string() + ".env"));
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

}  // namespace printtest
