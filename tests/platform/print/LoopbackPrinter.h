#pragma once
// A real IPP printer on 127.0.0.1 for the spooler tests: ippeveprinter
// with DNS-SD registration off and a private D-Bus system bus (it will not
// start without a bus). It keeps every document in its spool folder and
// records each job's attributes beside it. Every process it starts is
// stopped by its process id, and dies with the test process if that dies
// first.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace printtest {

class LoopbackPrinter {
public:
    LoopbackPrinter();  // starts everything; see failure()
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    bool running() const { return failure_.empty(); }
    // Why the printer is not running, with the failing program's last words.
    const std::string& failure() const { return failure_; }

    int port() const { return port_; }
    // The processes it started (the bus and the printer), while they run.
    std::vector<pid_t> processes() const;
    std::string uri() const;  // ipp://127.0.0.1:PORT/ipp/print
    // The newest job the printer knows, finished or not; 0 when none.
    int lastJobId() const;

    // The document of a job and the IPP attributes the printer saw, once
    // the printer has finished the job (empty after a generous wait).
    std::filesystem::path document(int jobId) const;
    std::map<std::string, std::string> jobAttributes(int jobId) const;

private:
    struct Child {
        pid_t pid = -1;
        std::filesystem::path log;
    };
    bool start();
    bool startBus();
    bool startPrinter();
    Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                const std::string& logName);
    bool alive(const Child& c);
    void stop(Child& c);
    bool failWith(const std::string& what, const Child* c = nullptr);

    std::filesystem::path folder_;
    std::filesystem::path spool_;
    std::string busAddress_;
    int port_ = 0;
    Child bus_, printer_;
    std::string failure_;
};

}  // namespace printtest
