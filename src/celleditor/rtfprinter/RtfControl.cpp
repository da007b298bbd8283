#include "src/celleditor/rtfprinter/RtfControl.h"

#include <algorithm>

#include "platform/base/text/Strings.h"
#include "platform/richtext/TextControl.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/kefTX.h"
#include "vlkGen/kefGeneric.h"

namespace vlkCellEd {

using namespace platform;
namespace rt = platform::richtext;

namespace {

constexpr Long kByteArrayVersion = 7;

// Which of the paragraph marks "\qr ", "\qc ", "\ql " and "\par " the text
// holds, compared as InStr's text comparison compares (each character's
// lower case), in one pass: each search read the whole text for every cell.
struct ParagraphMarks {
    bool right = false, center = false, left = false, paragraph = false;
};
ParagraphMarks paragraphMarks(TextView text) {
    ParagraphMarks marks;
    const auto at = [&](size_t pos, std::u16string_view word) {
        if (pos + word.size() > text.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (lowerChar(text[pos + k]) != word[k]) return false;
        return true;
    };
    for (size_t pos = 0; pos < text.size(); ++pos) {
        if (lowerChar(text[pos]) != u'\\') continue;
        marks.right = marks.right || at(pos + 1, u"qr ");
        marks.center = marks.center || at(pos + 1, u"qc ");
        marks.left = marks.left || at(pos + 1, u"ql ");
        marks.paragraph = marks.paragraph || at(pos + 1, u"par ");
    }
    return marks;
}

Text bytesAsText(const Bytes& bytes) {
    if (bytes.empty()) return {};
    if (auto generic = library().Generic) return generic->UniCodefromTXTBA(bytes);
    return vlkGen::kefGeneric().UniCodefromTXTBA(bytes);
}

// What the routines below change of a control's view and put back.
struct KeptView {
    rt::TextControl& c;
    bool visible;
    Long start, length;
    explicit KeptView(rt::TextControl& control)
        : c(control), visible(control.visible()), start(control.selStart()), length(control.selLength()) {
        c.setVisible(false);
    }
    void selectAll() {
        c.setSelStart(0);
        c.setSelLength(-1);
    }
    void restoreSelection() {
        c.setSelStart(std::min(start, Long(c.text().size())));
        c.setSelLength(length);
    }
};

}  // namespace

Text GetControlRTF(rt::TextControl& control, Long majorVersion) {
    if (majorVersion >= kByteArrayVersion) return bytesAsText(control.saveBytes(rt::kRtfFormat));
    KeptView kept(control);
    if (control.text().empty()) control.setText(u" ");
    kept.start = control.selStart();
    kept.length = control.selLength();
    kept.selectAll();
    Text rtf = control.rtfSelText();
    if (control.text() == u" ") control.setText(u"");
    kept.restoreSelection();
    control.setVisible(kept.visible);
    return rtf;
}

void SetControlRTF(rt::TextControl& control, const Text& rtf, Long majorVersion) {
    if (majorVersion >= kByteArrayVersion) {
        control.loadBytes(toAnsiBytes(rtf), rt::kRtfFormat);
        return;
    }
    KeptView kept(control);
    kept.selectAll();
    const ParagraphMarks marks = paragraphMarks(rtf);
    Long alignment = rt::kAlignLeft;
    if (marks.right) alignment = rt::kAlignRight;
    if (marks.center) alignment = rt::kAlignCenter;
    control.setAlignment(alignment);
    control.setRtfSelText(RTrim(rtf));
    if (!marks.paragraph) {
        // One paragraph: the last of these marks wins.
        if (marks.right) alignment = rt::kAlignRight;
        if (marks.left) alignment = rt::kAlignLeft;
        if (marks.center) alignment = rt::kAlignCenter;
        control.setAlignment(alignment);
    }
    kept.restoreSelection();
    if (control.text() == u" ") control.setText(u"");
    control.setVisible(kept.visible);
}

Text InsertTextRTF(rt::TextControl& control, Text& text, Text& search, Long& mode) {
    Text result;
    vlk::common::Operation op{u"kefCellEdModule", u"InsertTextRTF"};
    op.step([&] {
        kefTX tx;
        tx.hwndTX = control.hWnd();
        if (!search.empty()) {
            const Long at = InStr(tx.Text_(), search, vbTextCompare);
            if (at > 0) {
                // Message positions count from 1, as InStr does.
                tx.SelStart(at);
                tx.SelLength(Long(search.size()));
                tx.SelText(text);
            }
        } else {
            const Long length = tx.TextLength();
            if (length > 0) {
                tx.SelStart(length);
                tx.SelLength(1);
            }
            tx.SelText(tx.SelText() + text);
            if (length > 0) {
                tx.SelStart(1);
                tx.SelLength(length);
                tx.SelText(Text());
            }
            mode = length;
        }
        result = bytesAsText(control.saveBytes(rt::kRtfFormat));
    });
    return result;
}

bool UseTXPrinting() { return library().useTXPrinting; }
void SetUseTXPrinting(bool on) { library().useTXPrinting = on; }
void ReadUseTXPrinting() {
    SetUseTXPrinting(
        GenRegistry()->ValueBoolean(u"UseTXPrinting", true, vlk::kStdKeyPath, vlk::VLKREGISTRYWRITEBACK::DontWrite));
}

}  // namespace vlkCellEd
