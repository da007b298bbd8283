// kefGeneric's diagnostic and administrative members: the rights test on a
// profile record, the marker-file switches, the about box's data, closing
// other applications and the debugging flag.
#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Message.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "vlkGen/GenericEnums.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"

namespace vlkGen {

using namespace platform;

namespace {

template <class T>
T& sharedOrOwn(const std::shared_ptr<T>& instance) {
    if (!instance) raise(err::ObjectVariableNotSet);
    return *instance;
}

// Indexed by SpecialModes.
constexpr TextView MarkerFiles[] = {
    u"c:\\kef~crypt.txt", u"c:\\kef~SQLTrace.txt", u"c:\\t.txt",
    u"c:\\kef~Dummy.txt", u"c:\\kef~CTrace.txt",   u"c:\\kef~test.txt",
};

}  // namespace

Long kefGeneric::CheckRights(Text& pProfile, const Text& pRights, Long pShowMessage) {
    zofStruc own;
    zofStruc& struc = shared().Struc ? *shared().Struc : own;
    Long start = 0, end = 0;
    Long granted = 0;
    if (!startsWithNoCase(pRights, u"gid")) {
        Text field = pRights;
        granted = struc.ReadFieldBoolean(pProfile, field, start, end) ? -1 : 0;
    } else {
        Text field = u"GroupIDs";
        const Text groups = u" " + struc.ReadField(pProfile, field, start, end) + u" ";
        Text items = Mid(pRights, 4);
        while (!items.empty()) {
            // As a whole number, so "07" is group 7 and "17" never matches "1 7".
            const Text item = GetWordX(items, u",", true, false);
            const Text group = CStr(CLng(Variant(item)));
            if (groups.find(u" " + group + u" ") != Text::npos) {
                granted = -1;
                break;
            }
        }
    }
    if ((pShowMessage == tsTrue && granted == -1) || (pShowMessage == tsFalse && granted == 0)) {
        sharedOrOwn(shared().UserInteraction)
            .MessageBox(u"SecLicenseNotApplicable", msgCritical, u"Hinweis", 20, true, u"[-none-]", {},
                        LookupGenericHWnd(u"MainWindow"), {});
    }
    return granted;
}

bool kefGeneric::dev(Long pModeToTest) {
    if (pModeToTest < CryptLog || pModeToTest > TestMode) return false;
    try {
        const std::shared_ptr<kefFiles>& files = shared().Files;
        return files && files->FileExist(Text(MarkerFiles[pModeToTest]));
    } catch (...) {
        return false;
    }
}

void kefGeneric::INIT(const Text& pAppTitle, const Text& pDisclaimer, const Text& pAppMajor,
                      const Text& pAppMinor, const Text& pAppRevision) {
    const std::shared_ptr<kefUserInteraction>& ui = shared().UserInteraction;
    if (!ui) return;
    ui->AppMajor = pAppMajor;
    ui->AppMinor = pAppMinor;
    ui->AppRevision = pAppRevision;
    ui->AppTitle = pAppTitle;
    ui->Disclaimer = pDisclaimer;
}

bool kefGeneric::EndApplicationPlease(const Text& pLikeName, Long pOwnHandle) {
    // Every title contains the empty text: closing them all is never meant.
    if (pLikeName.empty()) return false;
    std::vector<Text> titles;
    std::vector<Long> handles;
    Integer count = 0;
    sharedOrOwn(shared().System).ApplicationGetAllRunning(pOwnHandle, titles, count, handles, true);
    const Text wanted = UCase(pLikeName);
    std::vector<Long> marked;
    for (size_t i = 0; i < static_cast<size_t>(count) && i < titles.size() && i < handles.size(); ++i) {
        if (UCase(titles[i]).find(wanted) != Text::npos) marked.push_back(handles[i]);
    }
    bool posted = false;
    for (Long handle : marked) {
        if (handle > 0 && win::PostMessage(static_cast<win::HWND>(handle), win::WM_CLOSE, 0, 0)) posted = true;
    }
    return posted;
}

void kefGeneric::Debugging(bool) { raise(err::NotImplemented, Text(ClassName), u"not implemented"); }

}  // namespace vlkGen
