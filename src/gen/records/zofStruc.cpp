#include "vlkGen/zofStruc.h"

namespace vlkGen {

zofStruc::zofStruc() = default;
zofStruc::~zofStruc() = default;

Text zofStruc::ClassVersion() const { return Text(StdClassVersion); }

Variant zofStruc::reccombine(Args) { unfinishedMember(ClassName); }
void zofStruc::let_Coding(Args) { unfinishedMember(ClassName); }
Variant zofStruc::Coding(Args) { unfinishedMember(ClassName); }
void zofStruc::let_Crypting(Args) { unfinishedMember(ClassName); }
Variant zofStruc::Crypting(Args) { unfinishedMember(ClassName); }
Variant zofStruc::FieldName(Args) { unfinishedMember(ClassName); }
void zofStruc::let_HashIsIntact(Args) { unfinishedMember(ClassName); }
Variant zofStruc::HashIsIntact(Args) { unfinishedMember(ClassName); }
void zofStruc::let_PasswordName(Args) { unfinishedMember(ClassName); }
Variant zofStruc::FieldExists(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadField(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadFieldBA(Args) { unfinishedMember(ClassName); }
Variant zofStruc::RenameField(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadFieldBoolean(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadFieldValue(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadFieldDBL(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadStruc(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadProperty(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadPropertyValue(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadPropertyDBL(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadPropertyLng(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadPropertyCur(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadPropertyBool(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ReadPropertyBool2(Args) { unfinishedMember(ClassName); }
Variant zofStruc::WriteFieldBA(Args) { unfinishedMember(ClassName); }
Variant zofStruc::WriteProperty(Args) { unfinishedMember(ClassName); }
Variant zofStruc::WriteField(Args) { unfinishedMember(ClassName); }
Variant zofStruc::WriteStruc(Args) { unfinishedMember(ClassName); }
Variant zofStruc::ConvertFromOldVersion(Args) { unfinishedMember(ClassName); }
Variant zofStruc::recarray(Args) { unfinishedMember(ClassName); }
Variant zofStruc::recrow(Args) { unfinishedMember(ClassName); }
Variant zofStruc::recfld(Args) { unfinishedMember(ClassName); }

const platform::com::DispatchTable* zofStruc::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = zofStruc;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
        {u"ClassVersion", VbMethod, [](C& c) { return c.ClassVersion(); }},
    });
    return &table;
}

}  // namespace vlkGen
