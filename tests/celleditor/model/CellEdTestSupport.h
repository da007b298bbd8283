#pragma once
// What the tests of the label editor library's model share: a settings store
// of the test's own, a library without state at each start, and the host
// side of a plug-in setup (host, windows, controls collection, form, editor
// control) on the window core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/settings/Registry.h"
#include "platform/settings/TestHooks.h"
#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Window.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "src/celleditor/model/TestHooks.h"
#include "tests/support/TempFolder.h"
#include "vlkGen/PlugIn.h"

namespace celledtest {

using platform::Long;
using platform::ObjectRef;
using platform::Text;
using platform::Variant;
namespace com = platform::com;
namespace win = platform::win;

inline constexpr char16_t LibraryKey[] = u"Software\\Veltmark\\Brindlet";

class CellEdTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* root = std::getenv("VLK_SETTINGS_ROOT")) savedRoot_ = root;
        folder_ = makeTempFolder("vlkcelled");
        ASSERT_FALSE(folder_.empty());
        ::setenv("VLK_SETTINGS_ROOT", folder_.c_str(), 1);
        platform::settings::testhooks::reopen();
        win::ClearDialogScript();
        win::ClearShownDialogs();
        vlkCellEd::testhooks::resetLibrary();
    }

    void TearDown() override {
        vlkCellEd::testhooks::resetLibrary();
        win::ClearDialogScript();
        if (savedRoot_.empty()) {
            ::unsetenv("VLK_SETTINGS_ROOT");
        } else {
            ::setenv("VLK_SETTINGS_ROOT", savedRoot_.c_str(), 1);
        }
        platform::settings::testhooks::reopen();
        removeTempFolder(folder_);
    }

    // A value of the label product's settings key ("[_Std]").
    static void setSetting(const Text& name, const Text& value) {
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, LibraryKey, name, value), 0);
    }
    static Text setting(const Text& name) {
        Text value = u"<missing>";
        platform::settings::readText(platform::settings::HKEY_CURRENT_USER, LibraryKey, name, value);
        return value;
    }

    // "<first line> @ <procedure>" of each box the error reporter showed.
    static std::vector<std::string> errorBoxes() {
        std::vector<std::string> out;
        for (const auto& d : win::ShownDialogs()) {
            const Text& t = d.request.text;
            const size_t at = t.find(u"Procedure : ");
            Text procedure = at == Text::npos ? Text(u"?") : t.substr(at + 12, t.find(u"\r\n", at) - at - 12);
            out.push_back(platform::toUtf8(t.substr(0, t.find(u"\r\n")) + u" @ " + procedure));
        }
        return out;
    }

    std::filesystem::path folder_;

private:
    std::string savedRoot_;
};

// A host that answers the questions of a setup and records them.
class FakeHost : public vlkGen::kefPlugInRec {
public:
    explicit FakeHost(Text profile = u"profile") : profile_(std::move(profile)) {}
    bool Permission(Text& pAction) override {
        permissionAsked.push_back(pAction);
        return permit;
    }
    void AskForProfile(Text& pProfile) override { pProfile = profile_; }

    bool permit = true;
    std::vector<Text> permissionAsked;

private:
    Text profile_;
};

// A real window of the window core as hosts and plug-ins hand them around
// by name: handle, visibility, placement and z-order.
class TitleWindow : public com::Object {
public:
    TitleWindow() : hwnd(win::CreateWindowEx(0, windowClass(), Text(), win::WS_POPUP, 5, 7, 100, 20, 0, 0)) {}
    ~TitleWindow() override { win::DestroyWindow(hwnd); }

    win::HWND hwnd;
    std::vector<std::vector<double>> moves;
    int zorders = 0;

    // Its own visibility, whatever its parent's.
    bool visible() const { return (win::GetWindowLong(hwnd, win::GWL_STYLE) & win::WS_VISIBLE) != 0; }
    void show() { win::ShowWindow(hwnd, win::SW_SHOW); }

    static const Text& windowClass() {
        static const Text name = [] {
            win::WNDCLASS wc;
            wc.lpszClassName = u"vlkCellEdTestWindow";
            win::RegisterClass(wc);
            return Text(wc.lpszClassName);
        }();
        return name;
    }

    const com::DispatchTable* dispatchTable() const noexcept override {
        using W = TitleWindow;
        static const com::DispatchTable table = com::dispatchTableOf<W>(u"TitleWindow", {
            {u"hWnd", com::VbGet, [](W& w) { return Long(w.hwnd); }},
            {u"Visible", com::VbGet, [](W& w) { return w.visible(); }},
            {u"Visible", com::VbLet, [](W& w, com::Args a) {
                 win::ShowWindow(w.hwnd, a[0].toBool() ? win::SW_SHOW : win::SW_HIDE);
             }, 1},
            {u"Move", com::VbMethod, [](W& w, com::Args a) {
                 std::vector<double> args;
                 for (const Variant& v : a) {
                     if (!v.isMissing()) args.push_back(v.toDouble());
                 }
                 w.moves.push_back(args);
             }, 1, {Variant::missing(), Variant::missing(), Variant::missing()}},
            {u"ZOrder", com::VbMethod, [](W& w) { ++w.zorders; }},
        });
        return &table;
    }
};

// The editor control as the host's controls collection makes it: a plug-in
// with its own window, title window and title container.
class FakeEditor : public com::Object, public vlkGen::IStdPlugIn, public vlkCellEd::HostedPlugIn {
public:
    explicit FakeEditor(bool titleIsContainer = false)
        : title(std::make_shared<TitleWindow>()),
          container(titleIsContainer ? title : std::make_shared<TitleWindow>()) {}

    Long hWnd() override { return Long(window.hwnd); }
    ObjectRef TitleWnd() override { return title; }
    ObjectRef TitleContainer() override { return container; }
    void Visible(bool value) override { win::ShowWindow(window.hwnd, value ? win::SW_SHOW : win::SW_HIDE); }
    bool Visible() override { return window.visible(); }

    TitleWindow window;
    std::shared_ptr<TitleWindow> title;
    std::shared_ptr<TitleWindow> container;
};

// The extender a controls collection wraps around a control.
class Extender : public com::Object {
public:
    explicit Extender(std::shared_ptr<FakeEditor> control) : control(std::move(control)) {}
    std::shared_ptr<FakeEditor> control;

    const com::DispatchTable* dispatchTable() const noexcept override {
        static const com::DispatchTable table = com::dispatchTableOf<Extender>(u"Extender", {
            {u"Object", com::VbGet, [](Extender& e) { return ObjectRef(e.control); }},
        });
        return &table;
    }
};

// A controls collection: Add(identifier, name) makes an editor control
// inside an extender and records the call.
class FakeControls : public com::Object {
public:
    struct Added {
        Text progId;
        Text name;
        std::shared_ptr<Extender> extender;
    };
    std::vector<Added> added;

    const com::DispatchTable* dispatchTable() const noexcept override {
        using C = FakeControls;
        static const com::DispatchTable table = com::dispatchTableOf<C>(u"FakeControls", {
            {u"Add", com::VbMethod, [](C& c, com::Args a) {
                 auto extender = std::make_shared<Extender>(std::make_shared<FakeEditor>());
                 c.added.push_back({a[0].toText(), a[1].toText(), extender});
                 return ObjectRef(extender);
             }, 2},
        });
        return &table;
    }
};

// A form: its controls and its title picture box.
class FakeForm : public com::Object {
public:
    std::shared_ptr<FakeControls> controls = std::make_shared<FakeControls>();
    std::shared_ptr<TitleWindow> picTitle = std::make_shared<TitleWindow>();

    const com::DispatchTable* dispatchTable() const noexcept override {
        using F = FakeForm;
        static const com::DispatchTable table = com::dispatchTableOf<F>(u"FakeForm", {
            {u"Controls", com::VbGet, [](F& f) { return ObjectRef(f.controls); }},
            {u"picTitle", com::VbGet, [](F& f) { return ObjectRef(f.picTitle); }},
        });
        return &table;
    }
};

}  // namespace celledtest
