// The byte functions: a text seen as the bytes of its UTF-16 units, low byte
// first ("A" is 65, 0). Positions count bytes from 1. A text holds whole
// units, so a result of an odd number of bytes raises 5 (ChrB always does).
// Null gives Null where the text is Null.
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/script/builtins/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

uint8_t byteAt(TextView s, size_t i) {
    const char16_t unit = s[i / 2];
    return static_cast<uint8_t>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
}

// Bytes [from, from + count) of s as a text.
Text bytesText(TextView s, size_t from, size_t count) {
    if (count % 2 != 0) raise(err::InvalidProcedureCall);
    Text out;
    out.reserve(count / 2);
    for (size_t i = 0; i < count; i += 2)
        out.push_back(static_cast<char16_t>(byteAt(s, from + i) | (byteAt(s, from + i + 1) << 8)));
    return out;
}

Variant lenB(Engine&, Args a) {
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    return Variant(Long(textView(a, 0, scratch).size() * 2));
}

Variant leftB(Engine&, Args a) {
    const Long n = longArg(a, 1);
    if (n < 0) raise(err::InvalidProcedureCall);
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    return Variant(bytesText(s, 0, std::min<size_t>(size_t(n), s.size() * 2)));
}

Variant rightB(Engine&, Args a) {
    const Long n = longArg(a, 1);
    if (n < 0) raise(err::InvalidProcedureCall);
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    const size_t count = std::min<size_t>(size_t(n), s.size() * 2);
    return Variant(bytesText(s, s.size() * 2 - count, count));
}

Variant midB(Engine&, Args a) {
    const Long start = longArg(a, 1);
    const bool hasLength = given(a, 2);
    const Long length = hasLength ? longArg(a, 2) : 0;
    if (start < 1 || length < 0) raise(err::InvalidProcedureCall);
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    const size_t total = s.size() * 2;
    const size_t from = std::min<size_t>(size_t(start) - 1, total);
    const size_t count = hasLength ? std::min<size_t>(size_t(length), total - from) : total - from;
    return Variant(bytesText(s, from, count));
}

Variant ascB(Engine&, Args a) {
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    if (s.empty()) raise(err::InvalidProcedureCall);
    return Variant(Integer(byteAt(s, 0)));
}

Variant chrB(Engine&, Args a) {
    longArg(a, 0);
    raise(err::InvalidProcedureCall);
}

// InStrB([start,] text, find[, compare]): the byte position; text compare
// folds both texts first.
Variant inStrB(Engine&, Args a) {
    const size_t first = a.size() >= 3 ? 1 : 0;
    const Long start = first ? longArg(a, 0) : 1;
    const CompareMethod compare = compareArg(a, first + 2);
    if (start < 1) raise(err::InvalidProcedureCall);
    if (anyNull(a, {first, first + 1})) return Variant::null();
    Text scratchText, scratchFind;
    TextView s = textView(a, first, scratchText);
    TextView find = textView(a, first + 1, scratchFind);
    Text foldedText, foldedFind;
    if (compare == vbTextCompare) {
        foldedText = foldCase(s);
        foldedFind = foldCase(find);
        s = foldedText;
        find = foldedFind;
    }
    const size_t total = s.size() * 2, length = find.size() * 2;
    if (size_t(start) > total + 1) return Variant(Long(0));
    if (length == 0) return Variant(start);
    for (size_t at = size_t(start) - 1; at + length <= total; ++at) {
        size_t k = 0;
        while (k < length && byteAt(s, at + k) == byteAt(find, k)) ++k;
        if (k == length) return Variant(Long(at + 1));
    }
    return Variant(Long(0));
}

// Each file of builtins names its table alike.
namespace byteBuiltins {

constexpr auto F = Builtin::Function;

const Builtin kTable[] = {
    {u"LenB", F, 1, 1, lenB},   {u"LeftB", F, 2, 2, leftB}, {u"RightB", F, 2, 2, rightB},
    {u"MidB", F, 2, 3, midB},   {u"AscB", F, 1, 1, ascB},   {u"ChrB", F, 1, 1, chrB},
    {u"InStrB", F, 2, 4, inStrB},
};

}  // namespace byteBuiltins

}  // namespace

std::span<const Builtin> byteTable() { return byteBuiltins::kTable; }

}  // namespace platform::script::builtins
