#pragma once
// The command object: the one door through which pages, the program's own
// modules and other programs reach the shell. Created under
// "vlkWayglass.vlkJUXCMD"; it holds no state of its own (the shared state
// lives in ShellState.h). What a caller may make it do depends on who sent
// the command: a page by its address, the program, or another program.
#include "platform/base/Text.h"
#include "platform/com/Events.h"
#include "platform/com/ObjectSafety.h"
#include "src/shell/startup/ShellState.h"

namespace JUX {

using platform::Long;
using platform::ObjectRef;
using platform::Text;
using platform::TextView;

// The command object's events, dispatch identifiers from 1 in this order.
class __vlkJUXCMD {
public:
    virtual ~__vlkJUXCMD() = default;
    virtual void PleaseTerminate() {}
    virtual void DisplayBrindlet(const ObjectRef& /*pDisp*/) {}
    virtual void HideBrindlet(const ObjectRef& /*pDisp*/) {}
    virtual void NavigateTo(const Text& /*url*/) {}
    virtual void NavigateTo2(const Text& /*url*/, const ObjectRef& /*pDisp*/) {}
    virtual void ClickBack() {}
    virtual void ClickForward() {}
    virtual void ClickReload() {}
    virtual void ClickConfiguration() {}
    virtual void ClickAbout() {}
    virtual void ClickVLKMessage() {}
    virtual void ClickStop() {}
    virtual void Retry() {}
    virtual void SelectFolder(Text& /*iPreDefPath*/) {}
};

class vlkJUXCMD : public platform::com::Object, public platform::com::IObjectSafety {
public:
    static constexpr TextView ClassName = u"vlkJUXCMD";

    vlkJUXCMD();
    ~vlkJUXCMD() override;

    bool CheckIfSetupPossible();
    // Runs a page command; pDisp is the sending browser or Nothing.
    void Execute(const Text& iCommand, const ObjectRef& pDisp);
    // Runs a command for a known sender: the queue timer passes the sender
    // the entry kept.
    void ExecuteAs(const Text& iCommand, const ObjectRef& pDisp, CommandSender sender);
    Text ComputerID(Text& iSalt);
    Text ComputerName();
    Text Version();
    Text FolderProgramFiles();
    Text LegacyCID();
    void LoggedOut();
    Text OSVersion();
    Text IEVersion();
    Text SpecialInfo(Text& iQuestion);
    Text ReadConfigValue(Text& iKey);
    void WriteConfigValue(Text& iKey, Text& iValue);
    Text CreateBrindletLabel(const Text& iParameters);
    Text UpdateBrindletLabel(const Text& iParameters);
    Text OpenBrindletLabel(const Text& iLabelID);
    Text FillBrindletLabel(const Text& iParameters);
    Text GetCommand(Text& iURL);

    Long GetInterfaceSafetyOptions(const platform::com::Guid* riid, Long& pdwSupportedOptions,
                                   Long& pdwEnabledOptions) override;
    Long SetInterfaceSafetyOptions(const platform::com::Guid* riid, Long dwOptionSetMask,
                                   Long dwEnabledOptions) override;

    platform::com::EventSource<__vlkJUXCMD>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

    // The first word of the text (up to its first blank); the text keeps the
    // rest, trimmed.
    static Text GetWord(Text& text);
    // 8-4-4-4-12 hexadecimal digits, bare or in braces.
    static bool IsGUID(TextView text);
    // Runs JavaScript in the portal page; the text comes back empty.
    void ScriptThis(Text& script, bool flag = true);

private:
    void Navigate(Text& address);
    void SearchThis(Text& text, CommandSender sender);
    void CompareThis(Text& text);
    void DisplayBrindlet(const Text& text);
    void ShowChildWindow(Text& text);
    // Runs a verb; false when the verb is unknown.
    bool runVerb(const Text& verb, Text& argument, Text& result, const ObjectRef& pDisp, CommandSender sender);
    void raiseTerminate();

    platform::com::EventSource<__vlkJUXCMD> events_;
};

// Registers the class under "vlkWayglass" for this process and serves it
// to pages through the page bridge.
void RegisterCommandObject();

// "Veltmark Online " and the running program's major, minor and revision.
Text ProgramVersionText();

// A JavaScript string literal of the text, in single quotes.
Text JavaScriptLiteral(TextView text);

}  // namespace JUX
