// The text functions of the language over platform/base's string functions.
// Those that answer Null for Null say so; the others raise 94.
#include <limits>

#include "platform/base/conversion/Conversions.h"
#include "platform/script/Engine.h"
#include "platform/script/builtins/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

constexpr Long kAllReplacements = -1;

// Bytes of a text of that many characters, for the size check.
size_t textBytes(size_t characters) { return characters * sizeof(char16_t); }

Variant len(Engine&, Args a) {
    const Variant& v = a[0];
    if (v.isText()) return Variant(Long(v.storedText().size()));
    const Variant p = plain(a, 0);
    if (p.isNull()) return p;
    return Variant(Long(p.toText().size()));
}

// Left, Right: the count is read first, so Left(Null, Null) is 94.
Variant left(Engine&, Args a) {
    const Long n = longArg(a, 1);
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    return Variant(Left(textView(a, 0, scratch), n));
}

Variant right(Engine&, Args a) {
    const Long n = longArg(a, 1);
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    return Variant(Right(textView(a, 0, scratch), n));
}

Variant mid(Engine&, Args a) {
    const Long start = longArg(a, 1);
    const bool hasLength = given(a, 2);
    const Long length = hasLength ? longArg(a, 2) : 0;
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    return Variant(hasLength ? Mid(s, start, length) : Mid(s, start));
}

// InStr([start,] text, find[, compare]): with three or four arguments the
// first is the start.
Variant inStr(Engine&, Args a) {
    const size_t first = a.size() >= 3 ? 1 : 0;
    const Long start = first ? longArg(a, 0) : 1;
    const CompareMethod compare = compareArg(a, first + 2);
    if (anyNull(a, {first, first + 1})) return Variant::null();
    Text scratch, scratchFind;
    return Variant(InStr(start, textView(a, first, scratch), textView(a, first + 1, scratchFind), compare));
}

Variant inStrRev(Engine&, Args a) {
    const Long start = longArg(a, 2, -1);
    const CompareMethod compare = compareArg(a, 3);
    if (anyNull(a, {0, 1})) return Variant::null();
    Text scratch, scratchFind;
    return Variant(InStrRev(textView(a, 0, scratch), textView(a, 1, scratchFind), start, compare));
}

template <Text (*F)(TextView)>
Variant mapped(Engine&, Args a) {
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    return Variant(F(textView(a, 0, scratch)));
}

// How many times find occurs in s from position start (1-based) on, at most
// limit times (-1: no limit).
size_t occurrences(TextView s, TextView find, Long start, Long limit, CompareMethod compare) {
    size_t count = 0;
    if (find.empty()) return 0;
    for (Long at = InStr(start, s, find, compare); at != 0 && (limit < 0 || Long(count) < limit);
         at = InStr(at + static_cast<Long>(find.size()), s, find, compare))
        ++count;
    return count;
}

Variant replace(Engine& engine, Args a) {
    Text scratch, scratchFind, scratchWith;
    const TextView s = textView(a, 0, scratch);
    const TextView find = textView(a, 1, scratchFind);
    const TextView with = textView(a, 2, scratchWith);
    const Long start = longArg(a, 3, 1);
    const Long count = longArg(a, 4, kAllReplacements);
    const CompareMethod compare = compareArg(a, 5);
    if (start >= 1 && count >= -1 && with.size() > find.size()) {
        const size_t tail = s.size() - std::min(s.size(), size_t(start - 1));
        const size_t hits = occurrences(s, find, start, count, compare);
        engine.checkSize(textBytes(tail + hits * (with.size() - find.size())));
    }
    return Variant(Replace(s, find, with, start, count, compare));
}

// Split gives an array of texts; the parts are counted against the size
// limit before any is made.
Variant split(Engine& engine, Args a) {
    Text scratch, scratchDelimiter;
    const TextView s = textView(a, 0, scratch);
    const TextView delimiter = given(a, 1) ? textView(a, 1, scratchDelimiter) : TextView(u" ");
    const Long limit = longArg(a, 2, -1);
    const CompareMethod compare = compareArg(a, 3);
    if (limit >= -1) engine.checkSize((occurrences(s, delimiter, 1, limit, compare) + 1) * sizeof(Variant));
    const std::vector<Text> parts = Split(s, delimiter, limit, compare);
    VArray array(VarType::String, {{0, static_cast<Long>(parts.size())}});
    for (size_t i = 0; i < parts.size(); ++i) array[i] = Variant(parts[i]);
    return Variant(std::move(array));
}

// Join takes a one-dimensional array; its elements become texts as CStr
// makes them. The texts are read where they are and joined once.
Variant join(Engine& engine, Args a) {
    Variant other;
    const Variant* list = &a[0];
    if (!list->isArray()) {
        other = plain(a, 0);
        list = &other;
    }
    if (!list->isArray()) raise(err::TypeMismatch);
    Text scratchDelimiter;
    const TextView delimiter = given(a, 1) ? textView(a, 1, scratchDelimiter) : TextView(u" ");
    const VArray& array = list->array();
    if (array.dimensions() != 1) raise(err::InvalidProcedureCall);
    std::vector<Text> converted;  // the elements that are no texts, as texts
    size_t total = 0;
    for (size_t i = 0; i < array.size(); ++i) {
        const Variant& element = array[i];
        if (!element.isText()) converted.push_back(defaultValue(element).toText());
        total += (element.isText() ? element.storedText().size() : converted.back().size()) + (i ? delimiter.size() : 0);
        engine.checkSize(textBytes(total));
    }
    Text out;
    out.reserve(total);
    size_t next = 0;
    for (size_t i = 0; i < array.size(); ++i) {
        if (i) out.append(delimiter);
        const Variant& element = array[i];
        out.append(element.isText() ? TextView(element.storedText()) : TextView(converted[next++]));
    }
    return Variant(std::move(out));
}

// Filter(texts, value[, include[, compare]]): the elements of a
// one-dimensional array that hold value (or do not, with include False), as
// an array of texts; none gives an array without elements.
Variant filter(Engine& engine, Args a) {
    const Variant& list = a[0];
    if (list.isNull()) raise(err::InvalidUseOfNull);
    if (!list.isArray()) raise(err::TypeMismatch);
    const VArray& array = list.array();
    if (array.dimensions() != 1) raise(err::InvalidProcedureCall);
    Text scratch;
    const TextView value = textView(a, 1, scratch);
    const bool include = given(a, 2) ? plain(a, 2).toBool() : true;
    const CompareMethod compare = compareArg(a, 3);
    std::vector<Variant> kept;
    for (size_t i = 0; i < array.size(); ++i) {
        const Variant element = defaultValue(array[i]);
        const Text text = element.toText();
        if ((InStr(1, text, value, compare) != 0) == include) kept.push_back(Variant(text));
    }
    engine.checkSize(kept.size() * sizeof(Variant));
    VArray out(VarType::String, {{0, static_cast<Long>(kept.size())}});
    for (size_t i = 0; i < kept.size(); ++i) out[i] = std::move(kept[i]);
    return Variant(std::move(out));
}

bool escapedAsIs(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' ||
           c == u'*' || c == u'_' || c == u'+' || c == u'-' || c == u'.' || c == u'/';
}

// Escape: letters, digits and @*_+-./ stay; other codes below 256 become
// %XX, the rest %uXXXX.
Variant escape(Engine& engine, Args a) {
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    engine.checkSize(textBytes(s.size() * 6));
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    Text out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (escapedAsIs(c)) {
            out.push_back(c);
        } else if (c < 256) {
            out += {u'%', kDigits[c >> 4], kDigits[c & 15]};
        } else {
            out += {u'%', u'u', kDigits[c >> 12], kDigits[(c >> 8) & 15], kDigits[(c >> 4) & 15], kDigits[c & 15]};
        }
    }
    return Variant(std::move(out));
}

// Unescape: %XX and %uXXXX become their codes; any other % stays.
Variant unescape(Engine&, Args a) {
    if (anyNull(a, {0})) return Variant::null();
    Text scratch;
    const TextView s = textView(a, 0, scratch);
    auto hex = [&](size_t at, size_t count, char16_t& out) {
        if (at + count > s.size()) return false;
        int v = 0;
        for (size_t i = 0; i < count; ++i) {
            const int d = hexDigitValue(s[at + i]);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out = static_cast<char16_t>(v);
        return true;
    };
    Text out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c;
        if (s[i] == u'%' && i + 1 < s.size() && s[i + 1] == u'u' && hex(i + 2, 4, c)) {
            out.push_back(c);
            i += 5;
        } else if (s[i] == u'%' && hex(i + 1, 2, c)) {
            out.push_back(c);
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return Variant(std::move(out));
}

Variant space(Engine& engine, Args a) {
    const Long n = longArg(a, 0);
    if (n > 0) engine.checkSize(textBytes(size_t(n)));
    return Variant(Space(n));
}

// String(count, character): a text gives its first character, a number the
// character of that code (modulo 256) in the code page. Null gives Null.
Variant string(Engine& engine, Args a) {
    if (anyNull(a, {0, 1})) return Variant::null();
    const Long n = longArg(a, 0);
    const Variant c = plain(a, 1);
    Text character;
    if (c.type() == VarType::String) {
        character = c.text();
    } else {
        const Long code = c.toLong();
        character = Chr(((code % 256) + 256) % 256);
    }
    if (n > 0) engine.checkSize(textBytes(size_t(n)));
    return Variant(String(n, TextView(character)));
}

Variant strReverse(Engine&, Args a) {
    Text scratch;
    return Variant(StrReverse(textView(a, 0, scratch)));
}

Variant strComp(Engine&, Args a) {
    const CompareMethod compare = compareArg(a, 2);
    if (anyNull(a, {0, 1})) return Variant::null();
    Text scratch, scratchOther;
    return Variant(Integer(StrComp(textView(a, 0, scratch), textView(a, 1, scratchOther), compare)));
}

Variant asc(Engine&, Args a) {
    Text scratch;
    return Variant(Asc(textView(a, 0, scratch)));
}

// AscW is an Integer: codes from 32768 on read negative, as the classic
// function gives them.
Variant ascW(Engine&, Args a) {
    Text scratch;
    const Long code = AscW(textView(a, 0, scratch));
    return Variant(static_cast<Integer>(code > 32767 ? code - 65536 : code));
}

Variant chr(Engine&, Args a) { return Variant(Chr(longArg(a, 0))); }
Variant chrW(Engine&, Args a) { return Variant(ChrW(longArg(a, 0))); }

// Hex and Oct: 16-bit numbers (Integer, Byte, Boolean, Empty) in 16 bits
// when negative, everything else as a Long (rounded, 6 beyond it).
template <Text (*Of16)(Integer), Text (*Of32)(Long)>
Variant digits(Engine&, Args a) {
    const Variant v = plain(a, 0);
    switch (v.type()) {
    case VarType::Null: return v;
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer: return Variant(Of16(v.toInteger()));
    default: return Variant(Of32(v.toLong()));
    }
}

// Each file of builtins names its table alike.
namespace textBuiltins {

constexpr auto F = Builtin::Function;

const Builtin kTable[] = {
    {u"Len", F, 1, 1, len},
    {u"Left", F, 2, 2, left},
    {u"Right", F, 2, 2, right},
    {u"Mid", F, 2, 3, mid},
    {u"InStr", F, 2, 4, inStr},
    {u"InStrRev", F, 2, 4, inStrRev},
    {u"LCase", F, 1, 1, mapped<LCase>},
    {u"UCase", F, 1, 1, mapped<UCase>},
    {u"Trim", F, 1, 1, mapped<Trim>},
    {u"LTrim", F, 1, 1, mapped<LTrim>},
    {u"RTrim", F, 1, 1, mapped<RTrim>},
    {u"Replace", F, 3, 6, replace},
    {u"Split", F, 1, 4, split},
    {u"Join", F, 1, 2, join},
    {u"Space", F, 1, 1, space},
    {u"String", F, 2, 2, string},
    {u"StrReverse", F, 1, 1, strReverse},
    {u"StrComp", F, 2, 3, strComp},
    {u"Asc", F, 1, 1, asc},
    {u"AscW", F, 1, 1, ascW},
    {u"Chr", F, 1, 1, chr},
    {u"ChrW", F, 1, 1, chrW},
    {u"Hex", F, 1, 1, digits<Hex, Hex>},
    {u"Oct", F, 1, 1, digits<Oct, Oct>},
    {u"Filter", F, 2, 4, filter},
    {u"Escape", F, 1, 1, escape},
    {u"Unescape", F, 1, 1, unescape},
};

}  // namespace textBuiltins

}  // namespace

std::span<const Builtin> textTable() { return textBuiltins::kTable; }

}  // namespace platform::script::builtins
