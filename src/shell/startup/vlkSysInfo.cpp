#include "src/shell/startup/vlkSysInfo.h"

#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/system/System.h"
#include "src/common/Operation.h"

namespace JUX {

using vlk::common::Operation;

namespace {

constexpr char16_t kSysInfoClass[] = u"vlkSysInfo";

Operation operation(vlkSysInfo& self, platform::TextView procedure) {
    return Operation{kSysInfoClass, procedure, [&self] { self.events().raise(&vlkSysInfoEvents::PleaseTerminate); }};
}

// The text up to its first NUL character.
Text nullTrim(Text text) {
    if (auto nul = text.find(u'\0'); nul != Text::npos) text.resize(nul);
    return text;
}

}  // namespace

Text vlkSysInfo::typeName() const { return kSysInfoClass; }

Text vlkSysInfo::SystemFolderPath(Long iFolder, Long /*iOwnerHWnd*/) {
    Text result;
    Operation op = operation(*this, u"SystemFolderPath");
    op.step([&] { result = nullTrim(platform::files::specialFolder(iFolder)); });
    return result;
}

Text vlkSysInfo::ComputerUser(bool iForce) {
    Operation op = operation(*this, u"ComputerUser");
    op.step([&] {
        if (iForce || user_.empty()) user_ = platform::system::userName();
    });
    return user_;
}

Text vlkSysInfo::WindowsTempPath(bool iForce) {
    Operation op = operation(*this, u"WindowsTempPath");
    op.step([&] {
        if (iForce || temp_.empty()) temp_ = platform::files::tempPath();
    });
    return temp_;
}

}  // namespace JUX
