// Button bar: caption markers and button references.
#include <gtest/gtest.h>

#include <vector>

#include "src/gen/ui/CoolBarCaption.h"

namespace {

using platform::Long;
using platform::Text;
using platform::Variant;
using vlkGen::detail::buttonIndex;
using vlkGen::detail::parseButtonCaption;

TEST(CoolBarCaption, MarkersAndTexts) {
    struct Case {
        const char* name;
        const char16_t* caption;
        bool disableText, use2nd, images;
        Long type;
        const char16_t* text;
        char16_t separator;
        bool icon, drop, right;
    };
    const Case cases[] = {
        {"plain", u"Layout", false, false, true, 0, u"Layout", 0, true, false, false},
        {"later of ! and & wins", u"!&-", false, false, true, 2, u"", 0, false, false, false},
        {"& then ! is a toggle", u"&!X", false, false, true, 1, u"X", 0, true, false, false},
        {"long text before |", u"Speichern|", false, false, true, 0, u"Speichern", 0, true, false, false},
        {"short text after |", u"Speichern|", false, true, true, 0, u"", 0, true, false, false},
        {"separator after, short", u">Druckvorschau|Vorschau", false, true, true, 0, u"Vorschau", u'>', true,
         false, false},
        {"last of < and > counts", u"<>A", false, false, true, 0, u"A", u'>', true, false, false},
        {"drop and right align", u"^\\Neu", false, false, true, 0, u"Neu", 0, true, true, true},
        {"markers stop at first text char", u"A!<", false, false, true, 0, u"A!<", 0, true, false, false},
        {"only first | splits", u"a|b|c", false, true, true, 0, u"b|c", 0, true, false, false},
        {"DisableText empties text", u"<!Layout", true, false, true, 1, u"", u'<', true, false, false},
        {"no image list, no icon", u"Text", false, false, false, 0, u"Text", 0, false, false, false},
        {"empty caption", u"", false, false, true, 0, u"", 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = parseButtonCaption(c.caption, c.disableText, c.use2nd, c.images);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.text, Text(c.text));
        EXPECT_EQ(r.separator, c.separator);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.drop, c.drop);
        EXPECT_EQ(r.rightAlign, c.right);
    }
}

TEST(CoolBarCaption, ButtonReferences) {
    const std::vector<Text> commands = {u"", u"save", u"5", u"Save", u"save"};
    struct Case {
        const char* name;
        Variant reference;
        Long index;
    };
    const Case cases[] = {
        {"number is the index", Variant(Long{3}), 3},
        {"numeric text is the index, not a command", Variant(u"5"), 5},
        {"first exact command", Variant(u"save"), 1},
        {"case matters", Variant(u"Save"), 3},
        {"no match", Variant(u"SAVE"), -1},
        {"out of range number is passed on", Variant(Long{42}), 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buttonIndex(c.reference, commands), c.index);
    }
}

}  // namespace
