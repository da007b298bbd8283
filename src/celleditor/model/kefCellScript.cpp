// The page model's late-bound table, in the order of its interface.
#include "src/celleditor/model/kefCellScript.h"

#include "platform/com/Dispatch.h"
#include "src/celleditor/model/kefCell.h"

namespace vlkCellEd {

using platform::Variant;
using platform::com::Args;
using platform::com::VbGet;
using platform::com::VbLet;
using platform::com::VbMethod;

namespace {

using S = kefCellScript;

Long index(const Args a, size_t i = 0) { return a[i].toLong(); }
bool flag(const Args a, size_t i) { return a.size() > i && !a[i].isMissing() && a[i].toBool(); }

// A property let with an optional send flag between the index and the
// value: Value(i) = x and Value(i, True) = x.
struct LetArgs {
    bool send;
    const Variant& value;
};
LetArgs letArgs(const Args a) {
    if (a.size() > 2 && !a[2].isMissing()) return {a[1].toBool(), a[2]};
    return {false, a[1]};
}

}  // namespace

platform::Text kefCellScript::typeName() const { return platform::Text(kefCell::ClassName); }

const platform::com::DispatchTable* kefCellScript::dispatchTable() const noexcept {
    const Variant none = Variant::missing();
    static const platform::com::DispatchTable table = platform::com::dispatchTableOf<S>(
        kefCell::ClassName,
        {
            {u"PageScriptStart", VbGet, [](S& s) { return s.model().PageScriptStart; }},
            {u"PageScriptStart", VbLet, [](S& s, Args a) { s.model().PageScriptStart = a[0].toText(); }, 1},
            {u"PageScriptStartAlways", VbGet, [](S& s) { return s.model().PageScriptStartAlways; }},
            {u"PageScriptStartAlways", VbLet, [](S& s, Args a) { s.model().PageScriptStartAlways = a[0].toText(); }, 1},
            {u"PageScriptEnd", VbGet, [](S& s) { return s.model().PageScriptEnd; }},
            {u"PageScriptEnd", VbLet, [](S& s, Args a) { s.model().PageScriptEnd = a[0].toText(); }, 1},
            {u"PageScriptEndAlways", VbGet, [](S& s) { return s.model().PageScriptEndAlways; }},
            {u"PageScriptEndAlways", VbLet, [](S& s, Args a) { s.model().PageScriptEndAlways = a[0].toText(); }, 1},
            {u"Creator", VbGet, [](S& s) { return s.model().Creator; }},
            {u"Creator", VbLet, [](S& s, Args a) { s.model().Creator = a[0].toText(); }, 1},
            {u"BackGroundPicture", VbGet, [](S& s) { return s.model().BackGroundPicture; }},
            {u"BackGroundPicture", VbLet, [](S& s, Args a) { s.model().BackGroundPicture = a[0].toText(); }, 1},
            {u"InternalBatch", VbGet, [](S& s) { return s.model().InternalBatch(); }},
            {u"CellCount", VbGet, [](S& s) { return s.model().CellCount(); }},
            {u"CellIndex", VbMethod,
             [](S& s, Args a) { return s.model().CellIndex(a[0].isObject() ? a[0].toObject() : nullptr, a[1].toText()); }, 2},
            {u"IndexByName", VbMethod, [](S& s, Args a) { return s.model().IndexByName(a[0].toText()); }, 1},
            {u"Control", VbGet, [](S& s, Args a) { return s.model().Control(index(a)); }, 1},
            {u"TypeID", VbGet, [](S& s, Args a) { return s.model().TypeID(index(a)); }, 1},
            {u"CellName", VbGet, [](S& s, Args a) { return s.model().CellName(index(a)); }, 1},
            {u"CellTypeNames", VbGet, [](S& s, Args a) { return s.model().CellTypeNames(index(a)); }, 1},
            {u"CellNameForTypeID", VbMethod,
             [](S& s, Args a) {
                 Long i = a[1].toLong();
                 platform::Text name = s.model().CellNameForTypeID(index(a), i);
                 a[1] = Variant(i);
                 return name;
             },
             2},
            {u"isPageCell", VbMethod, [](S& s, Args a) { return s.model().isPageCell(a[0].toText()); }, 1},
            {u"Value", VbGet, [](S& s, Args a) { return s.model().Value(index(a), flag(a, 1)); }, 1, {none}},
            {u"Value", VbLet,
             [](S& s, Args a) {
                 const LetArgs l = letArgs(a);
                 s.model().Value(index(a), l.send, l.value.toText());
             },
             2, {none}},
            {u"CellProperty", VbGet, [](S& s, Args a) { return s.model().CellProperty(index(a), a[1].toText()); }, 2},
            {u"CellProperty", VbLet,
             [](S& s, Args a) { s.model().CellProperty(index(a), a[1].toText(), a[2].toText()); }, 3},
            {u"Pattern", VbGet, [](S& s, Args a) { return s.model().Pattern(index(a)); }, 1},
            {u"Pattern", VbLet, [](S& s, Args a) { s.model().Pattern(index(a), a[1].toText()); }, 2},
            {u"PreDefText", VbGet, [](S& s, Args a) { return s.model().PreDefText(index(a)); }, 1},
            {u"PreDefText", VbLet, [](S& s, Args a) { s.model().PreDefText(index(a), a[1].toText()); }, 2},
            {u"Mapping", VbGet, [](S& s, Args a) { return s.model().Mapping(index(a)); }, 1},
            {u"Mapping", VbLet, [](S& s, Args a) { s.model().Mapping(index(a), a[1].toText()); }, 2},
            {u"VBScript", VbGet, [](S& s, Args a) { return s.model().VBScript(index(a)); }, 1},
            {u"VBScript", VbLet, [](S& s, Args a) { s.model().VBScript(index(a), a[1].toText()); }, 2},
            {u"Content", VbGet, [](S& s, Args a) { return s.model().Content(index(a)); }, 1},
            {u"Content", VbLet, [](S& s, Args a) { s.model().Content(index(a), a[1].toText()); }, 2},
            {u"LogicName", VbGet, [](S& s, Args a) { return s.model().LogicName(index(a)); }, 1},
            {u"LogicName", VbLet, [](S& s, Args a) { s.model().LogicName(index(a), a[1].toText()); }, 2},
            {u"Visible", VbGet, [](S& s, Args a) { return s.model().Visible(index(a)); }, 1},
            {u"Visible", VbLet, [](S& s, Args a) { s.model().Visible(index(a), a[1].toBool()); }, 2},
            {u"OriginalPattern", VbGet, [](S& s, Args a) { return s.model().OriginalPattern(index(a)); }, 1},
            {u"OriginalContent", VbGet, [](S& s, Args a) { return s.model().OriginalContent(index(a)); }, 1},
            {u"SetOriginalContent", VbMethod, [](S& s, Args a) { s.model().SetOriginalContent(index(a)); }, 1},
            {u"SetOriginalContentAll", VbMethod, [](S& s) { s.model().SetOriginalContentAll(); }},
            {u"Left", VbGet, [](S& s, Args a) { return s.model().Left(index(a)); }, 1, {none}},
            {u"Left", VbLet, [](S& s, Args a) { const LetArgs l = letArgs(a); s.model().Left(index(a), l.send, l.value.toLong()); }, 2, {none}},
            {u"Top", VbGet, [](S& s, Args a) { return s.model().Top(index(a)); }, 1, {none}},
            {u"Top", VbLet, [](S& s, Args a) { const LetArgs l = letArgs(a); s.model().Top(index(a), l.send, l.value.toLong()); }, 2, {none}},
            {u"width", VbGet, [](S& s, Args a) { return s.model().width(index(a)); }, 1, {none}},
            {u"width", VbLet, [](S& s, Args a) { const LetArgs l = letArgs(a); s.model().width(index(a), l.send, l.value.toLong()); }, 2, {none}},
            {u"height", VbGet, [](S& s, Args a) { return s.model().height(index(a)); }, 1, {none}},
            {u"height", VbLet, [](S& s, Args a) { const LetArgs l = letArgs(a); s.model().height(index(a), l.send, l.value.toLong()); }, 2, {none}},
            {u"CellProperties", VbMethod,
             [](S& s, Args a) {
                 Long l = 0, t = 0, w = 0, h = 0;
                 s.model().CellProperties(index(a), l, t, w, h);
                 a[1] = Variant(l);
                 a[2] = Variant(t);
                 a[3] = Variant(w);
                 a[4] = Variant(h);
             },
             5},
            {u"ChangePosition", VbMethod,
             [](S& s, Args a) {
                 s.model().ChangePosition(index(a), a[1].toLong(), a[2].toLong(), a[3].toLong(), a[4].toLong(),
                                          a[5].toLong(), a[6].toBool());
             },
             7},
            {u"move", VbMethod,
             [](S& s, Args a) {
                 s.model().move(index(a), a[1].toLong(), a[2].toLong(), a[3].toLong(), a[4].toLong(), a[5].toBool(),
                                a[6].toLong());
             },
             7},
            {u"Changed", VbGet, [](S& s) { return s.model().Changed(); }},
            {u"Changed", VbLet, [](S& s, Args a) { s.model().Changed(a[0].toBool()); }, 1},
            {u"Dirty", VbLet, [](S& s, Args a) { s.model().Dirty(index(a), a[1].toBool()); }, 2},
            {u"Delete", VbMethod, [](S& s, Args a) { s.model().Delete(index(a), a[1].toBool()); }, 1, {Variant(true)}},
            {u"BringToFront", VbMethod, [](S& s, Args a) { s.model().BringToFront(index(a)); }, 1},
            {u"BringToBack", VbMethod, [](S& s, Args a) { s.model().BringToBack(index(a)); }, 1},
            {u"ZOrderObjects", VbMethod, [](S& s) { s.model().ZOrderObjects(); }},
            {u"RedrawCell", VbMethod, [](S& s, Args a) { s.model().RedrawCell(index(a), flag(a, 1)); }, 1, {none}},
            {u"CleanUp", VbMethod, [](S& s, Args a) { s.model().CleanUp(index(a)); }, 1},
            {u"Text", VbGet, [](S& s, Args a) { return s.model().PlainText(index(a)); }, 1},
            {u"Cell", VbGet, [](S& s, Args a) { return s.model().Cell(index(a), a[1].toLong()); }, 2},
            {u"CellStructureOnly", VbGet, [](S& s, Args a) { return s.model().CellStructureOnly(index(a)); }, 1},
            {u"CellStrucContent", VbGet, [](S& s, Args a) { return s.model().CellStrucContent(index(a)); }, 1},
        });
    return &table;
}

}  // namespace vlkCellEd
