#pragma once
// The folder of labels (tests/fixtures/labels) as its tests read it: the
// cases of the folder with their documents, products and questions, the
// sections of their expectations files, and the findings of a label's
// print by the outside judges (RoadJudges.h). The folder's README tells the
// files' forms.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/files/Paths.h"
#include "platform/print/Print.h"
#include "tests/celleditor/support/EditorServer.h"
#include "tests/celleditor/support/RoadJudges.h"
#include "tests/fakeserver/QueryModule.h"

namespace celledtest {

// The user's rights the label roads need: read and write of labels (10109)
// and of templates (10200), each for resource 0.
inline constexpr char16_t kLabelRoadRights[] = u"<10109><0>-1073741824</0></10109><10200><0>-1073741824</0></10200>";

// The resolution the ink grid and the codes are read at.
inline constexpr int kLabelDpi = 200;

// The folder of labels; empty when the test runs without its fixtures.
inline std::filesystem::path labelsFolder() {
    const char* fixtures = std::getenv("VLK_FIXTURES");
    return fixtures ? std::filesystem::path(fixtures) / "labels" : std::filesystem::path();
}

inline std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The attributes of a start tag in document order, as written; the date of
// the change is the clock's and left out.
inline std::vector<std::pair<std::string, std::string>> attributes(const std::string& tag) {
    static const std::regex attribute("([A-Za-z0-9_]+)=\"([^\"]*)\"");
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == "DateOfChange" || (*it)[1] == "CODE") continue;
        out.emplace_back((*it)[1], (*it)[2]);
    }
    return out;
}
inline std::string attributeText(const std::string& tag) {
    std::string out;
    for (const auto& [name, value] : attributes(tag)) out += " " + name + "=" + value;
    return out;
}

// What a saved label document holds, a line each: "page" the page's
// fields, "cell" each cell's record fields (corners, kind, name, pattern),
// "value" the kind of each cell's value and its own fields (not its text,
// which the print of the saved label judges), "zone" the frame zone,
// "field" the page's other elements by name (scripts, background picture,
// parameters).
inline std::string documentFindings(const std::string& utf8) {
    std::string out;
    static const std::regex page("<Page [^>]*>");
    static const std::regex cell("<CELL[0-9]+ [^>]*>");
    static const std::regex value("<VALUE [^>]*>");
    static const std::regex zone("<BorderZone [^>]*>");
    static const std::regex element(
        "<(PageScript[A-Za-z]*|BackGroundPicture|CellVersion|Parameters|N|K[0-9]+|V[0-9]+) ");
    std::smatch m;
    if (std::regex_search(utf8, m, page)) out += "page" + attributeText(m.str()) + "\n";
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), cell); it != std::sregex_iterator(); ++it) {
        out += "cell" + attributeText(it->str()) + "\n";
    }
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), value); it != std::sregex_iterator(); ++it) {
        out += "value" + attributeText(it->str()) + "\n";
    }
    if (std::regex_search(utf8, m, zone)) out += "zone" + attributeText(m.str()) + "\n";
    std::string fields;
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), element); it != std::sregex_iterator(); ++it) {
        fields += " " + (*it)[1].str();
    }
    if (!fields.empty()) out += "fields" + fields + "\n";
    return out;
}

// One label of the folder: its document, the host's questions and the
// server's products from its case file, its expectations.
struct LabelCase {
    std::string name;
    std::filesystem::path document, expectations;
    double widthMm = 0, heightMm = 0;
    struct Product {
        std::string ean;
        std::vector<std::pair<std::string, std::string>> columns;
        std::string picture;  // a file of the folder's "pictures"
    };
    std::vector<Product> products;
    std::vector<std::string> questions;
};

inline double millimetres(const std::string& tag, const std::string& name) {
    for (const auto& [n, v] : attributes(tag)) {
        if (n != name) continue;
        double mm = 0;
        std::from_chars(v.data(), v.data() + v.size(), mm);
        return mm;
    }
    return 0;
}

inline std::vector<LabelCase> folderCases(const std::filesystem::path& folder) {
    std::vector<LabelCase> cases;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() != ".pld") continue;
        LabelCase c;
        c.name = e.path().stem().string();
        c.document = e.path();
        c.expectations = folder / (c.name + ".expect");
        std::smatch m;
        const std::string doc = fileText(c.document);
        if (std::regex_search(doc, m, std::regex("<Page [^>]*>"))) {
            c.widthMm = millimetres(m.str(), "Width");
            c.heightMm = millimetres(m.str(), "Height");
        }
        for (const std::string& line : lines(fileText(folder / (c.name + ".case")))) {
            const size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (word == "product") {
                c.products.push_back({rest, {{"ean", rest}}, {}});
            } else if (word == "column" && !c.products.empty()) {
                const size_t at = rest.find(' ');
                c.products.back().columns.emplace_back(rest.substr(0, at),
                                                       at == std::string::npos ? std::string() : rest.substr(at + 1));
            } else if (word == "picture" && !c.products.empty()) {
                c.products.back().picture = rest;
            } else if (word == "ask") {
                c.questions.push_back(rest);
            }
        }
        cases.push_back(std::move(c));
    }
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return cases;
}

// The server's record of a case's product, its picture among the query
// module's. The server's records are in Windows-1252.
inline void answerCaseProduct(vlk::fakeserver::RpcModule& rpc, vlk::fakeserver::QueryModule& query,
                              const LabelCase::Product& p, const std::filesystem::path& pictures) {
    std::vector<std::pair<std::string, std::string>> columns;
    for (const auto& [name, value] : p.columns) columns.emplace_back(name, platform::toAnsi(platform::fromUtf8(value)));
    answerProductQuestions(rpc, columns, p.ean);
    if (!p.picture.empty()) query.addPicture("fast", p.ean, fileText(pictures / p.picture));
}

// A case's document copied into the template folder, as the runners open
// it, so that its saved document names the same template; its path there.
inline std::filesystem::path caseTemplate(const LabelCase& c, const std::filesystem::path& templates) {
    const std::filesystem::path templ = templates / (c.name + ".pld");
    std::filesystem::copy_file(c.document, templ, std::filesystem::copy_options::overwrite_existing);
    return templ;
}

// The documents name their pictures in the data folder, as
// "...\\xrdata\\<file>" from the machine they were made on, and by a
// Windows path "C:\\Bilder\\<file>": the folder's pictures in both places,
// the drive "C:\\" mapped to the folder drive.
inline void placeLabelPictures(const std::filesystem::path& pictures, const std::filesystem::path& data,
                               const std::filesystem::path& drive) {
    namespace fs = std::filesystem;
    // A folder is copied with its files only when asked to recurse (with
    // nothing but overwrite_existing, std::filesystem::copy copies none).
    const auto files = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
    fs::create_directories(data);
    fs::copy(pictures, data, files);
    fs::create_directories(drive / "Bilder");
    fs::copy(pictures, drive / "Bilder", files);
    platform::files::setPathMapping(u"C:\\", platform::fromUtf8(drive.string()));
}

// The PDF printer, writing into the folder, as the default printer; false
// when it could not be set up.
inline bool usePdfPrinter(const std::filesystem::path& folder) {
    platform::print::PdfPrinterSettings pdf;
    pdf.folder = platform::fromUtf8(folder.string());
    if (platform::print::setPdfPrinterSettings(pdf) != 0) return false;
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    return platform::print::SetDefaultPrinter(pdf.name);
}

// The files of a folder in order; none when it is missing.
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The first file of the folder that is not among the files before; empty
// when none came.
inline std::filesystem::path newFileIn(const std::filesystem::path& folder,
                                       const std::vector<std::filesystem::path>& before) {
    for (const auto& f : filesIn(folder)) {
        if (std::find(before.begin(), before.end(), f) == before.end()) return f;
    }
    return {};
}

// The test's own folder, another each run, written "<folder>".
inline std::string withFolderNamed(std::string text, const std::filesystem::path& own) {
    const std::string name = own.string();
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        text.replace(at, name.size(), "<folder>");
    }
    return text;
}

// The lines of one section of an expectations file ("print", "saved
// file", ...), without its heading.
inline std::vector<std::string> expectedSection(const std::filesystem::path& expectations, const std::string& name) {
    static const std::vector<std::string> headings = {"print", "saved file", "server", "reopened"};
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines(fileText(expectations))) {
        if (std::find(headings.begin(), headings.end(), line) != headings.end()) {
            inside = line == name;
        } else if (inside) {
            out.push_back(line);
        }
    }
    return out;
}

// What the judges find in a label's print: its words with their boxes,
// the codes read and the ink of its 5 mm blocks.
inline std::string labelPrintFindings(const std::filesystem::path& pdf, const LabelCase& c) {
    std::string out = wordFindings(pdf);
    const GreyMap map = labelGreyMap(pdf, c.widthMm, c.heightMm, kLabelDpi);
    out += map.pixels.empty() ? "no page picture\n"
                              : codeFindings(map) + inkGridFindings(map, int(c.widthMm * 10), int(c.heightMm * 10));
    return out;
}

}  // namespace celledtest
