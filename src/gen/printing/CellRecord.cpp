#include "src/gen/printing/CellRecord.h"

#include <charconv>

#include "platform/base/Conversions.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "src/gen/values/ValueConversions.h"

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
    entry.inner.assign(record.substr(static_cast<size_t>(loc.tagEnd),
                                     static_cast<size_t>(loc.endTag - 1 - loc.tagEnd)));
    entry.startTag.assign(record.substr(static_cast<size_t>(loc.tagStart - 1),
                                        static_cast<size_t>(loc.tagEnd - loc.tagStart + 1)));
    return entry;
}

Text SubCellEntry::property(TextView name) const {
    const AttributeLocation a = LocateAttribute(startTag, name, 0, 0);
    if (!a.found()) return Text();
    return startTag.substr(static_cast<size_t>(a.valueStart - 1), static_cast<size_t>(a.valueLength));
}

Long SubCellEntry::corner(TextView name) const { return platform::CLng(CorrectDBL(property(name))); }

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
    if (values.levelCounters != nullptr) {
        const std::vector<Long>& counters = *values.levelCounters;
        for (size_t level = 0; level < counters.size(); ++level) {
            text = platform::Replace(text, u"\u00A7idrownumber " + number(Long(level)) + u"\u00A7",
                                     number(counters[level]), 1, -1, vbTextCompare);
        }
    }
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

}  // namespace vlkGen::detail
