#include "src/celleditor/model/kefCellEdModuleRtf.h"

#include "platform/richtext/Rtf.h"

namespace vlkCellEd {

using platform::Text;
using platform::TextView;

// One pass over the body: the rest is an index into the text, never a copy,
// so the time grows with the length of the RTF.
Text zzzReplaceTextInRTF(TextView rtf, TextView text) {
    if (rtf.empty()) {
        return {};
    }
    // Without its outer braces.
    const TextView inner = rtf.size() >= 2 ? rtf.substr(1, rtf.size() - 2) : TextView();
    const Text escaped = platform::richtext::escapeRtfText(text);
    Text result;
    result.reserve(inner.size() + escaped.size() + 2);
    result += u'{';

    size_t pos = 0;
    const size_t lastBrace = inner.rfind(u'}');
    if (lastBrace != TextView::npos) {
        result.append(inner.substr(0, lastBrace + 1));
        pos = lastBrace + 1;
    }
    // Blanks at the end of the rest never change, so they are cut once.
    size_t end = inner.size();
    while (end > pos && inner[end - 1] == u' ') --end;

    while (true) {
        while (pos < end && inner[pos] == u' ') ++pos;
        if (pos >= end) break;
        const bool backslash = inner[pos] == u'\\';
        const bool hexEscape = backslash && pos + 1 < end && inner[pos + 1] == u'\'';
        if (backslash && !hexEscape) {
            // A control word, or several run together, with one blank.
            const size_t blank = inner.find(u' ', pos);
            const size_t wordEnd = blank == TextView::npos || blank > end ? end : blank;
            result.append(inner.substr(pos, wordEnd - pos));
            result += u' ';
            pos = wordEnd < end ? wordEnd + 1 : end;
            continue;
        }
        // Plain text or a hex escape: dropped up to the next control word.
        const size_t from = hexEscape ? pos + 1 : pos;
        const size_t next = inner.find(u'\\', from);
        pos = next == TextView::npos || next >= end || next + 1 >= end ? end : next;
    }
    result += escaped;
    result += u'}';
    return result;
}

}  // namespace vlkCellEd
