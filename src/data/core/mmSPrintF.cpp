#include "src/data/core/mmSPrintF.h"

#include <charconv>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "src/common/Operation.h"

namespace vlkData::detail {

using platform::Long;
using platform::Text;
using platform::TextView;
using platform::Variant;

namespace {

constexpr Long kObjectError = static_cast<Long>(0x80040000u);

Text format(TextView pattern, const std::vector<Variant>& values) {
    Text text = platform::Replace(pattern, u"\\\\", u"[\\]");
    text = platform::Replace(text, u"\\t", u"\t");
    text = platform::Replace(text, u"\\r", u"\r");
    text = platform::Replace(text, u"\\n", u"\r\n");
    text = platform::Replace(text, u"\\[", u"[(]");

    size_t counter = 0;
    size_t from = 0;
    for (size_t open = text.find(u'[', from); open != Text::npos; open = text.find(u'[', from)) {
        const size_t close = text.find(u']', open + 1);
        if (close == Text::npos)
            platform::raise(kObjectError + 1, u"printf",
                            u"Missing ']' after '[' at position " + platform::CStr(platform::Long(open + 1)) + u"!");
        const TextView content = TextView(text).substr(open + 1, close - open - 1);
        // Only one digit 1 to 9 that opens the placeholder and is followed by
        // ":" or its end names a value; it leaves the counter where it is.
        bool explicitNumber = false;
        size_t index = counter;
        TextView fmt = content;
        if (!content.empty() && content[0] >= u'1' && content[0] <= u'9' &&
            (content.size() == 1 || content[1] == u':')) {
            explicitNumber = true;
            index = size_t(content[0] - u'0') - 1;
            if (!values.empty() && index >= values.size()) index = values.size() - 1;
            fmt = content.size() == 1 ? TextView() : content.substr(2);
        }
        if (!fmt.empty() && fmt[0] == u'=')
            platform::raise(kObjectError + 3, u"msprintf",
                            u"No script code allowed in placeholder string. Use the msprintf COM-component "
                            u"instead.");
        auto value = [&]() -> const Variant& {
            if (index >= values.size())
                platform::raise(kObjectError + 2, u"printf",
                                u"Missing value in printf-call for format string '[" + Text(fmt) + u"]'!");
            return values[index];
        };
        Text inserted;
        bool consumes = true;
        if (fmt == u"(") {
            inserted = u"[";
            consumes = false;
        } else if (fmt == u"\\") {
            inserted = u"\\";
            consumes = false;
        } else if (fmt == u"*") {
            inserted = value().toText();
        } else if (!fmt.empty()) {
            inserted = platform::Format(value(), fmt);
        }
        text.replace(open, close - open + 1, inserted);
        from = open + inserted.size();
        if (!explicitNumber && consumes) ++counter;
    }
    return text;
}

}  // namespace

Text mmSPrintF(TextView pattern, const std::vector<Variant>& values) {
    Text result;
    vlk::common::Operation op{u"modSPrintF", u"mmSPrintF"};
    op.step([&] { result = format(pattern, values); });
    return result;
}

}  // namespace vlkData::detail
