#include "src/gen/printing/modules/CellRecord.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "src/gen/struc/TagScan.h"
#include "src/gen/values/ValueConversions.h"
#include "vlkGen/kefPrinter.h"

namespace vlkGen::detail {

namespace {

Text number(Long value) { return platform::CStr(value); }

// The words of a repetition text, each split at its first "=".
template <class F>
void forEachWord(TextView text, F&& act) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == u' ') {
            ++pos;
            continue;
        }
        size_t end = text.find(u' ', pos);
        if (end == TextView::npos) end = text.size();
        const TextView word = text.substr(pos, end - pos);
        const size_t eq = word.find(u'=');
        act(word.substr(0, eq), eq == TextView::npos ? TextView() : word.substr(eq + 1));
        pos = end;
    }
}

// "§idrownumber n§" for each level n of the table, n written as a number
// is written (no sign, no leading zero), in one pass over the text.
void replaceLevels(Text& text, const std::vector<Long>& counters) {
    constexpr TextView Head = u"\u00A7idrownumber ";
    Text out;
    size_t copied = 0;
    size_t from = 0;
    for (;;) {
        const Long at = platform::InStr(Long(from) + 1, text, Head, platform::vbTextCompare);
        if (at == 0) break;
        const size_t start = size_t(at) - 1;
        const size_t digits = start + Head.size();
        size_t end = digits;
        uint64_t level = 0;
        while (end < text.size() && end - digits < 10 && text[end] >= u'0' && text[end] <= u'9')
            level = level * 10 + (text[end++] - u'0');
        const bool written = end > digits && (text[digits] != u'0' || end == digits + 1);
        if (written && end < text.size() && text[end] == u'\u00A7' && level < counters.size()) {
            out.append(text, copied, start - copied);
            out += number(counters[level]);
            copied = from = end + 1;
        } else {
            from = start + 1;
        }
    }
    if (copied == 0) return;
    out.append(text, copied);
    text = std::move(out);
}

Long wholeNumberText(TextView value) { return platform::CLng(platform::Variant(value)); }
Long leadingNumber(TextView value) { return platform::CLng(platform::Val(value)); }

}  // namespace

Text CellValue(TextView record) { return ReadField(EngineCodec(), record, u"VALUE"); }

Text CellProperty(TextView record, TextView property) { return ReadProperty(record, u"VALUE", property); }

Text SubCellName(Long index) { return u"cell" + number(index); }

SubCellEntry FindSubCell(TextView record, Long index) {
    SubCellEntry entry;
    Text name = SubCellName(index);
    Long start = 0, end = 0;
    const FieldLocation loc = LocateElement(record, name, start, end);
    if (!loc.complete()) return entry;
    entry.inner = record.substr(static_cast<size_t>(loc.tagEnd), static_cast<size_t>(loc.endTag - 1 - loc.tagEnd));
    entry.startTag = record.substr(static_cast<size_t>(loc.tagStart - 1),
                                   static_cast<size_t>(loc.tagEnd - loc.tagStart + 1));
    return entry;
}

namespace {

// The number of a tag named "cell" and a number written as a number is
// written (any letter case, as names compare), or -1.
Long subCellNumber(TextView name) {
    static constexpr char16_t Cell[] = u"CELL";
    if (name.size() < 5 || name.size() > 14 || !namesEqual(name.data(), 4, Cell, 4)) return -1;
    const TextView digits = name.substr(4);
    if (digits.size() > 1 && digits[0] == u'0') return -1;
    int64_t n = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n <= INT32_MAX ? static_cast<Long>(n) : -1;
}

}  // namespace

CellRecordIndex::CellRecordIndex(TextView record) : record_(record) {
    // Positions are kept in 32 bits; no record comes near.
    if (record.size() >= NoScan) platform::raise(platform::err::OutOfMemory);
    static constexpr char16_t Value[] = u"VALUE";
    struct Range {
        size_t from, last;
    };
    std::vector<Range> scans;
    if (!record.empty()) scans.push_back({0, record.size() - 1});
    // Every tag has its "<": room for all at once, since each grown copy
    // of a large table is memory the system must hand out afresh.
    marks_.reserve(static_cast<size_t>(std::count(record.begin(), record.end(), u'<')));
    for (size_t scan = 0; scan < scans.size(); ++scan) {
        const Range range = scans[scan];
        scanTags(record, range.from, range.last, [&](const Tag& tag) {
            // Tags above a scan's first level are no level's own.
            if (tag.depth < 1) return true;
            const TextView name = record.substr(tag.nameBegin, tag.nameEnd - tag.nameBegin);
            Long number = subCellNumber(name);
            if (number < 0) {
                if (!namesEqual(name.data(), name.size(), Value, 5)) return true;
                number = -1;
            }
            Mark mark{static_cast<uint32_t>(scan), tag.depth, static_cast<uint32_t>(tag.lt),
                      static_cast<uint32_t>(tag.gt), number, NoScan, tag.isEnd};
            // The scan passes over a length-coded value as scanTags decides;
            // an entry's value is read by a scan of its own all the same.
            if (!tag.isEnd && number >= 0 && tag.nameEnd < tag.gt) {
                const size_t end = lengthCodedEnd(record, tag, range.last);
                if (end != TextView::npos) {
                    mark.content = static_cast<uint32_t>(scans.size());
                    scans.push_back({tag.gt + 1, end - 1});
                }
            }
            marks_.push_back(mark);
            return true;
        });
    }
    // Each scan gives its marks in order of position, one scan after the
    // other: counted out by depth they stand by scan, depth and position.
    order_.resize(marks_.size());
    for (size_t from = 0; from < marks_.size();) {
        size_t to = from;
        int32_t deepest = 1;
        for (; to < marks_.size() && marks_[to].scan == marks_[from].scan; ++to)
            deepest = std::max(deepest, marks_[to].depth);
        std::vector<size_t> next(static_cast<size_t>(deepest) + 1, 0);
        for (size_t i = from; i < to; ++i) ++next[static_cast<size_t>(marks_[i].depth)];
        size_t at = from;
        for (size_t& slot : next) {
            const size_t n = slot;
            slot = at;
            at += n;
        }
        for (size_t i = from; i < to; ++i)
            order_[next[static_cast<size_t>(marks_[i].depth)]++] = static_cast<uint32_t>(i);
        from = to;
    }
}

CellLevel::CellLevel(const CellRecordIndex& index, const RecordLevel& level)
    : text_(index.record_.substr(level.begin, level.end - level.begin)), level_(level) {
    using Mark = CellRecordIndex::Mark;
    const std::vector<Mark>& marks = index.marks_;
    const std::vector<uint32_t>& order = index.order_;
    auto it = std::lower_bound(order.begin(), order.end(), level, [&](uint32_t i, const RecordLevel& l) {
        const Mark& m = marks[i];
        return std::tie(m.scan, m.depth) < std::tie(l.scan, l.depth) ||
               (m.scan == l.scan && m.depth == l.depth && m.lt < l.begin);
    });
    // LocateElement's rule for each name: the latest start tag at the top
    // level counts until the first top-level end tag of that name settles
    // the field.
    for (; it != order.end(); ++it) {
        const Mark& m = marks[*it];
        if (m.scan != level.scan || m.depth != level.depth || m.lt >= level.end) break;
        Found& f = m.number < 0 ? value_ : entries_[m.number];
        if (f.endLt != TextView::npos) continue;
        if (m.isEnd) {
            f.endLt = m.lt;
        } else {
            f.startLt = m.lt;
            f.startGt = m.gt;
            f.content = m.content;
        }
    }
}

namespace {

Long position(size_t at, size_t base) { return static_cast<Long>(at - base + 1); }

}  // namespace

FieldLocation CellLevel::valueLocation() const {
    FieldLocation loc;
    if (value_.startLt == TextView::npos) return loc;
    loc.tagStart = position(value_.startLt, level_.begin);
    loc.tagEnd = position(value_.startGt, level_.begin);
    if (value_.endLt != TextView::npos) loc.endTag = position(value_.endLt, level_.begin);
    return loc;
}

namespace {

Text valueAt(TextView text, const FieldLocation& loc) {
    if (!loc.hasStartTag()) return Text();
    return ReadFieldAt(EngineCodec(), text, loc, platform::Len(text));
}

Text propertyAt(TextView text, const FieldLocation& loc, TextView name) {
    if (name.empty() || !loc.hasStartTag()) return Text();
    const AttributeLocation a = LocateAttribute(text, name, loc.tagStart, loc.tagEnd);
    if (!a.found()) return Text();
    return Text(text.substr(static_cast<size_t>(a.valueStart - 1), static_cast<size_t>(a.valueLength)));
}

Text tagProperty(TextView tag, TextView name) {
    const AttributeLocation a = LocateAttribute(tag, name, 0, 0);
    if (!a.found()) return Text();
    return Text(tag.substr(static_cast<size_t>(a.valueStart - 1), static_cast<size_t>(a.valueLength)));
}

}  // namespace

Text CellLevel::value() const { return valueAt(text_, valueLocation()); }

Text CellLevel::property(TextView name) const { return propertyAt(text_, valueLocation(), name); }

SubCellEntry CellLevel::entry(Long index) const {
    SubCellEntry entry;
    const auto it = entries_.find(index);
    if (it == entries_.end()) return entry;
    const Found& f = it->second;
    if (f.endLt == TextView::npos || f.startLt == TextView::npos) return entry;
    const size_t base = level_.begin;
    entry.inner = text_.substr(f.startGt + 1 - base, f.endLt - f.startGt - 1);
    entry.startTag = text_.substr(f.startLt - base, f.startGt - f.startLt + 1);
    entry.level = f.content != CellRecordIndex::NoScan
                      ? RecordLevel{f.startGt + 1, f.endLt, f.content, 1}
                      : RecordLevel{f.startGt + 1, f.endLt, level_.scan, level_.depth + 1};
    return entry;
}

Text SubCellEntry::property(TextView name) const { return tagProperty(startTag, name); }

Long SubCellEntry::corner(TextView name) const { return platform::CLng(CorrectDBL(property(name))); }

Text RenderCell::value() const { return valueAt(text_, value_); }

Text RenderCell::property(TextView name) const { return propertyAt(text_, value_, name); }

Text RenderCell::placement(TextView name) const { return entryTag_.empty() ? Text() : tagProperty(entryTag_, name); }

Long RenderCell::corner(TextView name) const { return platform::CLng(CorrectDBL(placement(name))); }

RenderPage::RenderPage(Text record, Long depth) : record_(std::move(record)) {
    const CellRecordIndex index(record_);
    read(top_, index, index.root(), {}, 0, depth);
}

void RenderPage::read(RenderCell& cell, const CellRecordIndex& index, const RecordLevel& level, TextView entryTag,
                      Long at, Long depth) {
    const CellLevel own(index, level);
    cell.text_ = own.record();
    cell.value_ = own.valueLocation();
    cell.entryTag_ = entryTag;
    for (Long i = 0;; ++i) {
        const SubCellEntry entry = own.entry(i);
        if (entry.inner.empty()) break;
        // A record nests a few levels; one nested deeper than asked is cut
        // there, before reading it runs out of stack.
        if (at >= depth) {
            cell.cut_ = true;
            break;
        }
        cell.cells_.emplace_back();
        read(cell.cells_.back(), index, entry.level, entry.startTag, at + 1, depth);
    }
}

RepeaterWords ParseRepeater(TextView repeater) {
    RepeaterWords r;
    forEachWord(repeater, [&](TextView key, TextView value) {
        if (key == u"n") {
            r.count = wholeNumberText(value);
        } else if (key == u"r") {
            r.rowNumbers = true;
        } else if (key == u"dx") {
            r.dx = leadingNumber(value);
        } else if (key == u"dy") {
            r.dy = leadingNumber(value);
        } else if (key == u"dp") {
            r.dp = leadingNumber(value);
        }
    });
    return r;
}

Long RepeaterLevel(TextView repeater) {
    const size_t at = repeater.find(u" ID=");
    if (at == TextView::npos) return 0;
    return platform::CLng(CorrectDBL(repeater.substr(at + 4)));
}

void ReplacePlaceholders(Text& text, const PlaceholderValues& values) {
    // Every placeholder holds the paragraph sign; most cell texts have none.
    if (text.find(u'\u00A7') == Text::npos) return;
    using platform::vbTextCompare;
    text = platform::Replace(text, u"\u00A7rownumber\u00A7", number(values.row), 1, -1, vbTextCompare);
    if (values.levelCounters != nullptr) replaceLevels(text, *values.levelCounters);
    text = platform::Replace(text, u"\u00A7absrownumber\u00A7", number(values.absoluteRow), 1, -1, vbTextCompare);
    text = platform::Replace(text, u"\u00A7pagenumber\u00A7", number(values.page), 1, -1, vbTextCompare);
}

Long SubCellExtent(TextView record, bool horizontal) {
    Long result = 0;
    for (Long i = 0;; ++i) {
        Text name = SubCellName(i);
        Long start = 0, end = 0;
        const FieldLocation loc = LocateElement(record, name, start, end);
        if (!loc.hasStartTag()) break;
        const TextView tag = record.substr(static_cast<size_t>(loc.tagStart - 1),
                                           static_cast<size_t>(loc.tagEnd - loc.tagStart + 1));
        const auto property = [&](TextView prop) {
            const AttributeLocation a = LocateAttribute(tag, prop, 0, 0);
            return a.found() ? Text(tag.substr(static_cast<size_t>(a.valueStart - 1),
                                               static_cast<size_t>(a.valueLength)))
                             : Text();
        };
        Long w = wholeNumberText(property(horizontal ? u"x2" : u"y2"));
        const Text repeater = property(u"REPEATER");
        if (!repeater.empty()) {
            double count = 1.5;
            Long step = 0;
            forEachWord(repeater, [&](TextView key, TextView value) {
                if (key == u"n") {
                    count = std::max<Long>(0, wholeNumberText(value));
                } else if (key == (horizontal ? u"dx" : u"dy")) {
                    step = leadingNumber(value);
                }
            });
            w = platform::CLng((count - 1) * step + w);
        }
        if (w > result) result = w;
    }
    return result;
}

namespace {

struct Symbology {
    Long type;
    TextView name;
};
constexpr Symbology Symbologies[] = {
    {EAN13, u"EAN13"}, {EAN8, u"EAN8"}, {UPC12, u"UPC12"}, {Code39, u"Code39"}, {Code93, u"Code93"},
};

}  // namespace

TextView BarcodeName(Long type) {
    for (const Symbology& s : Symbologies)
        if (s.type == type) return s.name;
    return {};
}

Long BarcodeType(const Text& name) {
    const Text lower = platform::LCase(name);
    for (const Symbology& s : Symbologies)
        if (platform::LCase(Text(s.name)) == lower) return s.type;
    return EAN13;
}

}  // namespace vlkGen::detail
