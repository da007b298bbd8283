// RTF comes from stored labels, templates and the server: reading any bytes
// must not crash, and our output of whatever was read must read back to the
// same document and write the same bytes again. A layout of what was read
// must also hold up, since a label is laid out right after it is read.
#include <cstdint>
#include <cstdlib>

#include "platform/richtext/Layout.h"
#include "platform/richtext/Rtf.h"

using namespace platform;
using namespace platform::richtext;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

Document sample() {
    Document d;
    d.insertText(0, u"Preis 12,50 \u20AC\rje Kilogramm", CharFormat{});
    return d;
}

}  // namespace

// Font matches that Pango caches, partly from a thread of its own, look
// unreachable to the leak check between inputs; they are fontconfig's, never
// ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Pango and fontconfig fill their caches on first use; done here, those are
// not taken for leaks of the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Layout layout(1440);
    layout.update(sample());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Text input = fromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadResult first = readRtf(input);
    Text written = writeRtf(first.document);
    ReadResult again = readRtf(written);
    check(again.findings.empty());
    check(again.document == first.document);
    check(writeRtf(again.document) == written);
    if (size < 2048) {
        // Laid out in the one font the warm-up loaded: every new face, size
        // or style adds to the font caches, which a leak check takes for leaks.
        Document d = first.document;
        Long length = d.length();
        FormatChange one;
        one.face = u"Arial";
        one.size = CharFormat{}.size;
        one.bold = one.italic = false;
        d.formatRange(0, length, one);
        check(d.length() == length);
        Layout layout(1440);
        layout.update(d);
        check(layout.lineCount() >= int(d.paragraphs().size()));
        check(layout.positionAt(0, layout.height()) <= length);
        check(layout.lineOf(length) == layout.lineCount() - 1);
    }
    return 0;
}
