#pragma once
// The editor's host as the editor sees it: the call-back interface answered
// for one control. It holds the control weakly, since the editor it is
// handed to lives inside the control; once the control is gone every member
// answers what a left member answers (empty, 0, false, Nothing).
#include <memory>

#include "Brindlet/vlkBrindlet.h"
#include "vlkCellEd/OutsideClasses.h"

namespace Brindlet {

class HostCallbacks : public vlkGen::kefPlugInRec {
public:
    explicit HostCallbacks(std::weak_ptr<vlkBrindlet> control) : control_(std::move(control)) {}

    Text Creator() const override { return u"me"; }
    void Creator(const Text&) override {}
    void AskForIdentification(Text&) override {}
    Text NamedPath(Text& pPathName) override;
    bool Permission(Text& pAction) override;
    void SignalToolBarObjectChanged() override;
    void AskForLogIn(Text&) override {}
    void AskForProfile(Text& pProfile) override { pProfile.clear(); }
    void AskForUser(Text& pUser) override { pUser.clear(); }
    void AskForUserID(Text& pUserID) override;
    void AskForWindowObject(Long& MainWindow) override;
    void AskForCountryIDf(Long& bkCountryIDf) override { bkCountryIDf = 1; }
    void SendEvent(Text& pMessage, Text& pObjectType) override;
    void Status(Text&) override {}
    ObjectRef LanguageObject() override;
    Text LanguageName() override { return u"german"; }
    void ServerAvailable(bool& oServerAvailable) override { oServerAvailable = true; }

private:
    std::weak_ptr<vlkBrindlet> control_;
};

// The print list's events: a picture from the disk is not given; the sender
// object is the control's call-back object.
class PrintListSink : public vlkCellEd::__OutsideClass {
public:
    explicit PrintListSink(std::weak_ptr<vlkBrindlet> control) : control_(std::move(control)) {}
    void GetSenderObject(ObjectRef& bkSO) override;
    void GetPictureFromHD(Text&, Text&) override {}

private:
    std::weak_ptr<vlkBrindlet> control_;
};

}  // namespace Brindlet
