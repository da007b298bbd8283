#include "src/gen/printing/modules/Cell.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>

#include "platform/base/text/Strings.h"
#include "src/gen/struc/TagScan.h"

namespace vlkGen::detail {

namespace {

constexpr TextView LengthCoded = u"CODE=\"U\"";

// A property name the typed tags find as the codec does: the codec finds
// a name by the blank right before it and the "=" right after it.
bool plainName(TextView name) { return !name.empty() && name.find_first_of(u" =\">") == TextView::npos; }

// Names and values whose writing could change how the codec reads the
// record around the tag (a value taken by its length, the coding of the
// value): such a write goes through the codec and the record is read anew.
bool touchesCoding(TextView name, TextView value) {
    const auto has = [](TextView text, TextView word) {
        return containsNoCase(text.data(), text.data() + text.size(), word);
    };
    return has(name, u"CODE") || has(name, u"LEN") || has(name, u"CRYPT") || value.find(u'<') != TextView::npos;
}

bool tagHas(TextView tag, TextView needle) { return containsNoCase(tag.data(), tag.data() + tag.size(), needle); }

}  // namespace

std::optional<double> RecordNumber(TextView text) {
    std::string ascii;
    const Text trimmed = platform::Trim(text);
    ascii.reserve(trimmed.size());
    for (const char16_t c : trimmed) {
        if (c > 127) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    double value = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ascii.empty() || ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

namespace {

// The tag text[lt, gt] read into its properties, or nullopt when it is not
// its name and then runs of blanks, each before a name="value" property.
std::optional<Cell::Tag> readTag(TextView text, size_t lt, size_t gt) {
    Cell::Tag tag;
    tag.whole = {lt, gt + 1 - lt};
    size_t pos = lt + 1;
    while (pos < gt && text[pos] != u' ') ++pos;
    while (pos < gt) {
        const size_t lead = pos;
        while (pos < gt && text[pos] == u' ') ++pos;
        if (pos == gt) break;
        // A property right after the previous one's quote is no property
        // the codec finds.
        if (pos == lead) return std::nullopt;
        const size_t eq = text.find(u'=', pos);
        if (eq >= gt || eq == pos || eq + 1 >= gt || text[eq + 1] != u'"') return std::nullopt;
        if (!plainName(text.substr(pos, eq - pos))) return std::nullopt;
        const size_t close = text.find(u'"', eq + 2);
        if (close >= gt) return std::nullopt;
        tag.properties.push_back({{pos, eq - pos}, {eq + 2, close - eq - 2}});
        pos = close + 1;
    }
    return tag;
}

}  // namespace

Cell::Cell(TextView record) : text_(record) {
    Text name(CellFieldName);
    Long start = 0, end = 0;
    const FieldLocation cell = LocateElement(record, name, start, end);
    FieldLocation value;
    if (cell.complete()) {
        // The path's second step: the value among the cell's own fields.
        name = CellValuePath.substr(CellFieldName.size() + 1);
        start = cell.tagEnd + 1;
        end = cell.endTag - 1;
        value = LocateElement(record, name, start, end);
    }
    if (value.complete()) {
        const auto at = [](Long position) { return static_cast<size_t>(position - 1); };
        const TextView cellTag = record.substr(at(cell.tagStart), at(cell.tagEnd) + 1 - at(cell.tagStart));
        const TextView valueTag = record.substr(at(value.tagStart), at(value.tagEnd) + 1 - at(value.tagStart));
        // A value taken by its length is read by where its tag stands:
        // such a record stays text.
        std::optional<Tag> own, val;
        if (!tagHas(cellTag, LengthCoded) && !tagHas(valueTag, LengthCoded)) {
            own = readTag(record, at(cell.tagStart), at(cell.tagEnd));
            if (own) val = readTag(record, at(value.tagStart), at(value.tagEnd));
        }
        if (own && val) {
            typed_ = true;
            tag_ = std::move(*own);
            valueTag_ = std::move(*val);
            stored_ = {at(value.tagEnd) + 1, at(value.endTag) - at(value.tagEnd) - 1};
            content_ = {at(cell.tagEnd) + 1, at(cell.endTag) - at(cell.tagEnd) - 1};
        }
    }
    readNumbers();
}

const Cell::Property* Cell::find(const Tag& tag, TextView name) const {
    for (const Property& p : tag.properties)
        if (platform::equalsNoCase(text(p.name), name)) return &p;
    return nullptr;
}

void Cell::readNumbers() {
    kind_ = RecordNumber(property(u"CellType"));
    const TextView names[] = {u"X1", u"Y1", u"X2", u"Y2"};
    for (size_t i = 0; i < corners_.size(); ++i) corners_[i] = RecordNumber(property(names[i]));
}

Text Cell::property(TextView name) const {
    if (!typed_ || !plainName(name)) return ReadProperty(text_, CellFieldName, name);
    const Property* p = find(tag_, name);
    return p ? Text(text(p->value)) : Text();
}

Text Cell::valueProperty(TextView name) const {
    if (!typed_ || !plainName(name)) return ReadProperty(text_, CellValuePath, name);
    const Property* p = find(valueTag_, name);
    return p ? Text(text(p->value)) : Text();
}

void Cell::moved(size_t from, size_t length, size_t by) {
    const auto delta = static_cast<ptrdiff_t>(by) - static_cast<ptrdiff_t>(length);
    const auto move = [&](Span& s) {
        if (s.begin >= from + std::max<size_t>(length, 1)) {
            s.begin = static_cast<size_t>(static_cast<ptrdiff_t>(s.begin) + delta);
        } else if (s.begin <= from && s.end() >= from + length) {
            s.length = static_cast<size_t>(static_cast<ptrdiff_t>(s.length) + delta);
        }
    };
    for (Tag* tag : {&tag_, &valueTag_}) {
        move(tag->whole);
        for (Property& p : tag->properties) {
            move(p.name);
            move(p.value);
        }
    }
    move(stored_);
    move(content_);
}

void Cell::setOn(Tag& tag, TextView path, TextView name, TextView value) {
    if (typed_ && plainName(name) && value.find_first_of(u"\">") == TextView::npos && !touchesCoding(name, value)) {
        // The codec's writer at the tag found once; the places after the
        // change move by what it wrote.
        const Property* found = find(tag, name);
        const size_t before = text_.size();
        WritePropertyAt(text_, location(tag), name, value);
        if (found) {
            const size_t index = static_cast<size_t>(found - tag.properties.data());
            const Span was = found->value;
            moved(was.begin, was.length, value.size());
            tag.properties[index].value = {was.begin, value.size()};
        } else {
            const size_t at = tag.whole.end() - 1;
            moved(at, 0, text_.size() - before);
            tag.properties.push_back({{at + 1, name.size()}, {at + name.size() + 3, value.size()}});
        }
    } else {
        Text record = text_;
        Text field(path);
        Long start = 0, end = 0;
        WriteProperty(record, field, name, value, start, end);
        *this = Cell(record);
        return;
    }
    readNumbers();
}

FieldLocation Cell::location(const Tag& tag) const {
    // Positions from 1, as the codec counts them; the end tag's "<" lies
    // right after what the field holds.
    const Span held = &tag == &valueTag_ ? stored_ : content_;
    FieldLocation loc;
    loc.tagStart = static_cast<Long>(tag.whole.begin + 1);
    loc.tagEnd = static_cast<Long>(tag.whole.end());
    loc.endTag = static_cast<Long>(held.end() + 1);
    return loc;
}

void Cell::setProperty(TextView name, TextView value) { setOn(tag_, CellFieldName, name, value); }

void Cell::setValueProperty(TextView name, TextView value) { setOn(valueTag_, CellValuePath, name, value); }

bool Cell::valueProtected() const {
    return !typed_ || tagHas(text({valueTag_.whole.begin, valueTag_.whole.length - 1}), u"CRYPT=");
}

Text Cell::value(const CodecSettings& codec) const {
    if (!typed_) return ReadField(codec, text_, CellValuePath);
    return ReadFieldAt(codec, text_, location(valueTag_), static_cast<Long>(text_.size()));
}

void Cell::setValue(const CodecSettings& codec, TextView value) {
    Long crypt = protection::UseStd, code = coding::UseStd;
    if (!typed_) {
        Text record = text_;
        WriteField(codec, record, CellValuePath, value, crypt, code);
        *this = Cell(record);
        return;
    }
    // The codec's writer, at the place the cell found once.
    const size_t before = text_.size();
    const size_t endTag = stored_.end();
    WriteFieldAt(codec, text_, location(valueTag_), static_cast<Long>(before), value, crypt, code);
    const size_t lt = valueTag_.whole.begin;
    const size_t gt = text_.find(u'>', lt);
    const size_t movedEnd = endTag + text_.size() - before;
    std::optional<Tag> tag;
    if (gt < movedEnd && !tagHas(text({lt, gt - lt}), LengthCoded)) tag = readTag(text_, lt, gt);
    if (!tag) {
        // A value now taken by its length (or a tag the writer left in a
        // form the typed tags do not hold) stays text.
        const Text record = text_;
        *this = Cell(record);
        return;
    }
    valueTag_ = std::move(*tag);
    stored_ = {gt + 1, movedEnd - gt - 1};
    content_.length = content_.length + text_.size() - before;
}

Text Cell::content() const {
    if (!typed_) {
        Text name(CellFieldName);
        Long start = 0, end = 0;
        return ReadStruc(text_, name, start, end);
    }
    return Text(text(content_));
}

}  // namespace vlkGen::detail
