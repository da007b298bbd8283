// Whole labels as the shell asks for them: the real editor over its real
// documents on a host window, the fake server on 127.0.0.1 (one server for
// the run, its connection kept by the data library), the PDF printer into
// the run's folder. Each label of the print-speed set (trade mark, a long
// name that wraps, price, francs, a unit price from the page script, two
// feature cells, EAN-13, product picture) goes through the shell's series:
// open the template, script parameter, price, product, outside values,
// label name, scripts, "action print -". The same series goes through a
// label document alone on its silent host (no editor, no view, no window):
// the template opened, the same commands, the print without the print
// dialog, on the same server and printer in the same run. Beside them,
// glabels-3-batch prints the same labels' content from a CSV file (a
// .glabels document the run writes), timed as a process.
//
// Counters are CPU time of the thread that runs the editor or the document
// (the fake server's threads are the server's work, not the client's), in
// milliseconds: "per_label_ms" and its parts "open_ms", "fill_ms",
// "scripts_ms", "print_ms" and "idle_ms" (the host's message loop after
// the series, which paints what the editor left to paint); the first label of the process through a
// started editor ("first_ms") and the start itself ("start_ms", for the
// document its making). The peer's
// "per_label_ms" is the median over five pairs of runs of (t200 - t100) /
// 100, the process's CPU time (user and system) printing 200 labels less
// that of 100: a single difference against one label swung by half between
// runs, the start of a process (about a second of CPU time) outweighing
// the labels. "first_ms" is t1, one label in a process of its own; "wall_"
// the same in wall time. "loop_copies" counts the host window's copies onto
// the screen in the message loop after a label's series (one, all its
// paints together) and "loop_copied_kpx" the thousands of pixels the last
// of them took.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/data/BenchFolder.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Factory.h"
#include "platform/print/Print.h"
#include "platform/settings/Registry.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Testing.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "tests/celleditor/support/FakeHost.h"
#include "tests/celleditor/support/HostedEditor.h"
#include "tests/celleditor/support/PrintSpeedLabels.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/fakeserver/RpcModule.h"
#include "vlkGen/kefGlobal.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ps = celledtest::printspeed;
using platform::Text;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The run's folder, its settings store and the environment both programs
// run in: the tests' font set, libraries from the build tree, no display.
const vlkdatabench::BenchFolder& runFolder() {
    static const vlkdatabench::BenchFolder folder = [] {
        ::setenv("VLK_HEADLESS", "1", 0);
        ::setenv("VLK_LIBRARY_DIR", VLK_BENCH_LIBRARY_DIR, 0);
        ::setenv("VLK_DATA_DIR", VLK_BENCH_DATA_DIR, 0);
        ::setenv("VLK_NET_LOOPBACK_ONLY", "1", 1);
        ::setenv("FONTCONFIG_FILE", VLK_BENCH_FIXTURES "/fonts/fonts.conf", 0);
        ::unsetenv("DISPLAY");
        return vlkdatabench::BenchFolder("vlklabelroadbench");
    }();
    return folder;
}

// The CPU time of the parts of one label, in milliseconds.
struct Parts {
    double open = 0, fill = 0, scripts = 0, print = 0, idle = 0;
    // The message loop's copies of windows onto the screen, and the pixels
    // the last of them took.
    double loopCopies = 0, loopCopiedPixels = 0;
    double total() const { return open + fill + scripts + print + idle; }
    Parts& operator+=(const Parts& o) {
        open += o.open;
        fill += o.fill;
        scripts += o.scripts;
        print += o.print;
        idle += o.idle;
        loopCopies += o.loopCopies;
        loopCopiedPixels += o.loopCopiedPixels;
        return *this;
    }
};

// The fake server, the template and pictures, the PDF printer, and the
// editor once started.
class Road {
public:
    static Road& get() {
        // Left at exit: the editor's libraries go down with the process.
        static Road* road = new Road;
        return *road;
    }

    bool started() const { return hosted_.editor != nullptr; }
    double start() {
        const double before = threadCpuMs();
        const auto real = vlkCellEd::RealEditorParts(vlkCellEd::DocumentRoads::Real);
        hosted_.start(real.documents, real.dialogs);
        hosted_.host->namedPaths = {{u"data", platform::fromUtf8(data_.string())},
                                    {u"labletemplate", platform::fromUtf8(templates_.string())}};
        return threadCpuMs() - before;
    }
    // One label through the series; its parts. False in `printed` when no
    // PDF came.
    Parts label(int i, bool& printed) {
        const ps::SpeedLabel l = ps::speedLabel(i % ps::kLabels);
        Parts p;
        Lap lap;
        const auto ask = [&](const std::vector<Text>& questions, double& into) {
            for (Text q : questions) hosted_.editor->StartQuestion(q);
            lap(into);
        };
        ask(ps::openQuestions(template_), p.open);
        ask(ps::fillQuestions(l), p.fill);
        ask(ps::scriptQuestions(), p.scripts);
        ask(ps::printQuestions(), p.print);
        loopAfter(p, lap);
        printed = !fs::is_empty(pdf_);
        return p;
    }

    // The label document alone on its silent host, with the host's
    // language, folders and rights the editor has.
    bool documentStarted() const { return document_ != nullptr; }
    double startDocument() {
        const double before = threadCpuMs();
        document_ = std::make_unique<vlkCellEd::LabelDocument>();
        vlkCellEd::SilentDocumentHost& host = *document_->host();
        host.language = platform::com::CreateObject(u"vlkLngDE.clsLanguage");
        host.namedPaths = {{u"data", platform::fromUtf8(data_.string())},
                           {u"labletemplate", platform::fromUtf8(templates_.string())}};
        return threadCpuMs() - before;
    }
    // One label through the same series on the document: the template
    // opened as the host's silent open does, the fill's and the scripts'
    // "action" questions as the document's commands, the print without
    // the print dialog. False in `printed` when no PDF came or the
    // document refused a command.
    Parts documentLabel(int i, bool& printed) {
        const ps::SpeedLabel l = ps::speedLabel(i % ps::kLabels);
        Parts p;
        Lap lap;
        bool taken = true;
        const auto command = [&](const std::vector<Text>& questions, double& into) {
            constexpr std::u16string_view action = u"action ";
            for (const Text& q : questions) {
                if (!q.starts_with(action) || !document_->command(q.substr(action.size()))) taken = false;
            }
            lap(into);
        };
        document_->open(platform::fromUtf8(template_.string()));
        lap(p.open);
        command(ps::fillQuestions(l), p.fill);
        command(ps::scriptQuestions(), p.scripts);
        document_->print();
        lap(p.print);
        loopAfter(p, lap);
        printed = taken && !document_->State().LoadFailed && !fs::is_empty(pdf_);
        return p;
    }
    void clearPdfs() {
        for (const auto& e : fs::directory_iterator(pdf_)) fs::remove(e.path());
    }
    const fs::path& folder() const { return folder_; }
    const fs::path& pictures() const { return pictures_; }
    bool ready() const { return ready_; }

private:
    // The thread's CPU time since the last lap, added to a part.
    struct Lap {
        double t = threadCpuMs();
        void operator()(double& into) {
            const double now = threadCpuMs();
            into += now - t;
            t = now;
        }
    };
    // The host's message loop after its series: whatever the road left to
    // paint.
    static void loopAfter(Parts& p, Lap& lap) {
        const std::uint64_t copies = platform::win::testing::ScreenCopies();
        platform::win::DoEvents();
        lap(p.idle);
        p.loopCopies = double(platform::win::testing::ScreenCopies() - copies);
        if (p.loopCopies > 0)
            for (const auto& r : platform::win::testing::LastScreenCopy())
                p.loopCopiedPixels += double(r.right - r.left) * double(r.bottom - r.top);
    }

    Road() : folder_(runFolder().path()) {
        data_ = folder_ / "daten";
        templates_ = data_ / "LABLE";
        pictures_ = folder_ / "bilder";
        pdf_ = folder_ / "pdf";
        for (const auto& f : {templates_, pictures_, pdf_}) fs::create_directories(f);
        server_ = std::make_unique<vlk::fakeserver::FakeServer>();
        rpc_ = std::make_unique<vlk::fakeserver::RpcModule>(*server_);
        platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX", u"MainURL",
                                      platform::fromUtf8(server_->baseUrl()));
        rpc_->answerCurrencies("4");
        query_ = std::make_unique<vlk::fakeserver::QueryModule>(*rpc_);
        ready_ = ps::answerLabels(*rpc_, *query_, pictures_);
        template_ = templates_ / "Preisschild.pld";
        std::ofstream(template_, std::ios::binary) << ps::templateDocument();
        vlkGen::kefGlobal().XRDataPath(platform::fromUtf8(data_.string()));
        platform::print::PdfPrinterSettings pdf;
        pdf.folder = platform::fromUtf8(pdf_.string());
        ready_ = ready_ && platform::print::setPdfPrinterSettings(pdf) == 0;
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        ready_ = ready_ && platform::print::SetDefaultPrinter(pdf.name);
        rights_->rights = u"<10109><0>-1073741824</0></10109><10200><0>-1073741824</0></10200>";
        celledtest::FakeRightsProvider::install(rights_);
    }

    fs::path folder_, data_, templates_, pictures_, pdf_, template_;
    std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    std::unique_ptr<vlk::fakeserver::QueryModule> query_;
    std::shared_ptr<celledtest::FakeRightsProvider> rights_ = std::make_shared<celledtest::FakeRightsProvider>();
    celledtest::HostedEditor hosted_;
    std::unique_ptr<vlkCellEd::LabelDocument> document_;
    bool ready_ = false;
};

void partCounters(benchmark::State& state, const Parts& sum, double labels) {
    state.counters["per_label_ms"] = sum.total() / labels;
    state.counters["open_ms"] = sum.open / labels;
    state.counters["fill_ms"] = sum.fill / labels;
    state.counters["scripts_ms"] = sum.scripts / labels;
    state.counters["print_ms"] = sum.print / labels;
    state.counters["idle_ms"] = sum.idle / labels;
    state.counters["loop_copies"] = sum.loopCopies / labels;
    state.counters["loop_copied_kpx"] = sum.loopCopiedPixels / labels / 1000;
}

// The first label of the process through a started editor; the start
// itself apart. Runs first and once: only the first label is the first.
void BM_FirstLabel(benchmark::State& state) {
    Road& road = Road::get();
    if (!road.ready()) {
        state.SkipWithError("the run's server, template or PDF printer could not be set up");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const double start = road.started() ? 0 : road.start();
        state.ResumeTiming();
        bool printed = false;
        const Parts p = road.label(0, printed);
        state.PauseTiming();
        road.clearPdfs();
        state.ResumeTiming();
        if (!printed) state.SkipWithError("the label made no PDF file");
        state.counters["start_ms"] = start;
        state.counters["first_ms"] = p.total();
        partCounters(state, p, 1);
    }
}
BENCHMARK(BM_FirstLabel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The run's labels, each printed by one road's label(i, printed), the
// printer's files cleared between them outside the timing; false when a
// label printed nothing (the benchmark then ends with why).
template <typename Label>
bool hundredLabels(benchmark::State& state, Road& road, const char* iNoPrint, Label label) {
    Parts sum;
    double labels = 0;
    for (auto _ : state) {
        for (int i = 0; i < ps::kLabels; ++i) {
            bool printed = false;
            sum += label(i, printed);
            labels += 1;
            if (!printed) {
                state.SkipWithError(iNoPrint);
                return false;
            }
            state.PauseTiming();
            road.clearPdfs();
            state.ResumeTiming();
        }
    }
    partCounters(state, sum, labels);
    return true;
}

// The 100 labels one after the other on the same editor.
void BM_HundredLabels(benchmark::State& state) {
    Road& road = Road::get();
    if (!road.ready()) {
        state.SkipWithError("the run's server, template or PDF printer could not be set up");
        return;
    }
    if (!road.started()) road.start();
    hundredLabels(state, road, "a label made no PDF file",
                  [&](int i, bool& printed) { return road.label(i, printed); });
}
BENCHMARK(BM_HundredLabels)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 100 labels through the label document alone, on the same
// server and printer; "start_ms" is the document's making.
void BM_HundredLabelsDocument(benchmark::State& state) {
    Road& road = Road::get();
    if (!road.ready()) {
        state.SkipWithError("the run's server, template or PDF printer could not be set up");
        return;
    }
    const double start = road.documentStarted() ? 0 : road.startDocument();
    if (!hundredLabels(state, road, "a label was refused or made no PDF file",
                       [&](int i, bool& printed) { return road.documentLabel(i, printed); }))
        return;
    state.counters["start_ms"] = start;
}
BENCHMARK(BM_HundredLabelsDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer's document: the same template's content in gLabels 3's format
// (every object with its affine a0 to a5, "1 0 0 1 0 0" without a
// transform; lengths in millimetres), merged from a CSV file with keys in
// its first line.
std::string glabelsDocument(const fs::path& csv) {
    const auto text = [](int x, int y, int w, int h, const std::string& size, const std::string& weight,
                         const std::string& content) {
        return "<Object-text x=\"" + std::to_string(x) + "mm\" y=\"" + std::to_string(y) + "mm\" w=\"" +
               std::to_string(w) + "mm\" h=\"" + std::to_string(h) +
               "mm\" justify=\"Left\" valign=\"Top\" auto_shrink=\"False\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" "
               "a4=\"0\" a5=\"0\"><Span font_family=\"Arial\" font_size=\"" +
               size + "\" font_weight=\"" + weight +
               "\" font_italic=\"False\" color=\"0x000000ff\" line_spacing=\"1\">" + content +
               "</Span></Object-text>\n";
    };
    const auto field = [](const std::string& name) { return "<Field name=\"" + name + "\"/>"; };
    std::string doc =
        "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
        "<Template brand=\"Veltmark\" part=\"Preisschild\" size=\"Other\" width=\"100mm\" height=\"70mm\" "
        "description=\"Preisschild\"><Meta category=\"label\"/>"
        "<Label-rectangle id=\"0\" width=\"100mm\" height=\"70mm\" round=\"0mm\" x_waste=\"0mm\" y_waste=\"0mm\">"
        "<Markup-margin size=\"0mm\"/><Layout nx=\"1\" ny=\"1\" x0=\"0mm\" y0=\"0mm\" dx=\"100mm\" dy=\"70mm\"/>"
        "</Label-rectangle></Template>\n<Objects id=\"0\" rotate=\"False\">\n";
    doc += text(4, 3, 92, 7, "10", "Bold", field("brand"));
    doc += text(4, 10, 92, 15, "12", "Normal", field("name"));
    doc += text(4, 26, 52, 14, "24", "Bold", field("price"));
    doc += text(58, 28, 38, 10, "12", "Normal", field("chf"));
    doc += text(4, 40, 52, 5, "8", "Normal", field("unit"));
    doc += text(4, 46, 40, 10, "9", "Normal", field("f1") + "<NL/>" + field("f2"));
    doc += text(4, 57, 40, 10, "9", "Normal", field("f3") + "<NL/>" + field("f4") + "<NL/>" + field("f5"));
    doc += "<Object-barcode x=\"45mm\" y=\"45mm\" w=\"29mm\" h=\"23mm\" backend=\"gnu-barcode\" style=\"EAN-13\" "
           "text=\"True\" checksum=\"True\" color=\"0x000000ff\" field=\"ean\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" "
           "a4=\"0\" a5=\"0\"/>\n";
    doc += "<Object-image x=\"76mm\" y=\"40mm\" w=\"20mm\" h=\"28mm\" field=\"picture\" a0=\"1\" a1=\"0\" a2=\"0\" "
           "a3=\"1\" a4=\"0\" a5=\"0\"/>\n";
    doc += "</Objects>\n<Merge type=\"Text/Comma/Line1Keys\" src=\"" + csv.string() + "\"/>\n<Data/>\n</Glabels-document>\n";
    return doc;
}

long whole(std::string_view digits) {
    long v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

std::string csvField(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The labels' content as the editor prints it: prices with a decimal
// comma, the francs at 0.95 to the euro in steps of 0.05, the unit price.
std::string glabelsCsv(const fs::path& pictures, int count) {
    std::string csv = "brand,name,price,chf,unit,f1,f2,f3,f4,f5,ean,picture\n";
    const auto money = [](long cents) {
        return std::to_string(cents / 100) + "," + std::to_string(100 + cents % 100).substr(1);
    };
    for (int i = 0; i < count; ++i) {
        const ps::SpeedLabel l = ps::speedLabel(i);
        const size_t comma = l.price.find(',');
        const long cents = whole(l.price.substr(0, comma)) * 100 + whole(l.price.substr(comma + 1));
        const long francs = (cents * 95 / 100 + 2) / 5 * 5;
        const long unit = cents * 1000 / whole(l.grams);
        std::vector<std::string> fields = {l.brand, l.name, money(cents) + " \xE2\x82\xAC", money(francs) + " Fr.",
                                           "Grundpreis " + money(unit) + " EUR/kg"};
        for (size_t f = 0; f < 5; ++f) fields.push_back(f < l.features.size() ? l.features[f] : "");
        fields.push_back(l.ean);
        fields.push_back(ps::picturePath(pictures, l.picture).string());
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f > 0) csv += ',';
            csv += csvField(fields[f]);
        }
        csv += "\n";
    }
    return csv;
}

// One run of glabels-3-batch; its CPU time (user and system) and wall time
// in milliseconds, false when it failed.
bool runGlabels(const std::string& program, const fs::path& doc, const fs::path& csv, const fs::path& out,
                double& cpuMs, double& wallMs) {
    const std::vector<std::string> args = {program, "-o", out.string(), "-i", csv.string(), doc.string()};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(out);
}

void BM_GlabelsBatch(benchmark::State& state) {
    const char* const candidates[] = {"/usr/bin/glabels-3-batch", "/usr/local/bin/glabels-3-batch"};
    std::string program;
    for (const char* c : candidates) {
        if (fs::exists(c)) program = c;
    }
    if (program.empty()) {
        state.SkipWithError("glabels-3-batch is not installed (scripts/install-deps.sh)");
        return;
    }
    Road& road = Road::get();
    if (!road.ready()) {
        state.SkipWithError("the run's pictures could not be written");
        return;
    }
    const fs::path folder = road.folder() / "glabels";
    fs::create_directories(folder);
    const fs::path one = folder / "one.csv", hundred = folder / "hundred.csv", twoHundred = folder / "200.csv",
                   doc = folder / "preisschild.glabels";
    std::ofstream(one, std::ios::binary) << glabelsCsv(road.pictures(), 1);
    std::ofstream(hundred, std::ios::binary) << glabelsCsv(road.pictures(), ps::kLabels);
    std::ofstream(twoHundred, std::ios::binary) << glabelsCsv(road.pictures(), 2 * ps::kLabels);
    std::ofstream(doc, std::ios::binary) << glabelsDocument(one);
    double first = 0, wallFirst = 0;
    if (!runGlabels(program, doc, one, folder / "one.pdf", first, wallFirst)) {
        state.SkipWithError("glabels-3-batch failed");
        return;
    }
    std::vector<double> perLabel, wallPerLabel;
    for (auto _ : state) {
        double cpu100 = 0, wall100 = 0, cpu200 = 0, wall200 = 0;
        if (!runGlabels(program, doc, hundred, folder / "hundred.pdf", cpu100, wall100) ||
            !runGlabels(program, doc, twoHundred, folder / "200.pdf", cpu200, wall200)) {
            state.SkipWithError("glabels-3-batch failed");
            return;
        }
        perLabel.push_back((cpu200 - cpu100) / ps::kLabels);
        wallPerLabel.push_back((wall200 - wall100) / ps::kLabels);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["per_label_ms"] = median(perLabel);
    state.counters["first_ms"] = first;
    state.counters["wall_per_label_ms"] = median(wallPerLabel);
    state.counters["wall_first_ms"] = wallFirst;
}
BENCHMARK(BM_GlabelsBatch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
