#pragma once
// The host of the label editor library's tests: answers a plug-in's
// questions (permissions, profile, named folders, the German language
// library, log-in, country, user, main window) and records what the editor
// asks and tells it (permissions, status texts, host messages).
#include <map>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/com/Factory.h"
#include "vlkGen/PlugIn.h"

namespace celledtest {

class FakeHost : public vlkGen::kefPlugInRec {
public:
    explicit FakeHost(platform::Text profile = u"profile") : profile_(std::move(profile)) {}

    bool Permission(platform::Text& pAction) override {
        permissionAsked.push_back(pAction);
        return permit;
    }
    void AskForProfile(platform::Text& pProfile) override { pProfile = profile_; }
    // The folder of namedPaths under the name in lower case; "" for others.
    platform::Text NamedPath(platform::Text& pPathName) override {
        const auto found = namedPaths.find(platform::LCase(pPathName));
        return found == namedPaths.end() ? platform::Text() : found->second;
    }
    platform::ObjectRef LanguageObject() override {
        if (!language_) language_ = platform::com::CreateObject(u"vlkLngDE.clsLanguage");
        return language_;
    }
    void Status(platform::Text& pStatus) override { statuses.push_back(pStatus); }
    void SendEvent(platform::Text& pMessage, platform::Text& pObjectType) override {
        messages.push_back(pMessage + u"|" + pObjectType);
    }
    void AskForLogIn(platform::Text& pLogIn) override {
        ++loginsAsked;
        pLogIn = login;
    }
    void AskForCountryIDf(platform::Long& bkCountryIDf) override { bkCountryIDf = countryID; }
    void AskForUserID(platform::Text& pUserID) override { pUserID = userID; }
    void AskForWindowObject(platform::Long& MainWindow) override { MainWindow = mainWindow; }

    bool permit = true;
    std::map<platform::Text, platform::Text> namedPaths;  // keys in lower case
    platform::Text login;
    platform::Long countryID = 1;
    platform::Text userID = u"0";
    platform::Long mainWindow = 0;

    std::vector<platform::Text> permissionAsked;
    std::vector<platform::Text> statuses;
    std::vector<platform::Text> messages;  // "message|object type"
    int loginsAsked = 0;

private:
    platform::Text profile_;
    platform::ObjectRef language_;
};

}  // namespace celledtest
