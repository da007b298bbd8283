#include "src/shell/main/SenderTrust.h"

#include "platform/base/Strings.h"
#include "platform/com/CallOrigin.h"
#include "src/shell/startup/clsConfig.h"

namespace JUX {

using platform::Text;
using platform::TextView;

namespace {

// Verbs that start programs, touch paths or settings, or run code.
constexpr TextView kPrivilegedVerbs[] = {
    u"shellexecopen",   u"startupdate", u"finishsetup",      u"checkversions", u"browsefolder",   u"getdefaultfolder",
    u"folderforxrdataok", u"setconfiguration", u"applyconfig", u"script",        u"brindletsearch", u"shutdown",
};

}  // namespace

std::optional<CommandSender> PageSender(TextView address) {
    const Text lower = platform::LCase(address);
    if (lower.starts_with(u"res:")) return CommandSender::OwnPage;
    auto config = gConfig();
    if (!config) return std::nullopt;
    if (config->IsPortalAddress(address, false)) return CommandSender::Portal;
    if (config->IsMakerAddress(address)) return CommandSender::Maker;
    return std::nullopt;
}

CommandSender CallerSender() {
    return platform::com::currentCallOrigin() == platform::com::CallOrigin::InProcess ? CommandSender::Program
                                                                                      : CommandSender::Outside;
}

bool VerbAllowed(CommandSender sender, TextView verb, TextView argument) {
    switch (sender) {
        case CommandSender::OwnPage:
        case CommandSender::Portal:
        case CommandSender::Program:
            return true;
        case CommandSender::Maker:
            for (TextView privileged : kPrivilegedVerbs) {
                if (verb == privileged) return false;
            }
            return true;
        case CommandSender::Outside: {
            if (verb != u"navigate") return false;
            auto config = gConfig();
            return config && config->IsPortalAddress(argument, false);
        }
    }
    return false;
}

const char16_t* SenderName(CommandSender sender) {
    switch (sender) {
        case CommandSender::OwnPage: return u"own page";
        case CommandSender::Portal: return u"portal";
        case CommandSender::Maker: return u"maker's page";
        case CommandSender::Program: return u"program";
        case CommandSender::Outside: return u"outside";
    }
    return u"";
}

}  // namespace JUX
