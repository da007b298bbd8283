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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Text input = fromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadResult first = readRtf(input);
    Text written = writeRtf(first.document);
    ReadResult again = readRtf(written);
    check(again.findings.empty());
    check(again.document == first.document);
    check(writeRtf(again.document) == written);
    if (size < 2048) {
        Layout layout(1440);
        layout.update(first.document);
        check(layout.lineCount() >= int(first.document.paragraphs().size()));
        Long length = first.document.length();
        check(layout.positionAt(0, layout.height()) <= length);
        check(layout.lineOf(length) == layout.lineCount() - 1);
    }
    return 0;
}
