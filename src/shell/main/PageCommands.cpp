// Page commands: "command:" + verb + "(" + argument + ")" from the shell's
// browsers, the command processor, the queue timer and the program's own
// modules, checked against their sender, run or queued, and the verb's
// result written back into the sending page.
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/system/Process.h"
#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "src/common/vlkFileUtility.h"
#include "src/shell/main/PageCommandTexts.h"
#include "src/shell/main/SenderTrust.h"
#include "src/shell/main/vlkJUXCMD.h"
#include "src/shell/startup/LogMask.h"
#include "src/shell/startup/ShellMainWindow.h"
#include "src/shell/startup/clsConfig.h"
#include "src/shell/startup/modMain.h"
#include "src/shell/startup/modVlkHelpers.h"

namespace JUX {

namespace com = platform::com;
using platform::Variant;
using vlk::common::WriteDebugLog;

namespace {

constexpr TextView kPrefix = u"command:";
// navigate(command:navigate(command:...)) runs each level in turn; a page
// could nest them as deep as its text is long.
constexpr int kMaxNestedNavigations = 4;
thread_local int tNestedNavigations = 0;

// The element collection of the sending page's first form.
ObjectRef firstFormElements(const ObjectRef& browser) {
    const ObjectRef document = com::invoke(browser, u"Document", com::VbGet).toObject();
    const ObjectRef forms = com::invoke(document, u"forms", com::VbGet).toObject();
    const ObjectRef form = com::invoke(forms, u"item", com::VbMethod, {Variant(Long(0))}).toObject();
    return com::invoke(form, u"elements", com::VbGet).toObject();
}

bool isNumber(const Text& text) {
    if (text.empty()) return false;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

void vlkJUXCMD::Execute(const Text& iCommand, const ObjectRef& pDisp) {
    WriteDebugLog(u"vlkJUXCMD.Execute:" + MaskSecrets(iCommand));
    CommandSender sender = CallerSender();
    if (pDisp) {
        const Text address = PageAddress(pDisp);
        const auto page = PageSender(address);
        if (!page) {
            WriteDebugLog(u"vlkJUXCMD.Execute: ignored, sent by the page " + MaskSecrets(address));
            return;
        }
        // A page calling through the bridge lends no more than it has itself.
        sender = sender == CommandSender::Program ? *page : WeakerSender(sender, *page);
    }
    ExecuteAs(iCommand, pDisp, sender);
}

void vlkJUXCMD::ExecuteAs(const Text& iCommand, const ObjectRef& pDisp, CommandSender sender) {
    auto main = gMainForm();
    const bool runNow = main && (platform::LCase(iCommand) == u"command:finishsetup()" || !main->SessionID().empty());
    if (!runNow) {
        ExecuteQueue().push_back({iCommand, sender});
        WriteDebugLog(u" => ExecuteQueue.Add iCommand");
        return;
    }
    const Text command = WithoutCommandPrefix(iCommand);
    PageCommandParts parts = SplitPageCommand(iCommand);
    const Text verb = std::move(parts.verb);
    Text argument = std::move(parts.argument);
    if (!VerbAllowed(sender, verb, argument)) {
        WriteDebugLog(u"vlkJUXCMD.Execute: refused " + verb + u" from the sender " + SenderName(sender));
        return;
    }

    vlk::common::Operation op{ClassName, u"Execute", [this] { raiseTerminate(); }};
    Text result;
    op.step([&] {
        if (!runVerb(verb, argument, result, pDisp, sender)) {
            platform::win::MessageBox(0, u"unknown command: " + command, u"JUX", platform::win::MB_OK);
            argument.clear();
        }
    });
    if (argument.empty() || !pDisp) return;
    Variant document;
    op.step([&] {
        try {
            document = com::invoke(pDisp, u"Document", com::VbGet);
        } catch (const platform::Error&) {
            document = Variant();
        }
    });
    if (!document.isObject() || !document.toObject()) return;
    ObjectRef element;
    op.step([&] {
        try {
            const Variant found = com::invoke(document.toObject(), u"getElementById", com::VbMethod,
                                              {Variant(platform::Replace(argument, u"%20", u""))});
            if (found.isObject()) element = found.toObject();
        } catch (const platform::Error&) {
            element.reset();
        }
    });
    if (!element) return;
    op.step([&] { com::invoke(element, u"value", com::VbLet, {Variant(result)}); });
}

bool vlkJUXCMD::runVerb(const Text& verb, Text& argument, Text& result, const ObjectRef& pDisp,
                        CommandSender sender) {
    auto main = gMainForm();
    const auto script = [this](Text text) { ScriptThis(text); };
    if (verb == u"show") {
        if (main) main->ShowMainWindow();
    } else if (verb == u"finishsetup") {
        argument.clear();
        zzzSetup();
    } else if (verb == u"browsefolder") {
        result = zzzBrowseFolder(argument);
        if (result.empty()) argument.clear();
    } else if (verb == u"search") {
        SearchThis(argument, sender);
    } else if (verb == u"navigate") {
        Navigate(argument, sender, pDisp);
    } else if (verb == u"displaybrindlet") {
        DisplayBrindlet(argument);
        argument.clear();
    } else if (verb == u"hidebrindlet") {
        if (main) main->HideBrindlet();
    } else if (verb == u"setconfiguration" || verb == u"applyconfig") {
        zzzConfiguration();
    } else if (verb == u"refresh") {
        TemplateFolderReported() = false;
        if (main) {
            if (ObjectRef portal = main->PortalBrowser()) com::invoke(portal, u"Refresh2", com::VbMethod, {Variant(Long(3))});
        }
    } else if (verb == u"back") {
        events_.raise(&__vlkJUXCMD::ClickBack);
    } else if (verb == u"forward") {
        events_.raise(&__vlkJUXCMD::ClickForward);
    } else if (verb == u"reload") {
        events_.raise(&__vlkJUXCMD::ClickReload);
    } else if (verb == u"configuration") {
        events_.raise(&__vlkJUXCMD::ClickConfiguration);
    } else if (verb == u"help") {
        events_.raise(&__vlkJUXCMD::ClickAbout);
    } else if (verb == u"vlkmessage") {
        events_.raise(&__vlkJUXCMD::ClickVLKMessage);
    } else if (verb == u"stop") {
        events_.raise(&__vlkJUXCMD::ClickStop);
    } else if (verb == u"checkversions") {
        if (!pDisp) platform::raise(91, Text(ClassName), u"checkversions needs the sending page");
        zzzCheckVersion(firstFormElements(pDisp));
    } else if (verb == u"startupdate") {
        Text noList;
        zzzStartUpdate(noList);
    } else if (verb == u"script") {
        ScriptThis(argument);
    } else if (verb == u"retry") {
        events_.raise(&__vlkJUXCMD::Retry);
    } else if (verb == u"showupdates") {
        if (main) main->ShowUpdates();
    } else if (verb == u"testbr") {
        bool fullCheck = true;
        TestBR(argument, pDisp, fullCheck);
        argument.clear();
    } else if (verb == u"checkandsetupbr") {
        CheckAndSetupBR(argument, pDisp);
        argument.clear();
    } else if (verb == u"compare") {
        CompareThis(argument);
    } else if (verb == u"shutdown") {
        if (main) {
            main->SuppressUnloadDialog(true);
            main->Unload();
        }
    } else if (verb == u"getdefaultfolder") {
        result = zzzGetDefaultFolder(argument);
        if (result.empty()) argument.clear();
    } else if (verb == u"folderforxrdataok") {
        result = zzzFolderForXRDataOK(argument);
        if (result.empty()) argument.clear();
    } else if (verb == u"shellexecopen") {
        if (MayShellOpen(argument)) platform::system::shellExecute(u"open", argument);
        else WriteDebugLog(u"vlkJUXCMD.Execute: shellexecopen refused " + MaskSecrets(argument));
    } else if (verb == u"queue") {
        ExecuteQueue().push_back({argument, sender});
    } else if (verb == u"brindletsearch") {
        BrindletSearch(argument);
    } else if (verb == u"openchildwindow") {
        ShowChildWindow(argument);
    } else if (verb == u"startbrindlet") {
        script(u"selectTabByName(\"_brindlet\", true, \"\")");
    } else if (verb == u"showproduct") {
        script(u"showproduct(" + JavaScriptLiteral(argument) + u")");
    } else if (verb == u"showdatasheet") {
        script(u"showdatasheet(" + JavaScriptLiteral(argument) + u")");
    } else if (verb == u"showecc") {
        script(u"ecc(" + JavaScriptLiteral(argument) + u")");
    } else {
        return false;
    }
    return true;
}

void vlkJUXCMD::Navigate(Text& address, CommandSender sender, const ObjectRef& pDisp) {
    if (platform::LCase(platform::Left(address, kPrefix.size())) == kPrefix) {
        // The portal browser would report the command as the portal's own:
        // the program runs it itself, with the rights of the page that asked
        // (the prefix in the one spelling the command's reader takes).
        const Text command = Text(kPrefix) + address.substr(kPrefix.size());
        address.clear();
        if (tNestedNavigations >= kMaxNestedNavigations) {
            WriteDebugLog(u"vlkJUXCMD.Navigate: refused a command nested too deep");
            return;
        }
        ++tNestedNavigations;
        struct Leave {
            ~Leave() { --tNestedNavigations; }
        } leave;
        ExecuteAs(command, pDisp, sender);
        return;
    }
    if (!IsWebAddress(address)) {
        WriteDebugLog(u"vlkJUXCMD.Navigate: refused " + MaskSecrets(address) + u": no http or https address");
        address.clear();
        return;
    }
    vlk::common::Operation op{ClassName, u"Navigate", [this] { raiseTerminate(); }};
    auto config = gConfig();
    op.step([&] {
        auto main = gMainForm();
        const Text session = main ? main->SessionID() : Text();
        // The session goes only to the portal itself.
        if (platform::LCase(address).find(u"&sid=") == Text::npos && config && config->IsPortalAddress(address, false) &&
            (IsGUID(session) || isNumber(session))) {
            address = AddURLParameter(address, {u"sid=" + session});
        }
    });
    std::shared_ptr<IShellMainWindow> main;
    op.step([&] { main = gMainForm() ? gMainForm() : LoadMainForm(); });
    op.step([&] {
        if (!main) return;
        if (ObjectRef portal = main->PortalBrowser()) com::invoke(portal, u"Navigate", com::VbMethod, {Variant(address)});
    });
    op.step([&] {
        if (main && gModalDisplay() == 0) main->ShowMainWindow();
    });
    address.clear();
}

void vlkJUXCMD::SearchThis(Text& text, CommandSender sender) {
    auto main = gMainForm();
    if (main) main->ShowMainWindow();
    bool visible = false;
    try {
        visible = main && main->BrindletVisible();
    } catch (...) {
        visible = false;
    }
    if (visible) {
        // The queued entry keeps the sender of the search.
        ExecuteQueue().push_back({u"brindletsearch(" + text + u")", sender});
    } else {
        Text script = u"search(" + JavaScriptLiteral(text) + u")";
        ScriptThis(script);
    }
    text.clear();
}

void vlkJUXCMD::CompareThis(Text& text) {
    if (auto main = gMainForm()) main->ShowMainWindow();
    Text script = u"compare(" + JavaScriptLiteral(text) + u")";
    ScriptThis(script);
    text.clear();
}

void vlkJUXCMD::DisplayBrindlet(const Text& text) {
    const Text lower = platform::LCase(text);
    const bool fullCheck = lower.empty() || lower == u"true";
    if (lower == u"false") BrindletUpdatePending() = false;
    if (auto main = gMainForm()) main->DisplayBrindlet(fullCheck);
}

void vlkJUXCMD::ShowChildWindow(Text& text) {
    auto main = gMainForm();
    if (!main) return;
    const ChildWindowRequest request = ChildWindowArguments(text);
    if (!request.web) return;
    main->OpenChildWindow(request.address, request.name, request.width, request.height, request.features);
}

void vlkJUXCMD::ScriptThis(Text& script, bool) {
    try {
        auto main = gMainForm();
        ObjectRef portal = main ? main->PortalBrowser() : ObjectRef();
        if (portal) {
            const Variant document = com::invoke(portal, u"Document", com::VbGet);
            if (document.isObject() && document.toObject()) {
                const Variant frames = com::invoke(document.toObject(), u"frames", com::VbGet);
                const Long count =
                    frames.isObject() && frames.toObject() ? com::invoke(frames.toObject(), u"length", com::VbGet).toLong() : 0;
                if (count >= 1) {
                    const Variant window = com::invoke(document.toObject(), u"parentWindow", com::VbGet);
                    com::invoke(window.toObject(), u"execScript", com::VbMethod, {Variant(script), Variant(Text(u"javascript"))});
                }
            }
        }
    } catch (...) {
        // A page without the script's functions is no fault of the command.
    }
    script.clear();
}

}  // namespace JUX
