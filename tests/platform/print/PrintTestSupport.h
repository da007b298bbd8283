#pragma once
// What the spooler tests share: a settings store and a PDF folder of their
// own per test, CUPS kept away from the machine's scheduler, outside tools
// (pdfinfo, pdftoppm) as the judges of the documents, and the rule that a
// test which cannot run skips with its reason, except in CI where it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/Print.h"

namespace printtest {

bool ciRun();

#define SKIP_OR_FAIL(reason)                        \
    do {                                            \
        if (::printtest::ciRun()) FAIL() << (reason); \
        GTEST_SKIP() << (reason);                   \
    } while (0)

// A program's exit status and standard output; status -1 when it could not
// be started.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult run(const std::vector<std::string>& argv);
// The program's path, searched in PATH and the system folders; empty when
// it is not installed.
std::string findProgram(const std::string& name);

// A port on 127.0.0.1 that nothing listens on at the moment of asking.
int freeLoopbackPort();

// What pdfinfo says of a document.
struct PdfFacts {
    int pages = 0;
    double widthPt = 0, heightPt = 0;  // of the first page
};
std::optional<PdfFacts> pdfFacts(const std::filesystem::path& pdf);

// The first dark pixel column and row of a page rasterised by pdftoppm at
// the given resolution, counted from the sheet's top-left corner.
struct Mark {
    int left = -1, top = -1;
};
std::optional<Mark> darkMark(const std::filesystem::path& pdf, int page, int dpi);

// A settings store and a PDF folder of the test's own; the PDF printer has
// no margins and 300 dpi unless the test configures it otherwise.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void configurePdf(platform::print::PdfPrinterSettings settings);
    std::vector<std::filesystem::path> pdfFiles() const;

    std::filesystem::path root_;
    std::filesystem::path pdfFolder_;
};

// A filled black square of `size` printer pixels whose corner lies `fromEdge`
// tenths of a millimetre from the sheet's top-left corner, placed the way the
// engine places its cells: in device units relative to the printable area.
void drawMark(platform::print::HDC dc, int fromEdge, int size);

// A settings block written byte by byte at the documented offsets, so the
// codec is judged by the layout and not by itself.
struct BlockBuilder {
    platform::Bytes bytes = platform::Bytes(platform::print::DEVMODE_PUBLIC_SIZE, 0);
    BlockBuilder& put16(size_t offset, int value);
    BlockBuilder& put32(size_t offset, uint32_t value);
    BlockBuilder& text(size_t offset, const std::string& s);
};

}  // namespace printtest
