#include "src/gen/struc/StrucText.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "src/gen/struc/TagScan.h"
#include "src/gen/struc/ValueCodings.h"

namespace vlkGen::detail {


const NameFold& nameFold() noexcept {
    static const NameFold fold;
    return fold;
}

Attr findAttr(TextView text, TextView name, size_t from, size_t last) noexcept {
    Attr result;
    const size_t n = text.size();
    if (n == 0 || from > last) return result;
    last = std::min(last, n - 1);
    // The blank in front of the name is part of what must precede "=".
    const bool blankFirst = !name.empty() && name[0] == u' ';
    const size_t k = name.size() + (blankFirst ? 0 : 1);
    const char16_t* d = text.data();
    size_t pos = from;
    while (pos <= last) {
        const char16_t* eq = findChar(d + pos, d + last + 1, u'=');
        if (eq == d + last + 1) return result;
        const size_t i = static_cast<size_t>(eq - d);
        if (i + 1 >= n || d[i + 1] != u'"') {
            pos = i + 1;
            continue;
        }
        const char16_t* close = findChar(d + i + 2, d + n, u'"');
        bool match = i >= k;
        if (match) {
            const char16_t* p = d + i - k;
            if (blankFirst) {
                match = platform::equalsNoCase(TextView(p, k), name);
            } else {
                match = *p == u' ' && platform::equalsNoCase(TextView(p + 1, k - 1), name);
            }
        }
        if (match) {
            if (i + 2 > last || close == d + n) return result;
            result.blank = i - k;
            result.valueStart = i + 2;
            result.valueLength = static_cast<size_t>(close - d) - (i + 2);
            return result;
        }
        if (close == d + n) return result;
        pos = static_cast<size_t>(close - d) + 2;
    }
    return result;
}

long parseLength(TextView v) noexcept {
    while (!v.empty() && v.front() == u' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == u' ') v.remove_suffix(1);
    if (v.empty() || v.size() > 9) return -1;
    long n = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

long lenOf(TextView text, size_t lt, size_t gt) noexcept {
    const Attr a = findAttr(text, u"LEN", lt, gt);
    return a.found() ? parseLength(text.substr(a.valueStart, a.valueLength)) : -1;
}

size_t lengthCodedEnd(TextView text, const Tag& tag, size_t last) noexcept {
    const char16_t* d = text.data();
    // Most tags say CODE="L": a quoted U must be there before anything else
    // is looked at.
    bool quotedU = false;
    for (const char16_t* p = d + tag.nameEnd; p + 2 < d + tag.gt && !quotedU; ++p)
        quotedU = p[0] == u'"' && (p[1] == u'U' || p[1] == u'u') && p[2] == u'"';
    if (!quotedU || !containsNoCase(d + tag.lt, d + tag.gt, u"CODE=\"U\"")) return TextView::npos;
    const long len = lenOf(text, tag.lt, tag.gt);
    if (len < 0) return TextView::npos;
    const size_t nameLength = tag.nameEnd - tag.nameBegin;
    const size_t end = tag.gt + 1 + static_cast<size_t>(len);
    // "</", the name, ">" must all lie inside the range.
    if (end + 2 + nameLength > last) return TextView::npos;
    if (d[end] != u'<' || d[end + 1] != u'/' || d[end + 2 + nameLength] != u'>')
        return TextView::npos;
    if (!namesEqual(d + end + 2, nameLength, d + tag.nameBegin, nameLength)) return TextView::npos;
    return end;
}

namespace {

using platform::Len;

constexpr char16_t kSource[] = u"zofStruc";

[[noreturn]] void invalidArgument(const char16_t* description) {
    platform::raise(platform::err::InvalidProcedureCall, kSource, description);
}

void normaliseRange(Long length, Long& start, Long& end) {
    if (start <= 0) start = 1;
    if (end == 0 || end > length) end = length;
}

// The field's start tag from "<" up to, not including, ">".
TextView startTagOf(TextView text, const FieldLocation& loc) {
    return text.substr(static_cast<size_t>(loc.tagStart - 1),
                       static_cast<size_t>(loc.tagEnd - loc.tagStart));
}

bool tagHas(TextView tag, TextView needle) {
    return containsNoCase(tag.data(), tag.data() + tag.size(), needle);
}

// The length a raw field (start tag without end tag) states for its value,
// searched from its "<" to the end of the range.
Long rawLength(TextView text, const FieldLocation& loc, Long end) {
    if (end < loc.tagStart) invalidArgument(u"the field has no end tag and no LEN");
    const Attr a = findAttr(text, u"LEN", static_cast<size_t>(loc.tagStart - 1),
                            static_cast<size_t>(end - 1));
    if (!a.found()) invalidArgument(u"the field has no end tag and no LEN");
    const long n = parseLength(text.substr(a.valueStart, a.valueLength));
    if (n < 0) invalidArgument(u"the field's LEN is not a length");
    return static_cast<Long>(n);
}

// [begin, end) of the stored value, 0-based.
struct Span {
    size_t begin;
    size_t end;
};

Span storedSpan(TextView text, const FieldLocation& loc, Long rangeEnd) {
    const size_t begin = static_cast<size_t>(loc.tagEnd);
    if (loc.endTag > 0) return {begin, static_cast<size_t>(loc.endTag - 1)};
    const size_t n = static_cast<size_t>(rawLength(text, loc, rangeEnd));
    return {begin, std::min(text.size(), begin + n)};
}

// A new field in the form the writers give it, appended when the range ends
// with the text, else put after the range end's character.
void insertField(Text& text, TextView name, TextView attributes, TextView stored, Long end) {
    if (end < 0 || end > Len(text)) return;
    Text field;
    field.reserve(name.size() * 2 + attributes.size() + stored.size() + 6);
    field += u'<';
    field += name;
    field += u' ';
    field += attributes;
    field += u'>';
    field += stored;
    field += u"</";
    field += name;
    field += u'>';
    if (end == Len(text))
        text += field;
    else
        text.insert(static_cast<size_t>(end), field);
}

// The start tag with new coding attributes: CRYPT taken out, LEN too when
// asked, everything up to CODE's value replaced; free properties stay.
Text rewriteStartTag(TextView tag, TextView attributes, bool dropLen) {
    Text t(tag);
    Attr a = findAttr(t, u"CRYPT", 0, t.size() - 1);
    if (a.found()) {
        size_t to = a.valueStart + a.valueLength + 1;
        if (to < t.size() && t[to] == u' ') ++to;
        t.erase(a.blank + 1, to - (a.blank + 1));
    }
    if (dropLen) {
        a = findAttr(t, u"LEN", 0, t.size() - 1);
        if (a.found()) t.erase(a.blank + 1, a.valueStart + a.valueLength + 1 - (a.blank + 1));
    }
    TextView head, rest;
    a = findAttr(t, u"CODE", 0, t.size() - 1);
    if (a.found()) {
        head = TextView(t).substr(0, a.blank + 1);
        rest = TextView(t).substr(a.valueStart + a.valueLength + 1);
    } else {
        size_t nameEnd = 1;
        while (nameEnd < t.size() && t[nameEnd] != u' ' && t[nameEnd] != u'>') ++nameEnd;
        head = TextView(t).substr(0, nameEnd);
        rest = TextView(t).substr(nameEnd);
    }
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == u' ') rest.remove_suffix(1);
    Text out;
    out.reserve(head.size() + attributes.size() + rest.size() + 1);
    out += head;
    if (!a.found()) out += u' ';
    out += attributes;
    out += rest;
    return out;
}

}  // namespace

bool TagNameEquals(TextView a, TextView b) noexcept {
    return namesEqual(a.data(), a.size(), b.data(), b.size());
}

AttributeLocation LocateAttribute(TextView text, TextView propertyName, Long start, Long end) {
    AttributeLocation r;
    normaliseRange(Len(text), start, end);
    if (end < start) return r;
    const Attr a = findAttr(text, propertyName, static_cast<size_t>(start - 1),
                            static_cast<size_t>(end - 1));
    if (!a.found()) return r;
    r.blank = static_cast<Long>(a.blank + 1);
    r.valueStart = static_cast<Long>(a.valueStart + 1);
    r.valueLength = static_cast<Long>(a.valueLength);
    return r;
}

FieldLocation LocateElement(TextView text, Text& name, Long& start, Long& end) {
    FieldLocation r;
    const Long length = Len(text);
    const Text path = name;
    size_t stepBegin = 0;
    bool firstStep = true;
    for (;;) {
        size_t stepEnd = path.find(u'\\', stepBegin);
        if (stepEnd == Text::npos) stepEnd = path.size();
        const TextView want = TextView(path).substr(stepBegin, stepEnd - stepBegin);
        if (!firstStep) {
            start = r.tagEnd + 1;
            end = r.complete() ? r.endTag - 1 : -1;
        }
        r = {};
        normaliseRange(length, start, end);
        if (end >= start && length > 0) {
            scanTags(text, static_cast<size_t>(start - 1), static_cast<size_t>(end - 1),
                     [&](const Tag& tag) {
                         const bool named = namesEqual(text.data() + tag.nameBegin,
                                                       tag.nameEnd - tag.nameBegin, want.data(),
                                                       want.size());
                         if (tag.isEnd) {
                             if (tag.depth == 1 && named) {
                                 r.endTag = static_cast<Long>(tag.lt + 1);
                                 return false;
                             }
                         } else if (tag.depth == 1 && named) {
                             r.tagStart = static_cast<Long>(tag.lt + 1);
                             r.tagEnd = static_cast<Long>(tag.gt + 1);
                         }
                         return true;
                     });
        }
        firstStep = false;
        if (stepEnd == path.size()) {
            if (stepBegin > 0) name.assign(want);
            return r;
        }
        stepBegin = stepEnd + 1;
    }
}

Text DecodeFieldValue(const CodecSettings& codec, TextView stored, Long coding, Long crypt,
                      TextView tag) {
    // Only a start tag with a property can name a coding.
    const bool marked = tag.find(u'=') != TextView::npos;
    // Every coding mark holds "CODE=" and every protection mark "CRYPT=":
    // a tag without them is not searched for each of their spellings.
    const bool codeMarked = marked && tagHas(tag, u"CODE=");
    Long c = -1;
    if (codeMarked && tagHas(tag, u"CODE=\"L\"")) c = coding::XMLlite;
    else if (codeMarked && tagHas(tag, u"CODE=\"B\"")) c = coding::Base64;
    else if (codeMarked && tagHas(tag, u"CODE=\"X\"")) c = coding::XMLlike;
    else if (coding == coding::XMLlite || coding == coding::XMLlike || coding == coding::Base64) c = coding;
    else if (codeMarked && tagHas(tag, u"CODE='L'")) c = coding::XMLlite;
    else if (codeMarked && tagHas(tag, u"CODE='B'")) c = coding::Base64;
    else if (codeMarked && tagHas(tag, u"CODE='X'")) c = coding::XMLlike;
    else if (codeMarked && tagHas(tag, u"CODE=L")) c = coding::XMLlite;
    else if (codeMarked && tagHas(tag, u"CODE=B")) c = coding::Base64;
    else if (codeMarked && tagHas(tag, u"CODE=X")) c = coding::XMLlike;
    const bool cryptMarked = marked && tagHas(tag, u"CRYPT=");
    enum { None, Decipher, Decompress } p = None;
    if (cryptMarked && tagHas(tag, u"CRYPT=\"F\"")) p = Decipher;
    else if (cryptMarked && tagHas(tag, u"CRYPT=\"E\"")) p = Decompress;
    else if (crypt == protection::BlowFish || (cryptMarked && tagHas(tag, u"CRYPT='F'"))) p = Decipher;
    else if (cryptMarked && tagHas(tag, u"CRYPT='E'")) p = Decompress;
    else if (cryptMarked && tagHas(tag, u"CRYPT=F")) p = Decipher;
    else if (cryptMarked && tagHas(tag, u"CRYPT=E")) p = Decompress;
    // A packed Base64 value, as large replies come, unpacks from its coding
    // straight into the text.
    if (c == coding::Base64 && p == Decompress) return decompressBase64Text(stored);
    Text value;
    switch (c) {
        case coding::XMLlite: value = decodeEntities(stored, false); break;
        case coding::XMLlike: value = decodeEntities(stored, true); break;
        case coding::Base64: value = decodeBase64Text(stored); break;
        default: value.assign(stored); break;
    }
    if (p == Decipher) value = decipherText(value, codec.passwordName);
    else if (p == Decompress) value = decompressText(value);
    return value;
}

Text EncodeFieldValue(const CodecSettings& codec, TextView value, Long& crypt, Long& code,
                      Text& attributes) {
    if (crypt == protection::UseStd) crypt = codec.crypting;
    if (code == coding::UseStd) code = codec.coding;
    // A coding no reader recognises would leave the value raw, where "<"
    // breaks the record: such values take the default coding instead.
    if (code != coding::UnCoded && code != coding::Base64 && code != coding::XMLlike &&
        code != coding::XMLlite)
        code = coding::XMLlite;
    attributes.clear();
    Text v;
    if (crypt == protection::BlowFish) {
        v = encipherText(value, codec.passwordName);
        attributes = u"CRYPT=\"F\" ";
    } else if (crypt == protection::GZipOnly) {
        v = compressText(value);
        attributes = u"CRYPT=\"E\" ";
    } else {
        v.assign(value);
    }
    switch (code) {
        case coding::UnCoded: {
            const std::string digits = std::to_string(v.size());
            attributes += u"CODE=\"U\" LEN=\"";
            attributes.append(digits.begin(), digits.end());
            attributes += u"\" ";
            return v;
        }
        case coding::Base64: attributes += u"CODE=\"B\" "; return encodeBase64Text(v);
        case coding::XMLlike: attributes += u"CODE=\"X\" "; return encodeEntities(v, true);
        default: attributes += u"CODE=\"L\" "; return encodeEntities(v, false);
    }
}

Text ReadField(const CodecSettings& codec, TextView text, Text& name, Long& start, Long& end) {
    const FieldLocation loc = LocateElement(text, name, start, end);
    return ReadFieldAt(codec, text, loc, end);
}

Text ReadFieldAt(const CodecSettings& codec, TextView text, const FieldLocation& loc, Long end) {
    if (!loc.hasStartTag()) return Text();
    const TextView tag = startTagOf(text, loc);
    const Span span = storedSpan(text, loc, end);
    TextView stored = text.substr(span.begin, span.end - span.begin);
    if (loc.endTag > 0 && !tagHas(tag, u"CODE=\"U\"")) {
        const char16_t* cut = findChar(stored.data(), stored.data() + stored.size(), u'<');
        stored = stored.substr(0, static_cast<size_t>(cut - stored.data()));
    }
    return DecodeFieldValue(codec, stored, coding::UseStd, protection::UseStd, tag);
}

Text ReadStruc(TextView text, Text& name, Long& start, Long& end) {
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (!loc.complete()) return Text();
    return Text(text.substr(static_cast<size_t>(loc.tagEnd),
                            static_cast<size_t>(loc.endTag - 1 - loc.tagEnd)));
}

bool FieldExists(TextView text, Text& name) {
    Long start = 0, end = 0;
    return LocateElement(text, name, start, end).hasStartTag();
}

Text ReadProperty(TextView text, Text& name, TextView propertyName, Long& start, Long& end) {
    if (name.empty() || propertyName.empty()) return Text();
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (!loc.hasStartTag()) return Text();
    const Attr a = findAttr(text, propertyName, static_cast<size_t>(loc.tagStart - 1),
                            static_cast<size_t>(loc.tagEnd - 1));
    if (!a.found()) return Text();
    return Text(text.substr(a.valueStart, a.valueLength));
}

void WriteProperty(Text& text, Text& name, TextView propertyName, TextView value, Long& start,
                   Long& end) {
    if (value.find_first_of(u"\">") != TextView::npos)
        invalidArgument(u"a property value must not hold a double quote or \">\"");
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (!loc.hasStartTag()) return;
    WritePropertyAt(text, loc, propertyName, value);
}

void WritePropertyAt(Text& text, const FieldLocation& loc, TextView propertyName, TextView value) {
    if (value.find_first_of(u"\">") != TextView::npos)
        invalidArgument(u"a property value must not hold a double quote or \">\"");
    const Attr a = findAttr(text, propertyName, static_cast<size_t>(loc.tagStart - 1),
                            static_cast<size_t>(loc.tagEnd - 1));
    if (a.found()) {
        text.replace(a.valueStart, a.valueLength, value);
        return;
    }
    text.insert(static_cast<size_t>(loc.tagEnd - 1), propertyText(propertyName, value));
}

namespace {

// The located field's start tag given the coding's attributes and its
// stored value replaced by the coded one.
void writeLocated(Text& text, const FieldLocation& loc, Long end, TextView attributes, TextView stored,
                  bool lengthCodedAsked) {
    const Span span = storedSpan(text, loc, end);
    const Text tag = rewriteStartTag(TextView(text).substr(static_cast<size_t>(loc.tagStart - 1),
                                                           static_cast<size_t>(loc.tagEnd - loc.tagStart + 1)),
                                     attributes, lengthCodedAsked);
    const size_t from = static_cast<size_t>(loc.tagStart - 1);
    Text replacement;
    replacement.reserve(tag.size() + stored.size());
    replacement += tag;
    replacement += stored;
    text.replace(from, span.end - from, replacement);
}

}  // namespace

void WriteField(const CodecSettings& codec, Text& text, Text& name, TextView value, Long& start,
                Long& end, Long& crypt, Long& code) {
    const bool lengthCodedAsked = code == coding::UnCoded;
    if (end <= 0) end = Len(text);
    if (start <= 0) start = 1;
    const FieldLocation loc = LocateElement(text, name, start, end);
    Text attributes;
    const Text stored = EncodeFieldValue(codec, value, crypt, code, attributes);
    if (!loc.hasStartTag()) {
        insertField(text, name, attributes, stored, end);
        return;
    }
    writeLocated(text, loc, end, attributes, stored, lengthCodedAsked);
}

void WriteFieldAt(const CodecSettings& codec, Text& text, const FieldLocation& loc, Long end, TextView value,
                  Long& crypt, Long& code) {
    const bool lengthCodedAsked = code == coding::UnCoded;
    Text attributes;
    const Text stored = EncodeFieldValue(codec, value, crypt, code, attributes);
    writeLocated(text, loc, end, attributes, stored, lengthCodedAsked);
}

void WriteStruc(Text& text, Text& name, TextView value, Long& start, Long& end) {
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (loc.complete()) {
        text.replace(static_cast<size_t>(loc.tagEnd),
                     static_cast<size_t>(loc.endTag - 1 - loc.tagEnd), value);
        return;
    }
    if (end < 0) invalidArgument(u"a parent of the field is missing");
    insertField(text, name, u"", value, end);
}

void RenameField(Text& text, Text& name, TextView newName, Long& start, Long& end) {
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (!loc.complete()) return;
    const size_t n = name.size(), m = newName.size();
    const size_t startName = static_cast<size_t>(loc.tagStart);  // after "<"
    const size_t endName = static_cast<size_t>(loc.endTag + 1);  // after "</"
    if (m <= n) {
        // Readers end a name at its first blank, so the shorter name is
        // padded and nothing else moves.
        Text padded(newName);
        padded.append(n - m, u' ');
        text.replace(endName, n, padded);
        text.replace(startName, n, padded);
        return;
    }
    text.replace(endName, n, newName);
    text.replace(startName, n, newName);
}

Text FieldName(TextView text, Long index, Long& start, Long& end) {
    normaliseRange(Len(text), start, end);
    Text result;
    if (end < start || text.empty()) return result;
    Long left = index;
    scanTags(text, static_cast<size_t>(start - 1), static_cast<size_t>(end - 1),
             [&](const Tag& tag) {
                 if (!tag.isEnd) {
                     if (tag.depth == 1) --left;
                     return true;
                 }
                 if (tag.depth == 1 && left < 0) {
                     result.assign(text.substr(tag.nameBegin, tag.nameEnd - tag.nameBegin));
                     return false;
                 }
                 return true;
             });
    return result;
}

std::vector<std::pair<Text, Text>> TopLevelFields(TextView text) {
    std::vector<std::pair<Text, Text>> fields;
    if (text.empty()) return fields;
    // The tags of depth 1, as both FieldName and LocateElement meet them
    // over the whole text.
    std::vector<Tag> tags;
    scanTags(text, 0, text.size() - 1, [&](const Tag& tag) {
        if (tag.depth == 1) tags.push_back(tag);
        return true;
    });
    const auto nameOf = [&](const Tag& tag) { return text.substr(tag.nameBegin, tag.nameEnd - tag.nameBegin); };
    // Names compare as namesEqual folds them.
    const auto& up = nameFold().upper;
    const auto keyOf = [&](TextView name) {
        Text key(name);
        for (char16_t& c : key)
            if (c <= 255) c = up[c];
        return key;
    };
    // ReadStruc of a name: the first end tag of the name, with the last
    // start tag of the name before it.
    struct Found {
        const Tag* start = nullptr;
        bool ended = false;
        std::optional<TextView> content;
    };
    std::unordered_map<Text, Found> byName;
    for (const Tag& tag : tags) {
        Found& f = byName[keyOf(nameOf(tag))];
        if (f.ended) continue;
        if (!tag.isEnd) {
            f.start = &tag;
        } else {
            f.ended = true;
            if (f.start) f.content = text.substr(f.start->gt + 1, tag.lt - f.start->gt - 1);
        }
    }
    // FieldName of index i: the end tag of depth 1 first met after the
    // (i + 1)-th start tag of depth 1.
    std::vector<const Tag*> nextEnd(tags.size() + 1, nullptr);
    for (size_t i = tags.size(); i-- > 0;) nextEnd[i] = tags[i].isEnd ? &tags[i] : nextEnd[i + 1];
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].isEnd) continue;
        const Tag* end = nextEnd[i + 1];
        if (!end || end->nameEnd == end->nameBegin) break;
        const TextView name = nameOf(*end);
        Text content;
        if (name.find(u'\\') != TextView::npos) {
            // A path to ReadStruc: read as it reads it.
            Text path(name);
            Long start = 0, last = 0;
            content = ReadStruc(text, path, start, last);
        } else if (const Found& f = byName[keyOf(name)]; f.content) {
            content.assign(*f.content);
        }
        fields.emplace_back(Text(name), std::move(content));
    }
    return fields;
}

std::optional<Bytes> ReadFieldBA(const CodecSettings& codec, TextView text, Text& name,
                                 Long& start, Long& end) {
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (!loc.complete()) return std::nullopt;
    TextView stored = text.substr(static_cast<size_t>(loc.tagEnd),
                                  static_cast<size_t>(loc.endTag - 1 - loc.tagEnd));
    const size_t cut = stored.find(u'<');
    if (cut != TextView::npos) stored = stored.substr(0, cut);
    std::optional<Bytes> bytes = decodeBase64Bytes(stored);
    if (!bytes) return bytes;
    const TextView tag = startTagOf(text, loc);
    if (tagHas(tag, u"CRYPT=\"F\""))
        *bytes = decipherBytes(*bytes, codec.passwordName);
    else if (tagHas(tag, u"CRYPT=\"E\""))
        decompressBytes(*bytes);
    return bytes;
}

void WriteFieldBA(const CodecSettings& codec, Text& text, Text& name, Bytes& value, Long& start,
                  Long& end, Long& crypt) {
    if (crypt == protection::UseStd) crypt = codec.crypting;
    Text attributes;
    if (crypt == protection::BlowFish) {
        value = encipherBytes(value, codec.passwordName);
        attributes = u"CRYPT=\"F\" ";
    } else if (crypt == protection::GZipOnly) {
        compressBytes(value);
        attributes = u"CRYPT=\"E\" ";
    }
    attributes += u"CODE=\"B\" ";
    const Text stored = encodeBase64Bytes(value);
    if (end <= 0) end = Len(text);
    if (start <= 0) start = 1;
    const FieldLocation loc = LocateElement(text, name, start, end);
    if (!loc.complete()) {
        insertField(text, name, attributes, stored, end);
        return;
    }
    const Text tag = rewriteStartTag(
        TextView(text).substr(static_cast<size_t>(loc.tagStart - 1),
                              static_cast<size_t>(loc.tagEnd - loc.tagStart + 1)),
        attributes, false);
    const size_t from = static_cast<size_t>(loc.tagStart - 1);
    text.replace(from, static_cast<size_t>(loc.endTag - 1) - from, tag + stored);
}

TriState1 HashIsIntact(const CodecSettings& codec, TextView text, Text& name) {
    const Text path = name;
    Long start = 0, end = 0;
    const Text coded = ReadProperty(text, name, u"KEFHashCode", start, end);
    if (coded.empty()) return TriState1::tsUnknown;
    const Text stored = decodeBase64TextInPlace(coded);
    Text again = path;
    start = end = 0;
    const Text digest = md5Digest(ReadField(codec, text, again, start, end));
    return platform::equalsNoCase(stored, digest) ? TriState1::tsTrue : TriState1::tsFalse;
}

void SetHashIsIntact(const CodecSettings& codec, Text& text, Text& name, TriState1 value) {
    const Text path = name;
    if (!FieldExists(text, name)) return;
    Text hash;
    Long start = 0, end = 0;
    if (value == TriState1::tsTrue) {
        Text again = path;
        hash = encodeBase64Text(md5Digest(ReadField(codec, text, again, start, end)));
        start = end = 0;
    }
    Text again = path;
    WriteProperty(text, again, u"KEFHashCode", hash, start, end);
}

void ConvertFromOldVersion(Text& text) {
    if (!containsNoCase(text.data(), text.data() + text.size(), u"<FLD NAME=")) return;
    const TextView t(text);
    Text result;
    result.reserve(text.size());
    size_t pos = 0;  // where the next element is searched
    const auto missing = [] { invalidArgument(u"the old record form ends without an element"); };
    do {
        const size_t lt = t.find(u'<', pos);
        if (lt == TextView::npos) missing();
        const size_t gt = t.find(u'>', lt);
        const size_t open = t.find(u'\'', lt);
        const size_t close = open == TextView::npos ? open : t.find(u'\'', open + 1);
        if (gt == TextView::npos || open == TextView::npos || close == TextView::npos ||
            open > gt || close > gt)
            break;
        const size_t endLt = t.find(u'<', gt);
        if (endLt == TextView::npos) missing();
        const size_t endGt = t.find(u'>', endLt);
        // Without it the next element would be searched from the start again.
        if (endGt == TextView::npos) missing();
        const TextView fieldName = t.substr(open + 1, close - open - 1);
        Text attributes = platform::Replace(t.substr(close + 1, gt - close - 1), u"'", u"\"");
        static constexpr TextView kUnquoted[][2] = {{u" CODE=X ", u" CODE=\"X\" "},
                                                     {u" CODE=L ", u" CODE=\"L\" "},
                                                     {u" CODE=B ", u" CODE=\"B\" "},
                                                     {u" CRYPT=F ", u" CRYPT=\"F\" "}};
        for (const auto& form : kUnquoted)
            attributes = platform::Replace(attributes, form[0], form[1], 1, -1, platform::vbTextCompare);
        result += u'<';
        result += fieldName;
        result += u' ';
        result += attributes;
        result += u'>';
        result += t.substr(gt + 1, endLt - gt - 1);
        result += u"</";
        result += fieldName;
        result += u'>';
        pos = endGt + 1;
    } while (t.size() >= pos + 2);
    text = std::move(result);
}

Text ReadField(const CodecSettings& codec, TextView text, TextView name) {
    Text n(name);
    Long start = 0, end = 0;
    return ReadField(codec, text, n, start, end);
}

void WriteField(const CodecSettings& codec, Text& text, TextView name, TextView value, Long crypt,
                Long code) {
    Text n(name);
    Long start = 0, end = 0;
    WriteField(codec, text, n, value, start, end, crypt, code);
}

Text ReadProperty(TextView text, TextView name, TextView propertyName) {
    Text n(name);
    Long start = 0, end = 0;
    return ReadProperty(text, n, propertyName, start, end);
}

}  // namespace vlkGen::detail
