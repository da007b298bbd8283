/*
 * Gives kefControl its late-bound side, the table through which a caller reaches members by name.
 * dispatchTable builds it from the rows written here, then appends those that
 * detail::ControlValueMembers supplies, and hands out the same table on later calls. The rows
 * carry no object of their own: the caller passes one in at each call.
 */
#include "vlkGen/kefControl.h"

#include "src/gen/ui/ContClassModul.h"
#include "src/gen/ui/ControlTable.h"

namespace vlkGen {

using namespace platform::win;

kefControl::kefControl() = default;
kefControl::~kefControl() = default;

Text kefControl::ClassVersion() const { return u"0001.0000.0003.0000"; }

void kefControl::Terminate() {}

const platform::com::DispatchTable* kefControl::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefControl;
    // Built by the first call and then shared by all kefControl objects. The function is noexcept,
    // so an exception while building ends the program through std::terminate instead of reaching
    // the caller.
    static const DispatchTable table = [] {
        // Creator has two rows, told apart by VbGet and VbLet. The VbLet row reads a[0], so it
        // must be called with at least one argument.
        std::vector<MemberInfo> members = {
            Member<C>{u"Creator", VbGet, [](C& c) { return c.Creator(); }},
            Member<C>{u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
            Member<C>{u"ClassVersion", VbMethod, [](C& c) { return c.ClassVersion(); }},
            Member<C>{u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
        };
        for (auto& member : detail::ControlValueMembers()) members.push_back(std::move(member));
        return DispatchTable(ClassName, std::move(members));
    }();
    return &table;
}

bool kefControl::CollectionItemExist(const ObjectRef&, const Text&) { unfinishedMember(ClassName); }
void kefControl::AddAll(const ObjectRef&) { unfinishedMember(ClassName); }
void kefControl::StdWaterMark(Long) { unfinishedMember(ClassName); }
void kefControl::Marked(const Text&, Long, const ObjectRef&, bool) { unfinishedMember(ClassName); }
void kefControl::Marked2(const Text&, Long, const Text&, bool) { unfinishedMember(ClassName); }
void kefControl::RemoveAllInput(const ObjectRef&) { unfinishedMember(ClassName); }
void kefControl::Add(const ObjectRef&, Text&, bool&) { unfinishedMember(ClassName); }
void kefControl::Remove(const ObjectRef&) { unfinishedMember(ClassName); }
::vlkGen::ColorScheme kefControl::ColorScheme() const { unfinishedMember(ClassName); }
// The qualified type is needed in the parameter list, where plain ColorScheme would name the
// member function, not the type.
void kefControl::ColorScheme(const ::vlkGen::ColorScheme&) { unfinishedMember(ClassName); }
LRESULT kefControl::WindowProc(Long, Long, WPARAM, LPARAM) { return 0; }

}  // namespace vlkGen
