/*
 * Offers the plug-in's members by name to late-bound callers, through one table built on first use
 * and shared by all instances.
 */
#include "src/celleditor/model/kefCellDlg.h"

#include "platform/com/Dispatch.h"

namespace vlkCellEd {

using namespace platform;

void kefCellDlg::StartQuestion(Text& /*pQuestion*/) {
    raise(err::NotImplemented, Text(ClassName), u"not implemented");
}

const com::DispatchTable* kefCellDlg::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefCellDlg;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toObject()); }, 1},
        {u"Creator", VbSet, [](C& c, Args a) { c.Creator(a[0].toObject()); }, 1},
        {u"DataAreas", VbGet, [](C& c) { return c.DataAreas(); }},
        {u"StartQuestion", VbMethod, [](C& c, Args a) {
             // StartQuestion takes its text by reference, so the argument is copied out and
             // written back once the call returns.
             Text question = a[0].toText();
             c.StartQuestion(question);
             a[0] = Variant(question);
         }, 1},
        {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
    });
    return &table;
}

}  // namespace vlkCellEd
