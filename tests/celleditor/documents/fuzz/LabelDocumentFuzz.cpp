// Label files and templates come from shared folders and from the server:
// the document reader must build a page from any text (plain or
// compressed) or refuse it, never fault, and the page it built must be
// written again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/text/Strings.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/celleditor/documents/LabelDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A document opens the default printer: CUPS asks a scheduler that is
    // not there, never the machine's.
    static const bool isolated = [] { return ::setenv("CUPS_SERVER", "/nonexistent/vlk-no-scheduler.sock", 1) == 0; }();
    (void)isolated;
    // A label file is the code page's bytes.
    platform::Text text = platform::fromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    // A document of its own on its silent host, with no questions: nobody
    // answers them here. The product's fill only records its call (it
    // would ask the server).
    vlkCellEd::LabelDocument document;
    document.State().Silent = true;
    document.roads().pendingAnswers.recordProductFill = true;
    bool keepProduct = false, noQuestion = true;
    document.roads().LoadFromString(text, false, true, keepProduct, noQuestion, u"C:\\Etiketten\\fuzz.pld");
    (void)document.roads().GetCompleteCell(false, true, false);
    (void)document.roads().GetCompleteCell(true, false, true);
    platform::win::ClearShownDialogs();
    return 0;
}
