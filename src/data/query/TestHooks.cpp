#include "src/data/query/TestHooks.h"

#include "src/common/Host.h"
#include "src/data/core/kefDataModule.h"
#include "src/data/core/modSECModule.h"
#include "src/data/query/FieldNameTable.h"
#include "src/data/query/SearchSyntax.h"
#include "vlkData/kefDataGrid.h"
#include "vlkData/kefHighData.h"

namespace vlkData {

struct kefHighDataAccess {
    static Text CorrectTime(kefHighData& q, Long ms) { return q.CorrectTime(ms); }
    static bool GetDBCache(kefHighData& q, const Text& question, const Text& suffix, Long flags, Long& marker,
                           Text& cached, Text& key) {
        return q.GetDBCache(question, suffix, flags, marker, cached, key);
    }
    static void PushToCache(kefHighData& q, Text& reply) { q.PushToCache(reply); }
    static Text GetStringFileURL(kefHighData& q, const Text& source) { return q.GetStringFileURL(source); }
    static Text URLDecode(kefHighData& q, const Text& text) { return q.URLDecode(text); }
    static Text privHlpReplaceOnce(kefHighData& q, const Text& b, const Text& s, const Text& r) {
        return q.privHlpReplaceOnce(b, s, r);
    }
    static Text WGrFragmentToID(kefHighData& q, const Text& fragment) { return q.zzzWGrFragmentToID(fragment); }
    static void Prepare(kefHighData& q, querytesthooks::PreparedParameters& p, const Text& id) {
        q.PrepareGetDBInfoInitializeParameters(p.question, id, p.password, p.U, p.H, p.V, p.GUID, p.AU);
    }
};

struct kefDataGridAccess {
    static querytesthooks::GridFillState state(const kefDataGrid& g) {
        querytesthooks::GridFillState s{g.endReached_, g.fillDone_, {}};
        for (const auto& b : g.blocks_) s.displayed.push_back(b.displayed);
        return s;
    }
    static void priceSort(kefDataGrid& g, Long col) { g.priceSort(col); }
};

namespace querytesthooks {

GridFillState gridFillState(const kefDataGrid& g) { return kefDataGridAccess::state(g); }
Text& gridLogin() { return detail::data().gridLogin; }
void priceSort(kefDataGrid& g, Long col) { kefDataGridAccess::priceSort(g, col); }
vlkGen::kefGeneric& generic() { return *detail::data().generic; }
void setTickCount(std::function<uint32_t()> f) { vlk::common::host::setTickCount(std::move(f)); }

using detail::data;

std::vector<std::array<Text, 4>> fieldNames() { return data().fieldNames; }
void setFieldNames(std::vector<std::array<Text, 4>> rows) { data().fieldNames = std::move(rows); }
ObjectRef sharedQuery() { return data().sharedQuery; }
void buildFieldNames(const Text& reply) { detail::mBuildFLD3CD(reply, data().fieldNames); }
Text FieldNamesToFormat(const Text& names) { return detail::FieldNamesToFormat(names); }
Text ReadFieldRepeat(const Text& record, const Text& names) { return detail::ReadFieldRepeat(record, names); }

Text BlindLogIn() { return detail::BlindLogIn(); }
Text EncodeBlindLogin(platform::Date when) { return detail::EncodeBlindLogin(when); }
bool CheckBlindLogin(const Text& token) { return detail::CheckBlindLogin(token); }
void SetSECTimeShift(Text& serverTime) { detail::SetSECTimeShift(serverTime); }
float serverTimeShift() { return data().serverTimeShift; }
Text AdminUID() { return detail::AdminUID(); }
Text AdminPWD() { return detail::AdminPWD(); }

Text CorrectTime(kefHighData& q, Long ms) { return kefHighDataAccess::CorrectTime(q, ms); }
bool GetDBCache(kefHighData& q, const Text& question, const Text& suffix, Long flags, Long& marker, Text& cached,
                Text& key) {
    return kefHighDataAccess::GetDBCache(q, question, suffix, flags, marker, cached, key);
}
void PushToCache(kefHighData& q, Text& reply) { kefHighDataAccess::PushToCache(q, reply); }
Text GetStringFileURL(kefHighData& q, const Text& source) { return kefHighDataAccess::GetStringFileURL(q, source); }
Text URLDecode(kefHighData& q, const Text& text) { return kefHighDataAccess::URLDecode(q, text); }
Text privHlpReplaceOnce(kefHighData& q, const Text& buffer, const Text& searched, const Text& replacement) {
    return kefHighDataAccess::privHlpReplaceOnce(q, buffer, searched, replacement);
}
PreparedParameters PrepareGetDBInfoInitializeParameters(kefHighData& q, const Text& question, const Text& id,
                                                        const Text& password) {
    PreparedParameters p;
    p.question = question;
    p.password = password;
    kefHighDataAccess::Prepare(q, p, id);
    return p;
}

Text WGrFragmentToID(kefHighData& q, const Text& fragment) { return kefHighDataAccess::WGrFragmentToID(q, fragment); }
void setGoodsGroupLookup(std::function<Text(const Text&)> lookup) { detail::setGoodsGroupLookup(std::move(lookup)); }
Text goodsGroupFragment(const Text& fragment) { return detail::goodsGroupFragment(fragment); }

}  // namespace querytesthooks
}  // namespace vlkData
