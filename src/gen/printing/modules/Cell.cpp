#include "src/gen/printing/modules/Cell.h"

#include <charconv>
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

std::optional<RecordTag> RecordTag::read(TextView tag) {
    if (tag.size() < 2 || tag.front() != u'<' || tag.back() != u'>') return std::nullopt;
    const TextView body = tag.substr(1, tag.size() - 2);
    RecordTag out;
    size_t pos = body.find(u' ');
    if (pos == TextView::npos) pos = body.size();
    out.name.assign(body.substr(0, pos));
    while (pos < body.size()) {
        const size_t lead = pos;
        while (pos < body.size() && body[pos] == u' ') ++pos;
        if (pos == body.size()) {
            out.trail.assign(body.substr(lead));
            break;
        }
        // A property right after the previous one's quote is no property
        // the codec finds.
        if (pos == lead) return std::nullopt;
        const size_t eq = body.find(u'=', pos);
        if (eq == TextView::npos || eq == pos || eq + 1 >= body.size() || body[eq + 1] != u'"') return std::nullopt;
        const TextView name = body.substr(pos, eq - pos);
        if (!plainName(name)) return std::nullopt;
        const size_t close = body.find(u'"', eq + 2);
        if (close == TextView::npos) return std::nullopt;
        out.properties.push_back(
            {Text(body.substr(lead, pos - lead)), Text(name), Text(body.substr(eq + 2, close - eq - 2))});
        pos = close + 1;
    }
    return out;
}

void RecordTag::writeTo(Text& out) const {
    out += u'<';
    out += name;
    for (const Property& p : properties) {
        out += p.lead;
        out += p.name;
        out += u"=\"";
        out += p.value;
        out += u'"';
    }
    out += trail;
    out += u'>';
}

const RecordTag::Property* RecordTag::find(TextView wanted) const {
    for (const Property& p : properties)
        if (platform::equalsNoCase(p.name, wanted)) return &p;
    return nullptr;
}

RecordTag::Property* RecordTag::find(TextView wanted) {
    return const_cast<Property*>(static_cast<const RecordTag*>(this)->find(wanted));
}

Cell::Cell(TextView record) {
    Text name(CellFieldName);
    Long start = 0, end = 0;
    const FieldLocation cell = LocateElement(record, name, start, end);
    Text path(CellValuePath);
    start = end = 0;
    const FieldLocation value = cell.complete() ? LocateElement(record, path, start, end) : FieldLocation{};
    if (value.complete()) {
        const auto at = [](Long position) { return static_cast<size_t>(position - 1); };
        const auto span = [&](size_t from, size_t to) { return record.substr(from, to - from); };
        const TextView cellTag = span(at(cell.tagStart), at(cell.tagEnd) + 1);
        const TextView valueTag = span(at(value.tagStart), at(value.tagEnd) + 1);
        // A value taken by its length is read by where its tag stands:
        // such a record stays text.
        std::optional<RecordTag> own, val;
        if (!tagHas(cellTag, LengthCoded) && !tagHas(valueTag, LengthCoded)) {
            own = RecordTag::read(cellTag);
            if (own) val = RecordTag::read(valueTag);
        }
        if (own && val) {
            typed_ = true;
            head_.assign(span(0, at(cell.tagStart)));
            tag_ = std::move(*own);
            beforeValue_.assign(span(at(cell.tagEnd) + 1, at(value.tagStart)));
            valueTag_ = std::move(*val);
            stored_.assign(span(at(value.tagEnd) + 1, at(value.endTag)));
            afterValue_.assign(span(at(value.endTag), at(cell.endTag)));
            tail_.assign(record.substr(at(cell.endTag)));
        }
    }
    if (!typed_) text_.assign(record);
    readNumbers();
}

void Cell::readNumbers() {
    kind_ = RecordNumber(property(u"CellType"));
    const TextView names[] = {u"X1", u"Y1", u"X2", u"Y2"};
    for (size_t i = 0; i < corners_.size(); ++i) corners_[i] = RecordNumber(property(names[i]));
}

Text Cell::write() const {
    Text out;
    writeTo(out);
    return out;
}

void Cell::writeTo(Text& out) const {
    if (!typed_) {
        out += text_;
        return;
    }
    out.reserve(out.size() + head_.size() + beforeValue_.size() + stored_.size() + afterValue_.size() + tail_.size() +
                64 * (tag_.properties.size() + valueTag_.properties.size()));
    out += head_;
    tag_.writeTo(out);
    out += beforeValue_;
    valueTag_.writeTo(out);
    out += stored_;
    out += afterValue_;
    out += tail_;
}

Text Cell::property(TextView name) const {
    if (!typed_ || !plainName(name)) return ReadProperty(write(), CellFieldName, name);
    const RecordTag::Property* p = tag_.find(name);
    return p ? p->value : Text();
}

Text Cell::valueProperty(TextView name) const {
    if (!typed_ || !plainName(name)) return ReadProperty(write(), CellValuePath, name);
    const RecordTag::Property* p = valueTag_.find(name);
    return p ? p->value : Text();
}

void Cell::setOn(RecordTag& tag, TextView path, TextView name, TextView value) {
    if (typed_ && plainName(name) && value.find_first_of(u"\">") == TextView::npos && !touchesCoding(name, value)) {
        if (RecordTag::Property* p = tag.find(name)) {
            p->value.assign(value);
        } else {
            // The codec puts a new property right before ">".
            tag.properties.push_back({tag.trail + u" ", Text(name), Text(value)});
            tag.trail.clear();
        }
    } else {
        Text record = write();
        Text field(path);
        Long start = 0, end = 0;
        WriteProperty(record, field, name, value, start, end);
        *this = Cell(record);
    }
    readNumbers();
}

void Cell::setProperty(TextView name, TextView value) { setOn(tag_, CellFieldName, name, value); }

void Cell::setValueProperty(TextView name, TextView value) { setOn(valueTag_, CellValuePath, name, value); }

Text Cell::valueStartTag() const {
    Text tag;
    valueTag_.writeTo(tag);
    tag.pop_back();
    return tag;
}

bool Cell::valueProtected() const { return !typed_ || tagHas(valueStartTag(), u"CRYPT="); }

Text Cell::value(const CodecSettings& codec) const {
    if (!typed_) return ReadField(codec, text_, CellValuePath);
    // As ReadField reads a complete field.
    const Text tag = valueStartTag();
    TextView stored = stored_;
    if (!tagHas(tag, LengthCoded)) stored = stored.substr(0, stored.find(u'<'));
    return DecodeFieldValue(codec, stored, coding::UseStd, protection::UseStd, tag);
}

Text Cell::content() const {
    if (!typed_) {
        Text name(CellFieldName);
        Long start = 0, end = 0;
        return ReadStruc(text_, name, start, end);
    }
    Text out = beforeValue_;
    valueTag_.writeTo(out);
    out += stored_;
    out += afterValue_;
    return out;
}

}  // namespace vlkGen::detail
