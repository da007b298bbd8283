// The notice that the current user lacks full access to a folder or a
// registry key: a modal German dialog of the forms toolkit, recorded for the
// dialog user with the resource it names.
#include "src/gen/ui/interaction/frmMissingAccessRights.h"

#include "platform/win/Constants.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/values/Printf.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

namespace forms = platform::forms;

namespace {

// Kept with the literal "\n" pairs: the placeholder formatter makes the
// line breaks.
constexpr char16_t NoticeStart[] =
    u"Das Programm hat festgestellt, dass für den aktuell angemeldeten Nutzer die Berechtigungen nicht "
    u"ausreichen, um alle Funktionalitäten des Veltmark Merxons problemlos nutzen zu können.\\nFür jeden "
    u"Nutzer des Merxons muss ein vollständiger Zugriff auf [*]\\n\\n[*]\\n\\nermöglicht werden. Dies ist für "
    u"den angemeldeten Nutzer im Moment nicht der Fall.\\n\\nWenden Sie sich bitte an Ihren Administrator "
    u"oder setzen  Sie sich mit dem Veltmark Support (";
constexpr char16_t NoticeEnd[] = u") in Verbindung, um diese Berechtigungen anzupassen.";
constexpr char16_t DefaultSupportAddress[] = u"support@veltmark.example";

}  // namespace

frmMissingAccessRights::frmMissingAccessRights() : Form(u"frmMissingAccessRights") {
    Caption(u"Zugriffs-Berechtigung");
    BorderStyle(forms::vbFixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    BackColor(0xE0E0E0);
    Width(6585);
    Height(3795);
    auto& message = add<forms::Label>(u"lblMessage");
    message.BorderStyle(1);
    message.Alignment(forms::vbCenter);
    message.WordWrap(true);
    message.BackColor(0xC0FFFF);
    message.Move(120, 120, 6375, 2775);
    add<forms::Frame>(u"fraSep").Move(-60, 3030, 6705, 135);
    auto& ok = add<forms::CommandButton>(u"cmdOK");
    ok.Caption(u"&Ok");
    ok.Move(5205, 3300, 1215, 375);
    ok.Default(true);
    ok.Cancel(true);
}

Text frmMissingAccessRights::SupportAddress() {
    return ReadSettingText(u"SupportAddress", DefaultSupportAddress);
}

Text frmMissingAccessRights::NoticeText(Long context, const Text& resourceName) {
    Text kind;
    if (context == 0) kind = u"das Verzeichnis";
    else if (context == 1) kind = u"den Windows Registrierungs-Schlüssel";
    else return {};
    // The formatter never rescans what a value brings in, so the folder's
    // backslashes go in as they are.
    const Text folder = detail::OnlyPath(resourceName);
    // The address goes in after formatting: it is the setting's text,
    // never a pattern.
    return FormatPlaceholders(NoticeStart, std::vector<Variant>{Variant(kind), Variant(folder)}) +
           SupportAddress() + Text(NoticeEnd);
}

void frmMissingAccessRights::Display(Long& context, Text& resourceName) {
    context_ = context;
    folder_ = detail::OnlyPath(resourceName);
    Load();
    control(u"lblMessage").Caption(NoticeText(context, resourceName));
    auto window = WindowOrNew();
    window->WindowTopmost(static_cast<Long>(hWnd()), TopMostSystem);
    auto screen = forms::TheScreen();
    const platform::Integer pointer = screen->MousePointer();
    screen->MousePointer(0);
    try {
        Show(forms::vbModal);
    } catch (...) {
        screen->MousePointer(pointer);
        throw;
    }
    screen->MousePointer(pointer);
}

void frmMissingAccessRights::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"cmdOK") Unload();
}

platform::win::DialogRequest frmMissingAccessRights::scriptRecord() const {
    using namespace platform::win;
    DialogRequest request;
    request.kind = u"MissingAccessRights";
    request.caption = Caption();
    request.text = folder_;
    request.style = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST;
    request.defaultResult = IDOK;
    request.details = {{u"Context", context_ == 1 ? Text(u"RegistryKey") : Text(u"Folder")}};
    return request;
}

void ShowMissingAccessRights(Long context, const Text& resourceName) {
    auto notice = std::make_shared<frmMissingAccessRights>();
    Long c = context;
    Text name = resourceName;
    notice->Display(c, name);
}

}  // namespace vlkGen
