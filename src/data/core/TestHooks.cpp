#include "src/data/core/TestHooks.h"

#include "src/data/core/NamedFolders.h"
#include "src/data/core/ReplyCache.h"
#include "src/data/core/RpcAddresses.h"
#include "src/data/core/kefDataModule.h"
#include "src/data/core/mmSPrintF.h"
#include "src/data/core/modUserLanguage.h"
#include "src/data/core/RpcLog.h"
#include "src/common/Host.h"
#include "src/common/modError.h"
#include "vlkData/vlkJUXServer.h"

namespace vlkData {

// The private state the hooks read.
struct vlkJUXServerAccess {
    static Long applicationID(const vlkJUXServer& s) { return s.applicationID_; }
    static std::vector<Long> httpErrors(const vlkJUXServer& s) { return s.httpErrors_; }
};

namespace testhooks {

using detail::data;

int startCount() { return data().startCount; }
Text sessionID() { return data().sessionID; }
Text rpcBaseAddress() { return data().rpcBaseAddress; }
void setRpcBaseAddress(const Text& address) { data().rpcBaseAddress = address; }
Text httpAddress() { return data().httpAddress; }
Long cacheMode() { return data().cacheMode; }
bool preventCompression() { return data().preventCompression; }
bool hasSharedObjects() {
    const auto& m = data();
    return m.generic && m.files && m.struc && m.crypt && m.userInteraction && m.system && m.language;
}
Long applicationID(const vlkJUXServer& server) { return vlkJUXServerAccess::applicationID(server); }
std::vector<Long> httpErrors(const vlkJUXServer& server) { return vlkJUXServerAccess::httpErrors(server); }

Text mmSPrintF(TextView format, const std::vector<Variant>& values) { return detail::mmSPrintF(format, values); }
Text SelectedLocalLanguage() { return detail::SelectedLocalLanguage(); }
Text languageValue(TextView name, TextView defaultValue, TextView keyPath, Long mainKey, bool* success) {
    return detail::Value(name, defaultValue, keyPath, -1, mainKey, success);
}
bool isServerAddress(TextView text) { return detail::isServerAddress(text); }
bool isDataFolder(TextView text) { return detail::isDataFolder(text); }
Text loggedQuestion(const Text& question) { return detail::loggedQuestion(question); }

void setLibraryFolder(const Text& folder) {
    if (folder.empty()) {
        vlk::common::host::setProgramFolder({});
    } else {
        vlk::common::host::setProgramFolder([folder] { return folder; });
    }
}

void useLogFolder(const Text& folder, bool errorLog) {
    setLibraryFolder(folder);
    vlk::common::testing::resetErrorLog();
    vlk::common::setErrorLogMode(errorLog);
}

Text cacheKey(const Text& text) { return detail::CacheKey(text); }
Text cacheFolder() { return detail::CacheFolder(); }
bool getCachedString(const Text& name, Text& text) { return detail::GetCachedString(name, text); }
void setCachedString(const Text& name, const Text& text) { detail::SetCachedString(name, text); }
void cacheSET(Text& payload) { detail::CacheSET(payload); }
Text getWordX(Text& text, TextView delimiter) { return detail::GetWordX(text, delimiter); }
Text mGetWordX(Text& text, TextView delimiter) { return detail::mGetWordX(text, delimiter); }
void setCacheWriteSeam(std::function<void()> seam) { detail::setCacheWriteSeam(std::move(seam)); }
Text fuzzyFindFileWithUser(Text& fileName, const Text& folders, bool askUser) {
    return detail::FuzzyFindFileWithUser(fileName, folders, askUser);
}

}  // namespace testhooks
}  // namespace vlkData
