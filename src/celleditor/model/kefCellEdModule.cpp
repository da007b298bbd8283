#include "src/celleditor/model/kefCellEdModule.h"

#include <string>

#include "platform/base/conversion/DateTime.h"
#include "platform/base/conversion/Digits.h"
#include "platform/com/Factory.h"
#include "platform/system/Version.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefGlobal.h"

namespace vlkCellEd {

using namespace platform;

CellEdLibrary& library() {
    // Never destroyed: references to other libraries' objects must not be
    // released after those libraries' own data has ended at exit.
    static CellEdLibrary* state = new CellEdLibrary;
    return *state;
}

void StartLibrary() { vlk::common::initConstVariables(); }

std::shared_ptr<vlkGen::kefPlugInRec> HostFor(const HostedPlugIn* plugIn) {
    if (plugIn && plugIn->hostGiven()) {
        return plugIn->ownHost();
    }
    // A plug-in that a setup is still creating belongs to that setup's host.
    if (plugIn) {
        if (auto creating = library().settingUp.lock()) {
            return creating;
        }
    }
    return library().host.lock();
}

std::shared_ptr<vlkGen::kefCreator> GenCreator() {
    return com::queryInterface<vlkGen::kefCreator>(com::applicationObject(u"vlkGen.kefCreator"));
}

std::shared_ptr<vlkGen::kefGlobal> GenGlobal() {
    return com::queryInterface<vlkGen::kefGlobal>(com::applicationObject(u"vlkGen.kefGlobal"));
}

std::shared_ptr<vlk::vlkRegistry> GenRegistry() {
    auto registry = com::queryInterface<vlk::vlkRegistry>(GenGlobal()->Registry());
    if (!registry) {
        raise(err::ObjectVariableNotSet);
    }
    return registry;
}

Text LibraryVersionText() {
    system::FileVersion v = system::componentVersion(u"vlkCellEd").value_or(system::FileVersion{});
    std::string text;
    for (int part : {int(v.major), int(v.minor), int(v.revision)}) {
        if (!text.empty()) text += '.';
        text += platform::decimalAscii(part);
    }
    return fromUtf8(text);
}

void NoteLoggedOut() { library().logoutTime = Now(); }

bool LogoutMode() {
    // Second boundaries as DateDiff counts them, in 64 bits: from the zero
    // date the count does not fit 32 bits, and before any logout the answer
    // must be a plain false.
    auto seconds = [](Date d) {
        DateParts p = splitDate(d);
        return p.dayNumber * 86400 + p.secondOfDay;
    };
    return seconds(Now()) - seconds(library().logoutTime) < 5;
}

}  // namespace vlkCellEd
