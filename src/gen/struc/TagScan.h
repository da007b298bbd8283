#pragma once
// The tag scan behind every lookup: a single forward pass over the caller's
// text that visits tags and keeps the nesting depth, without copying the
// text or allocating. Internal to the record library.
#include <array>
#include <cstddef>

#include "platform/base/text/Strings.h"
#include "platform/base/text/Text.h"
#include "platform/base/text/TextScan.h"

namespace vlkGen::detail {

using platform::TextView;

// A property as the codec adds it to a tag, right before its ">":
// ` name="value"`.
inline platform::Text propertyText(TextView name, TextView value) {
    platform::Text property;
    property.reserve(name.size() + value.size() + 4);
    property += u' ';
    property += name;
    property += u"=\"";
    property += value;
    property += u'"';
    return property;
}

using platform::findChar;

// Upper case of the codes 0 to 255 as the code page folds the characters
// they stand for; names compare through it.
struct NameFold {
    std::array<unsigned char, 256> upper{};
    NameFold() {
        for (unsigned c = 0; c < 256; ++c) {
            const char16_t ch = platform::ansiToChar(static_cast<platform::Byte>(c));
            upper[c] = platform::charToAnsi(platform::upperChar(ch));
        }
    }
};
const NameFold& nameFold() noexcept;

// Compared from the last character to the first: names of one record often
// share a prefix ("PageCell1", "PageCell2").
inline bool namesEqual(const char16_t* a, size_t an, const char16_t* b, size_t bn) noexcept {
    if (an != bn) return false;
    const auto& up = nameFold().upper;
    for (size_t i = an; i-- > 0;) {
        const char16_t x = a[i], y = b[i];
        if (x == y) continue;
        if (x > 255 || y > 255 || up[x] != up[y]) return false;
    }
    return true;
}

// platform::lowerChar, with the ASCII letters of tags and marks folded in
// line.
inline char16_t foldChar(char16_t c) noexcept {
    if (c < 0x80) return static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
    return platform::lowerChar(c);
}

// Whether [b, e) holds needle, compared without regard to case.
inline bool containsNoCase(const char16_t* b, const char16_t* e, TextView needle) noexcept {
    const size_t m = needle.size();
    if (m == 0) return true;
    if (static_cast<size_t>(e - b) < m) return false;
    const char16_t first = foldChar(needle[0]);
    for (const char16_t* p = b; p + m <= e; ++p) {
        if (foldChar(*p) != first) continue;
        size_t j = 1;
        while (j < m && foldChar(p[j]) == foldChar(needle[j])) ++j;
        if (j == m) return true;
    }
    return false;
}

// One tag as the scan meets it; indices are 0-based into the text.
struct Tag {
    size_t lt;         // its "<"
    size_t gt;         // the first ">" after it
    size_t nameBegin;  // after "<" or "</"
    size_t nameEnd;    // the first blank before gt, or gt
    bool isEnd;
    int depth;  // start tag: after raising; end tag: before lowering
};

// A property of [from, last] found as the readers find it (see
// LocateAttribute): index of the blank before the name, of the value, and
// the value's length. valueStart is npos when not found.
struct Attr {
    size_t blank = TextView::npos;
    size_t valueStart = TextView::npos;
    size_t valueLength = 0;
    bool found() const { return blank != TextView::npos; }
};
Attr findAttr(TextView text, TextView name, size_t from, size_t last) noexcept;

// A LEN value as a length: decimal digits with blanks around, else -1.
long parseLength(TextView value) noexcept;
// The decimal LEN of a start tag, or -1 when it has none readable.
long lenOf(TextView text, size_t lt, size_t gt) noexcept;

// A start tag that says CODE="U" with a LEN after which the field's own end
// tag stands right away: the value is taken by its length, so that "<" or
// the end tag inside it neither cut it nor hide the fields after it. Gives
// the index of that end tag's "<", or npos.
size_t lengthCodedEnd(TextView text, const Tag& tag, size_t last) noexcept;

// Visits the tags of text[from..last] in order; visit(const Tag&) returns
// false to stop. The scan stops at a "<" without a ">" inside the range.
template <class Visit>
void scanTags(TextView text, size_t from, size_t last, Visit&& visit) {
    if (text.empty() || from > last || last >= text.size()) return;
    const char16_t* d = text.data();
    const char16_t* stop = d + last + 1;
    size_t pos = from;
    int depth = 0;
    while (pos <= last) {
        const char16_t* lt = findChar(d + pos, stop, u'<');
        if (lt == stop) return;
        // Tags are short: one plain pass finds the name's end and the ">".
        const char16_t* nameEnd = lt + 1;
        while (nameEnd < stop && *nameEnd != u' ' && *nameEnd != u'>') ++nameEnd;
        if (nameEnd == stop) return;
        const char16_t* gt = *nameEnd == u'>' ? nameEnd : findChar(nameEnd + 1, stop, u'>');
        if (gt == stop) return;
        Tag tag{static_cast<size_t>(lt - d), static_cast<size_t>(gt - d), 0,
                static_cast<size_t>(nameEnd - d), lt[1] == u'/', 0};
        size_t next = tag.gt;
        if (tag.isEnd) {
            tag.nameBegin = tag.lt + 2;
            tag.depth = depth--;
            if (!visit(static_cast<const Tag&>(tag))) return;
        } else {
            tag.nameBegin = tag.lt + 1;
            tag.depth = ++depth;
            if (!visit(static_cast<const Tag&>(tag))) return;
            if (nameEnd < gt) {
                const size_t end = lengthCodedEnd(text, tag, last);
                if (end != TextView::npos) next = end;
            }
        }
        pos = next;
    }
}

}  // namespace vlkGen::detail
