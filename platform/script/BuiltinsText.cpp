// The text functions of the language over platform/base's string functions.
// Those that answer Null for Null say so; the others raise 94.
#include <limits>

#include "platform/base/Conversions.h"
#include "platform/script/BuiltinsInternal.h"
#include "platform/script/Engine.h"

namespace platform::script::builtins {

namespace {

constexpr Long kAllReplacements = -1;

// Bytes of a text of that many characters, for the size check.
size_t textBytes(size_t characters) { return characters * sizeof(char16_t); }

Variant len(Engine&, Args a) {
    const Variant v = plain(a, 0);
    if (v.isNull()) return v;
    return Variant(Long(v.toText().size()));
}

// Left, Right: the count is read first, so Left(Null, Null) is 94.
Variant left(Engine&, Args a) {
    const Long n = longArg(a, 1);
    if (anyNull(a, {0})) return Variant::null();
    return Variant(Left(textArg(a, 0), n));
}

Variant right(Engine&, Args a) {
    const Long n = longArg(a, 1);
    if (anyNull(a, {0})) return Variant::null();
    return Variant(Right(textArg(a, 0), n));
}

Variant mid(Engine&, Args a) {
    const Long start = longArg(a, 1);
    const bool hasLength = given(a, 2);
    const Long length = hasLength ? longArg(a, 2) : 0;
    if (anyNull(a, {0})) return Variant::null();
    const Text s = textArg(a, 0);
    return Variant(hasLength ? Mid(s, start, length) : Mid(s, start));
}

// InStr([start,] text, find[, compare]): with three or four arguments the
// first is the start.
Variant inStr(Engine&, Args a) {
    const size_t first = a.size() >= 3 ? 1 : 0;
    const Long start = first ? longArg(a, 0) : 1;
    const CompareMethod compare = compareArg(a, first + 2);
    if (anyNull(a, {first, first + 1})) return Variant::null();
    return Variant(InStr(start, textArg(a, first), textArg(a, first + 1), compare));
}

Variant inStrRev(Engine&, Args a) {
    const Long start = longArg(a, 2, -1);
    const CompareMethod compare = compareArg(a, 3);
    if (anyNull(a, {0, 1})) return Variant::null();
    return Variant(InStrRev(textArg(a, 0), textArg(a, 1), start, compare));
}

template <Text (*F)(TextView)>
Variant mapped(Engine&, Args a) {
    const Variant v = plain(a, 0);
    if (v.isNull()) return v;
    return Variant(F(v.toText()));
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
    const Text s = textArg(a, 0);
    const Text find = textArg(a, 1);
    const Text with = textArg(a, 2);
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
    const Text s = textArg(a, 0);
    const Text delimiter = given(a, 1) ? textArg(a, 1) : Text(u" ");
    const Long limit = longArg(a, 2, -1);
    const CompareMethod compare = compareArg(a, 3);
    if (limit >= -1) engine.checkSize((occurrences(s, delimiter, 1, limit, compare) + 1) * sizeof(Variant));
    const std::vector<Text> parts = Split(s, delimiter, limit, compare);
    VArray array(VarType::String, {{0, static_cast<Long>(parts.size())}});
    for (size_t i = 0; i < parts.size(); ++i) array[i] = Variant(parts[i]);
    return Variant(std::move(array));
}

// Join takes a one-dimensional array; its elements become texts as CStr
// makes them.
Variant join(Engine& engine, Args a) {
    const Variant list = plain(a, 0);
    if (!list.isArray()) raise(err::TypeMismatch);
    const Text delimiter = given(a, 1) ? textArg(a, 1) : Text(u" ");
    const VArray& array = list.array();
    if (array.dimensions() != 1) raise(err::InvalidProcedureCall);
    std::vector<Text> parts;
    parts.reserve(array.size());
    size_t total = 0;
    for (size_t i = 0; i < array.size(); ++i) {
        parts.push_back(defaultValue(array[i]).toText());
        total += parts.back().size() + (i ? delimiter.size() : 0);
        engine.checkSize(textBytes(total));
    }
    return Variant(Join(parts, delimiter));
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

Variant strReverse(Engine&, Args a) { return Variant(StrReverse(textArg(a, 0))); }

Variant strComp(Engine&, Args a) {
    const CompareMethod compare = compareArg(a, 2);
    if (anyNull(a, {0, 1})) return Variant::null();
    return Variant(Integer(StrComp(textArg(a, 0), textArg(a, 1), compare)));
}

Variant asc(Engine&, Args a) { return Variant(Asc(textArg(a, 0))); }

// AscW is an Integer: codes from 32768 on read negative, as the classic
// function gives them.
Variant ascW(Engine&, Args a) {
    const Long code = AscW(textArg(a, 0));
    return Variant(static_cast<Integer>(code > 32767 ? code - 65536 : code));
}

Variant chr(Engine&, Args a) { return Variant(Chr(longArg(a, 0))); }
Variant chrW(Engine&, Args a) { return Variant(ChrW(longArg(a, 0))); }

// Hex: 16-bit numbers (Integer, Byte, Boolean, Empty) in four digits when
// negative, everything else as a Long (rounded, 6 beyond it).
Variant hex(Engine&, Args a) {
    const Variant v = plain(a, 0);
    switch (v.type()) {
    case VarType::Null: return v;
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer: return Variant(Hex(v.toInteger()));
    default: return Variant(Hex(v.toLong()));
    }
}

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
    {u"Hex", F, 1, 1, hex},
};

}  // namespace

std::span<const Builtin> textTable() { return kTable; }

}  // namespace platform::script::builtins
