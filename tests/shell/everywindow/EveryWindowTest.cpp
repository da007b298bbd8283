// Every form of the program on a real X screen, as a user meets it: each
// opened through the call the program makes (the label editor's through
// the host control and the editor, with the demo's portal answering), its
// controls checked from the window core's tree and the forms' own lists
// (FormChecks.h), a picture of it kept, used with the keyboard and closed
// each way it offers while the toolkit's log is watched. The list of form
// classes is read from the sources at run time: a class the crawler neither
// opens nor names with the reason no road shows it fails the run.
// Runs bare, under openbox (VLK_SCREEN_WM=openbox) and in run.sh's
// environment (VLK_EVERYWINDOW_RUN=runsh: its screen size and variables).
// The one test crawls every form: minutes on a loaded machine, inside the
// test driver's ten.
#define VLK_HANG_WATCH_SECONDS 540
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Brindlet/vlkBrindlet.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Paths.h"
#include "platform/forms/Forms.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/forms/hosted/WebBrowser.h"
#include "platform/forms/lists/TreeView.h"
#include "platform/grid/Grid.h"
#include "platform/script/ScriptControl.h"
#include "platform/settings/Registry.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Frame.h"
#include "platform/win/windows/SystemMenu.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/labels/frmLableAdmin.h"
#include "src/celleditor/dialogs/labels/frmLoadPictograms.h"
#include "src/celleditor/dialogs/labels/frmPrice.h"
#include "src/celleditor/dialogs/scripts/frmScriptError.h"
#include "src/celleditor/dialogs/scripts/frmUserVariable.h"
#include "src/celleditor/dialogs/scripts/frmVBScript.h"
#include "src/celleditor/model/TestHooks.h"
#include "src/celleditor/model/kefCell.h"
#include "src/hostcontrol/PrintList.h"
#include "src/localportal/Catalogue.h"
#include "src/localportal/DemoSettings.h"
#include "src/localportal/PortalPages.h"
#include "src/shell/main/mainwindow/frmMain.h"
#include "src/shell/main/windows/frmChildWindow.h"
#include "src/shell/main/windows/frmCloseApp.h"
#include "src/shell/main/windows/frmPopupSearch.h"
#include "src/shell/main/windows/frmSelectPath.h"
#include "src/shell/startup/IdentityDefaults.h"
#include "src/shell/startup/ShellMainWindow.h"
#include "src/shell/startup/clsConfig.h"
#include "src/shell/startup/frmChooseServer.h"
#include "src/shell/startup/modMain.h"
#include "tests/celleditor/support/EditorBars.h"
#include "tests/localportal/DemoEditorHost.h"
#include "tests/localportal/PortalFixture.h"
#include "tests/shell/everywindow/KnownFaults.h"
#include "tests/support/FormChecks.h"
#include "vlkCellEd/kefPlugIn.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCoolBar.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"

#include "platform/forms/controls/VlkCtrls.h"
#include "tests/shell/everywindow/PressTable.h"

// Last: Xlib's macros (None, Status, True...) must not reach our headers.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

#include "tests/localportal/DemoEditorScreen.h"
#include "tests/platform/display/ScreenDriving.h"
#include "tests/platform/display/ScreenWidgets.h"

namespace everywindow {

using namespace vlktest::formchecks;
namespace {

using namespace screentest;
using localportaltest::declined;
using localportaltest::DemoEditorScreen;
using localportaltest::PortalTest;
using platform::fromUtf8;
using platform::Long;
using platform::ObjectRef;
using platform::Text;
using platform::toUtf8;
using vlkCellEd::ctlCellEdit;
namespace com = platform::com;
namespace fs = std::filesystem;
namespace forms = platform::forms;

// How long a form's paint or a press's effect may take before it counts as
// missing. Generous, within the steps' own deadline of 20 s: on a two-core
// machine that runs a second screen test and the compiler beside this one,
// the main window's pages have taken eight seconds to paint; a slow paint
// is not what these tests look for.
constexpr auto kLate = std::chrono::seconds(12);
// The presses do not judge the paint: they give a form being placed this
// long to show what it drew, then press anyway.
constexpr auto kPlacing = std::chrono::seconds(6);

// ---------------------------------------------------------------- the forms

// Every form class of the sources: the name its form goes by, and either
// the crawler opens it (no reason) or the reason no road shows it. A form
// meant to stay when the title bar's close is pressed names why in
// keepsOpen: the crawler does not close it so, and holds it to a system
// menu without the close command instead. A form whose road is meant to
// show a dialog of the window core first names the dialog's kind in asks:
// it must come, and it is confirmed as a user would.
struct FormClass {
    const char* cls;
    const char* form;
    const char* reason;
    const char* keepsOpen = nullptr;
    const char16_t* asks = nullptr;
};

constexpr FormClass kForms[] = {
    // The label editor's windows, through the host control and the editor.
    {"dlgPasswords", "dlgPasswords", nullptr},
    {"frmProperty", "frmProperty", nullptr},
    {"dlgSeite", "dlgSeite", nullptr},
    {"frmSettings", "frmSettings", nullptr},
    {"frmSavedLables", "frmSavedLables", nullptr},
    {"frmFXTextProperties", "frmFXTextProperties", nullptr},
    {"dlgAbstand", "dlgAbstand", nullptr},
    {"frmSaveToEAN", "frmSaveToEAN", nullptr},
    // The preview draws the page as printing does, whose direct road asks
    // for the print setup first; confirmed, the page is drawn.
    {"frmVorschau", "frmVorschau", nullptr, nullptr, u"PrintDlg"},
    {"frmPictureResolution", "frmPictureResolution", nullptr},
    {"frmLableAdmin", "frmLableAdmin", nullptr},
    {"frmPrice", "frmPrice", nullptr},
    {"frmScriptError", "frmScriptError", nullptr},
    {"frmLoadPictograms", "frmLoadPictograms", nullptr,
     "the loading progress cannot be closed by the user: its close command leaves the system menu when it loads"},
    {"frmVBScript", "frmVBScript", nullptr},
    {"frmUserVariable", "frmUserVariable", nullptr},
    {"frmClipart", "frmClipart", nullptr},
    {"frmDruckliste", "frmDruckliste", nullptr},
    // The shell's dialogs, over the window that hosts the editor.
    {"frmCloseApp", "frmCloseApp", nullptr},
    {"frmSelectPath", "frmSelectPath", nullptr},
    {"frmChooseServer", "frmChooseServer", nullptr},
    {"frmPopupSearch", "frmPopupSearch", nullptr},
    // The general library's login prompt.
    {"frmLogin", "frmLogin", nullptr},
    // Never shown.
    {"DialogStandIn", "", "the stand-in for a dialog name the editor has no window for; the editor asks for none"},
    {"frmEditCellPattern", "", "no road of the editor makes it"},
    {"frmResolutions", "", "no road of the editor makes it"},
    {"frmGraphFilter", "", "the imaging filter's hidden form: it lends its controls and is never shown"},
    {"frmControlContainer", "", "the general library's hidden form of work controls; never shown"},
    {"frmDepCheck", "", "loaded hidden at the start to see that the text control is there; never shown"},
    {"MessageWindow", "",
     "the general library's box shows through the window core's message box (a toolkit dialog) unless a "
     "scripted answer waits"},
    // The shell's main window as its start loads and shows it, and a
    // portal page's window as the page command opens it from there.
    {"frmMain", "frmMain", nullptr},
    {"frmChildWindow", "frmChildWindow", nullptr},
    // The general library's windows through its own members.
    {"frmHTML", "frmHTML", nullptr},
    {"frmMark", "frmMark", nullptr},
    {"frmMissingAccessRights", "frmMissingAccessRights", nullptr},
};

// The form classes of the sources: classes deriving from the forms' Form.
std::set<std::string> formClassesInSources() {
    const std::regex declaration(R"(class\s+(?:[A-Z_][A-Z0-9_]*\s+)*(\w+)\s*(?:final\s*)?:\s*public\s+(?:platform::)?forms::Form\b)");
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VLK_SOURCE_TREE) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        const std::string text = read.str();
        // Each declaration the pattern takes names the base in full: the
        // pattern, slow in the tests' unoptimised code, skips the many
        // files without it.
        if (text.find("forms::Form") == std::string::npos) continue;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), declaration); m != std::sregex_iterator(); ++m)
            found.insert((*m)[1].str());
    }
    return found;
}

TEST(EveryWindowList, EveryFormClassIsCrawledOrHasItsReason) {
    const std::set<std::string> inSources = formClassesInSources();
    ASSERT_GT(inSources.size(), 20u) << "the sources were not found under " << VLK_SOURCE_TREE;
    std::set<std::string> listed;
    for (const FormClass& f : kForms) listed.insert(f.cls);
    for (const std::string& cls : inSources)
        EXPECT_TRUE(listed.count(cls)) << cls << " is a form class the crawler neither opens nor names a reason for";
    for (const std::string& cls : listed)
        EXPECT_TRUE(inSources.count(cls)) << cls << " is listed but no longer a form class of the sources";
}

// ---------------------------------------------------------------- the toolkit's log

// Warnings and worse of GLib, GTK and the libraries below them, as the
// process logs them (and as the default writer still prints them).
std::vector<std::string>& toolkitLog() {
    static std::vector<std::string> lines;
    return lines;
}

GLogWriterOutput watchLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const auto* value = static_cast<const char*>(fields[i].value);
            const std::string text = fields[i].length < 0 ? std::string(value) : std::string(value, size_t(fields[i].length));
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = text;
            if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = text;
        }
        toolkitLog().push_back((level & G_LOG_LEVEL_CRITICAL ? "CRITICAL " : "WARNING ") + domain + ": " + message);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

// ---------------------------------------------------------------- the screen's X side

// What the title bar's close button asks of the window manager.
void closeByWindowManager(::Window w) {
    ::Display* d = xdisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // a user's request
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

// A picture of the screen's rectangle as a PNG file.
bool writePng(const RECT& r, const fs::path& file) {
    const Grab g = grab(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (g.px.empty()) return false;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), &cairo_surface_destroy);
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = g.px[size_t(y) * size_t(w) + size_t(x)];
    cairo_surface_mark_dirty(s.get());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return cairo_surface_write_to_png(s.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Where a grid's rows end on the screen, each drawn row shows its last
// column's grid line unbroken and nothing but the grid's background beyond
// it (as far as the client area's right edge, which the row's own pixels
// there give). What drew there instead, or nothing when all is in order.
std::string gridRowEnds(const platform::grid::IGrid& grid, HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    int columnsEnd = 0;
    for (Long c = 0; c < grid.Cols(); ++c)
        if (!grid.ColHidden(c)) columnsEnd += int(grid.ColWidth(c) / platform::win::TwipsPerPixelX());
    int rowsEnd = 0;
    const auto rowHeight = [&](Long r) { return int(grid.RowHeight(r) / platform::win::TwipsPerPixelY()); };
    if (!grid.RowHidden(0)) rowsEnd += rowHeight(0);
    for (Long r = grid.TopRow(); r < grid.Rows() && rowsEnd < client.bottom; ++r)
        if (!grid.RowHidden(r)) rowsEnd += rowHeight(r);
    rowsEnd = std::min<int>(rowsEnd, client.bottom);
    if (columnsEnd <= 0 || columnsEnd >= client.right || rowsEnd <= 0) return {};
    const Grab g = grab(RECT{origin.x, origin.y, origin.x + client.right, origin.y + rowsEnd});
    const auto at = [&](int x, int y) { return g.at(origin.x + x, origin.y + y); };
    // The header's line, which no row mark reaches, gives the line's colour.
    const uint32_t line = at(columnsEnd - 1, 1);
    std::ostringstream found;
    for (int y = 0; y < rowsEnd; ++y) {
        const uint32_t background = at(client.right - 1, y);
        if (at(columnsEnd - 1, y) != line) {
            found << "the line at " << columnsEnd - 1 << "," << y << " is " << std::hex << at(columnsEnd - 1, y)
                  << std::dec << "; ";
            break;
        }
        for (int x = columnsEnd; x < client.right; ++x)
            if (at(x, y) != background) {
                found << "beyond the last column at " << x << "," << y << ": " << std::hex << at(x, y) << std::dec
                      << "; ";
                y = rowsEnd;
                break;
            }
    }
    return found.str();
}

std::string runName() {
    const char* run = std::getenv("VLK_EVERYWINDOW_RUN");
    return run && *run ? run : "bare";
}

// ---------------------------------------------------------------- the crawler

// How the program opens a form: what it calls (returning once a modal form
// closed) and, where the road asks something first, the steps that answer.
struct Road {
    const char* form;
    std::function<void()> open;
    std::function<std::vector<std::function<bool()>>()> before;
    std::function<void()> after;
};

// The boxes (and other dialogs of the window core) that come while a form
// is crawled: each is a finding, answered so that the road goes on: an
// error report resumes with the next step, a question is declined.
class BoxWatch : public platform::win::DialogUser {
public:
    explicit BoxWatch(std::vector<Fault>& found) : found_(found) {}
    std::string form;
    Text expected;  // the kind the road asks on its way, or empty
    int expectedSeen = 0;
    platform::win::DialogAnswer answer(const platform::win::DialogRequest& r) override {
        if (!expected.empty() && r.kind == expected) {
            ++expectedSeen;
            return {IDOK, {}};
        }
        std::string text = toUtf8(r.text);
        const std::string firstLine = text.substr(0, std::min<size_t>(text.find_first_of("\r\n"), 60));
        found_.push_back({form, kBox, toUtf8(r.kind) + (firstLine.empty() ? "" : ": " + firstLine),
                          toUtf8(r.caption) + ": " + text});
        return declined(r);
    }

private:
    std::vector<Fault>& found_;
};

class EveryWindow : public DemoEditorScreen {
protected:
    static void SetUpTestSuite() {
        static const bool watching = [] {
            g_log_set_writer_func(&watchLog, nullptr, nullptr);
            return true;
        }();
        (void)watching;
        // The shell's windows and the library's HTML notice show WebKit.
        drawWebKitInSoftware();
        // run.sh's X server has the main window's design size.
        if (runName() == "runsh") openDemoScreen(965, 677);
        else openDemoScreen();
    }

    void SetUp() override {
        boxes_ = std::make_shared<BoxWatch>(found_);
        // run.sh asks for the shipped document roads through its
        // environment; the other runs ask the editor directly.
        startDemoEditor(runName() != "runsh", boxes_);
        // Closing the shell's main window ends the program; here the crawl
        // goes on.
        if (started_) JUX::testing::setBrutalEnd([] {});
    }
    void TearDown() override {
        if (started_) {
            dropMainWindow();
            JUX::testing::setBrutalEnd({});
        }
        DemoEditorScreen::TearDown();
    }

    Text ask(Text question) {
        host_.control->StartQuestion(question);
        return question;
    }
    ctlCellEdit& editor() { return *host_.editor; }
    Long cell(const char16_t* name) {
        auto& model = editor().PageCell();
        for (Long i = 0; i < model.CellCount(); ++i)
            if (model.LogicName(i) == name) return i;
        return -1;
    }
    // Makes the cell the current one, as a click on it does.
    void choose(const char16_t* name) {
        const Long i = cell(name);
        ASSERT_GE(i, 0) << toUtf8(name);
        choose(i);
    }
    void choose(Long i) {
        const HWND view = dynamic_cast<forms::Control&>(*editor().PageCell().Control(i)).hWnd();
        click(middle(rectOf(view)));
        spinUntil([] { return false; }, 300);
    }

    // A click on a button of the editor's main toolbar, by its command.
    void clickToolbar(const Text& command) {
        const auto bar = std::dynamic_pointer_cast<vlkGen::kefCoolBar>(editor().MainBar());
        for (const celledtest::BarButton& b : celledtest::buttonsOf(bar, editor().picToolbar->hWnd()))
            if (b.command == command) {
                click(middle(b.r));
                return;
            }
        ADD_FAILURE() << "no toolbar button " << toUtf8(command);
    }

    // The shell's main window as its start makes it: loaded through the
    // program's factory, then shown.
    static std::shared_ptr<JUX::frmMain> showMainWindow() {
        JUX::setMainWindowFactory(JUX::MakeMainWindow);
        const auto main = std::dynamic_pointer_cast<JUX::frmMain>(JUX::LoadMainForm());
        if (main) main->Show();
        return main;
    }
    // The main window goes as the end of the session closes it, without
    // the question how to end (a window closed already is only forgotten).
    static void dropMainWindow() {
        const auto main = std::dynamic_pointer_cast<JUX::frmMain>(JUX::gMainForm());
        if (main && main->loaded())
            ignoring([&] {
                main->SuppressUnloadDialog(true);
                main->Unload();
            });
        if (main)
            ignoring([&] {
                main->RemoveTrayIcon();
                main->DetachSkin();
            });
        JUX::testing::resetMainForm();
        JUX::setMainWindowFactory({});
    }

    // The general library's input-control manager, as the editor reaches it.
    static std::shared_ptr<vlkGen::kefControl> inputControls() {
        return com::queryInterface<vlkGen::kefGlobal>(com::applicationObject(u"vlkGen.kefGlobal"))->ContClass();
    }
    // The shown form of that name.
    static forms::Form* shownForm(const std::string& name) {
        for (forms::Form* f : forms::TheScreen()->Forms())
            if (toUtf8(f->Name()) == name && f->hWnd() && IsWindowVisible(f->hWnd())) return f;
        return nullptr;
    }

    // The ways a shown form offers to close it: its Cancel button, Escape
    // (which presses it), and under a window manager the title bar's close
    // unless the form is meant to stay.
    static std::vector<std::string> waysOf(forms::Form& f, bool keepsOpen) {
        std::vector<std::string> ways;
        if (forms::Control* cancel = f.cancelButton(); cancel && cancel->showing()) ways = {"Cancel", "Escape"};
        if (WindowManager::wanted() && f.ControlBox() && f.BorderStyle() != forms::vbBSNone && !keepsOpen)
            ways.push_back("TitleClose");
        if (ways.empty()) ways.push_back("Code");
        return ways;
    }
    static void closeBy(const std::string& way, forms::Form& f) {
        if (way == "Cancel") {
            click(middle(rectOf(f.cancelButton()->hWnd())));
        } else if (way == "Escape") {
            const RECT r = rectOf(f.hWnd());
            moveTo(r.left + 4, r.top + 4);
            xTap(XK_Escape);
        } else if (way == "TitleClose") {
            closeByWindowManager(xNamed(toUtf8(f.Caption())));
        } else {
            // A form that offers no way: the program's own code closes it.
            f.Hide();
        }
    }

    // The points of a form's rectangle the core does not draw: its browsers'
    // views (WebKit's own widgets over the surface) and, for a shaped form,
    // what lies outside its region.
    static std::function<bool(int, int)> drawnElsewhere(forms::Form& f) {
        std::vector<RECT> views;
        for (const forms::Control* c : f.allControls())
            if (c->kind() == forms::Kind::WebBrowser && c->hWnd() && c->showing()) views.push_back(rectOf(c->hWnd()));
        const RECT at = rectOf(f.hWnd());
        std::shared_ptr<void> shape(platform::gdi::CreateRectRgn(0, 0, 0, 0),
                                    [](void* r) { platform::gdi::DeleteObject(static_cast<platform::gdi::HRGN>(r)); });
        if (platform::win::GetWindowRgn(f.hWnd(), static_cast<platform::gdi::HRGN>(shape.get())) == 0) shape.reset();
        return [views, at, shape](int x, int y) {
            for (const RECT& v : views)
                if (x >= v.left && x < v.right && y >= v.top && y < v.bottom) return true;
            return shape &&
                   !platform::gdi::PtInRegion(static_cast<platform::gdi::HRGN>(shape.get()), x - at.left, y - at.top);
        };
    }

    // What is kept of a look at the form: its picture and its faults.
    void look(forms::Form& f, const std::string& name) {
        const RECT r = rectOf(f.hWnd());
        for (Fault& fault : checkForm(f, name)) found_.push_back(std::move(fault));
        const fs::path shots = fs::path(VLK_BUILD_TREE) / "everywindow" / runName();
        EXPECT_TRUE(writePng(r, shots / (name + ".png"))) << name;
        if (const char* docs = std::getenv("VLK_SCREENS_DIR"); docs && *docs) writePng(r, fs::path(docs) / (name + ".png"));
        // Used as a keyboard user goes through it (the pointer over it,
        // where the keys go without a window manager).
        moveTo(r.left + 4, r.top + 4);
        for (size_t i = 0; i < std::min<size_t>(f.tabOrder().size(), 8); ++i) xTap(XK_Tab);
    }

    // A form meant to stay offers no close command in its system menu.
    void checkKeepsOpen(forms::Form& f, const std::string& name) {
        const HMENU menu = GetSystemMenu(f.hWnd(), false);
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (GetMenuItemID(menu, i) == SC_CLOSE)
                found_.push_back({name, kClose, "TitleClose", "meant to stay, yet its system menu offers the close"});
    }

    // Opens the form through its road, looks at it, and closes it each way
    // it offers, opening it again for each.
    void crawl(const Road& road, const FormClass& cls) {
        SCOPED_TRACE(road.form);
        const std::string name = road.form;
        const char* keepsOpen = cls.keepsOpen;
        boxes_->form = name;
        boxes_->expected = cls.asks ? Text(cls.asks) : Text();
        std::vector<std::string> ways;
        bool looked = false;
        for (size_t pass = 0; pass == 0 || pass < ways.size(); ++pass) {
            std::string way = pass < ways.size() ? ways[pass] : "";
            const size_t logFrom = toolkitLog().size();
            boxes_->expectedSeen = 0;
            bool opened = false;
            std::chrono::steady_clock::time_point since;
            Steps s;
            appendOpening(s, road, name, opened, kLate, [&] {
                if (pass == 0) found_.push_back({name, "screen", "", "the screen does not show what it drew"});
            });
            s.steps.push_back([&] {
                forms::Form* f = shownForm(name);
                if (!f) return true;
                if (pass == 0) {
                    looked = true;
                    look(*f, name);
                    if (keepsOpen) checkKeepsOpen(*f, name);
                    ways = waysOf(*f, keepsOpen != nullptr);
                    way = ways.front();
                }
                closeBy(way, *f);
                since = std::chrono::steady_clock::now();
                return true;
            });
            // Gone, or closed by the program's code after a while (a modal
            // form must end for its road to return).
            s.steps.push_back([&] {
                if (!shownForm(name)) return true;
                if (std::chrono::steady_clock::now() - since < std::chrono::seconds(5)) return false;
                found_.push_back({name, kClose, way, "still shown after " + way});
                closeLeftovers(name);
                return true;
            });
            s.giveUp = [&] { closeLeftovers(name); };
            withSteps(std::move(s), [&] {
                road.open();
                spinUntil([&] { return stepsDone() || (playing && playing->gaveUp); }, 30000);
            });
            if (cls.asks && boxes_->expectedSeen == 0)
                ADD_FAILURE() << name << ": its road did not ask " << toUtf8(cls.asks) << " on its way";
            if (!opened) {
                ADD_FAILURE() << name << " did not show through its road";
                closeLeftovers(name);
                return;
            }
            if (pass == 0 && !looked) {
                ADD_FAILURE() << name << " went before it could be looked at";
                return;
            }
            closeLeftovers(name);
            for (size_t i = logFrom; i < toolkitLog().size(); ++i) found_.push_back({name, kLog, way, toolkitLog()[i]});
            if (road.after) road.after();
            spinUntil([] { return false; }, 100);
        }
    }
    static bool stepsDone() { return !playing || playing->next >= playing->steps.size(); }
    static void append(Steps& s, std::vector<std::function<bool()>> more) {
        for (auto& step : more) s.steps.push_back(std::move(step));
    }
    // The road to the form, the form shown, and painted: the screen shows
    // what the core drew (a window being placed by the window manager is
    // given the time allowed; `unpainted` hears when that was not enough).
    static void appendOpening(Steps& s, const Road& road, const std::string& name, bool& opened,
                              std::chrono::seconds allowed, std::function<void()> unpainted) {
        if (road.before) append(s, road.before());
        auto since = std::make_shared<std::chrono::steady_clock::time_point>();
        s.steps.push_back([&name, &opened, since] {
            *since = std::chrono::steady_clock::now();
            return opened = shownForm(name) != nullptr;
        });
        s.steps.push_back([&name, since, allowed, unpainted] {
            forms::Form* f = shownForm(name);
            if (!f) return true;
            RedrawWindow(f->hWnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (screenShowsCore(f->hWnd(), rectOf(f->hWnd()), drawnElsewhere(*f))) return true;
            if (std::chrono::steady_clock::now() - *since < allowed) return false;
            unpainted();
            return true;
        });
    }
    // A form left on the screen goes as the program's code would end it.
    static void closeLeftovers(const std::string& name) {
        if (forms::Form* f = shownForm(name))
            ignoring([&] {
                // The main window would ask how to end, in a modal box
                // nobody answers: it goes as the end of the session ends it.
                if (auto* main = dynamic_cast<JUX::frmMain*>(f)) main->SuppressUnloadDialog(true);
                f->Hide();
                f->Unload();
            });
    }

    // The found faults against the table of known ones: each found fault
    // must be listed, each listed one found.
    void judge(const std::set<std::string>& crawled) {
        const std::string run = runName();
        std::vector<bool> seen(std::size(kKnownFaults), false);
        for (const Fault& f : found_) {
            bool known = false;
            for (size_t i = 0; i < std::size(kKnownFaults); ++i) {
                const KnownFault& k = kKnownFaults[i];
                if (k.run && run != k.run) continue;
                if (f.form == k.form && f.check == k.check && f.control == k.control) known = seen[i] = true;
            }
            EXPECT_TRUE(known) << "{\"" << f.form << "\", \"" << f.check << "\", \"" << f.control
                               << "\", nullptr},  // " << f.detail;
        }
        for (size_t i = 0; i < std::size(kKnownFaults); ++i) {
            const KnownFault& k = kKnownFaults[i];
            if (!*k.form || (k.run && run != k.run) || !crawled.count(k.form)) continue;
            EXPECT_TRUE(seen[i]) << "the known fault " << k.form << " " << k.check << " " << k.control
                                 << " no longer occurs: drop its row";
        }
    }

    std::vector<Road> roads();
    Text searchWords_;  // the words the search's road searches by, or none
    std::string mainSession_;  // the session the main window's portal is signed in with, or none
    // The states the press table names beyond the roads' own: made before the
    // road (`on`) and cleared after it.
    void prepare(const std::string& state, bool on) {
        if (state == "a label in the print list") {
            // As the print menu's "in Druckliste aufnehmen" keeps it.
            if (on) ask(u"action print printlist");
            auto& list = Brindlet::printListEntries();
            if (!on)
                while (!list.entries().empty()) list.dropOne(1);
        } else if (state == "a word search for Schokolade") {
            searchWords_ = on ? u"Schokolade" : Text();
            // What the search chose may have filled or loaded another page:
            // the label the presses start from comes back.
            if (!on) host_.label(catalogue_, *catalogue_.product("2204711000054"), "Preisschild-100x70.pld");
        } else if (state == "the export profile Regal 3 stored") {
            // Where the editor keeps its settings, as the demo writes them.
            const auto write = [](const char16_t* name, const Text& value) {
                ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                                        vlk::localportal::kEditorKey, name, value),
                          0);
            };
            if (on) {
                const Text folder = fromUtf8((fs::path(VLK_BUILD_TREE) / "everywindow").string());
                write(u"Regal 3", u"Regal 3|@|" + folder + u"|@|original|@|Hintergrund Schwarz|@|0|@|Standard|@||@|");
                write(u"DFSettings", u"|@|Regal 3");
                write(u"LastDFSetting", u"Regal 3");
            }
        } else if (state == "the setting DebugButton true, the demo user signed in") {
            // Where the shell keeps its user's settings; the main window
            // reads it as it loads.
            if (on)
                EXPECT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                                        JUX::identity::kSettingsKey, u"DebugButton", u"True"),
                          0);
            else
                platform::settings::deleteValue(platform::settings::HKEY_CURRENT_USER, JUX::identity::kSettingsKey,
                                                u"DebugButton");
            JUX::testing::resetConfig();
            mainSession_ = on ? signIn() : std::string();
            EXPECT_TRUE(!on || !mainSession_.empty()) << "the demo user could not sign in\n" << portalLog();
        } else if (state == "a picture in the user's clip-art folder") {
            const fs::path picture = userClipArt() / "mein-stern.png";
            if (on) {
                fs::copy_file(catalogue_.clipArtFolder() / "stern.png", picture, fs::copy_options::overwrite_existing);
            } else {
                // The press in this state declines the delete's question.
                EXPECT_TRUE(fs::exists(picture)) << "the delete declined took the picture";
                fs::remove(picture);
            }
        } else if (state == "a folder of many pictures in the user's clip-art folder") {
            // Enough that its scan lasts while a hand reaches Interrupt.
            const fs::path folder = userClipArt() / "Sammlung";
            if (on) {
                fs::create_directories(folder);
                for (Long i = 1; i <= 1500; ++i)
                    fs::copy_file(catalogue_.clipArtFolder() / "stern.png",
                                  folder / ("bild-" + platform::decimalAscii(i) + ".png"),
                                  fs::copy_options::overwrite_existing);
            } else {
                fs::remove_all(folder);
            }
        } else {
            ADD_FAILURE() << "no such state: " << state;
        }
    }
    // The user's own clip-art folder, as the editor names it.
    fs::path userClipArt() {
        const std::optional<std::string> folder = platform::files::nativePath(ask(u"GetPathByName userlogouser"));
        if (folder && fs::is_directory(*folder)) return *folder;
        ADD_FAILURE() << "the editor names no user's clip-art folder: " << folder.value_or("none");
        // Written elsewhere, the state is not offered and the row fails.
        const fs::path elsewhere = fs::path(VLK_BUILD_TREE) / "everywindow" / "no-user-clipart";
        fs::create_directories(elsewhere);
        return elsewhere;
    }
    // The main window's bars take their heights from their pages: the
    // window is met once both pages arrived, as a user meets it after its
    // first moment.
    static std::vector<std::function<bool()>> barPagesSteps() {
        return {[] {
            const auto main = std::dynamic_pointer_cast<JUX::frmMain>(JUX::gMainForm());
            return main && main->wbToolbar().Height() > 0 && main->wbStatusBar().Height() > 0;
        }};
    }
    // The steps that answer the editor's layout password with the demo's.
    static std::vector<std::function<bool()>> layoutPasswordSteps() {
        return {[] { return shownForm("dlgPasswords") != nullptr; },
                [] {
                    xType("entwurf");
                    xTap(XK_Return);
                    return true;
                }};
    }

    const vlk::localportal::Catalogue catalogue_ = vlk::localportal::Catalogue::load(localportaltest::demoCatalogue());
    std::shared_ptr<BoxWatch> boxes_;
    std::shared_ptr<forms::Form> modeless_;  // a modeless form the test made, while it shows
    std::vector<Fault> found_;
};

std::vector<Road> EveryWindow::roads() {
    const auto modal = [](std::shared_ptr<forms::Form> f) { f->Show(forms::vbModal); };
    return {
        // The layout password the "layout" button asks for.
        {"dlgPasswords", [this] { clickToolbar(u"layout"); }, {}, {}},
        // The property window of layout mode, the password given; the
        // button again ends layout mode.
        {"frmProperty", [this] { clickToolbar(u"layout"); }, layoutPasswordSteps,
         [this] {
             if (editor().DesignMode()) clickToolbar(u"layout");
             spinUntil([this] { return !editor().DesignMode(); }, 5000);
         }},
        {"dlgSeite", [this] { ask(u"action page setup"); }, {}, {}},
        // The bullet settings of the current text cell.
        {"frmSettings",
         [this] {
             choose(u"Name");
             ask(u"action bulletsettings");
         },
         {},
         {}},
        // The search, empty or by the words a state gives it.
        {"frmSavedLables",
         [this] { ask(searchWords_.empty() ? Text(u"action search") : u"action search !" + searchWords_); },
         {},
         {}},
        // The properties of a text the user may change, made current.
        {"frmFXTextProperties",
         [this] {
             auto& model = editor().PageCell();
             for (Long i = 0; i < model.CellCount(); ++i)
                 if ((model.TypeID(i) == vlkCellEd::idTxt || model.TypeID(i) == vlkCellEd::idFXText) &&
                     !model.CellObject(i).NoManualEdit) {
                     choose(i);
                     break;
                 }
             ask(u"action showfxproperties");
         },
         {},
         {}},
        // The ruler's grid spacing, as the ruler's click asks for it.
        {"dlgAbstand", [this] { editor().pagegridSetup(); }, {}, {}},
        // The save dialog of a label with its product.
        {"frmSaveToEAN", [this] { ask(u"action page save : product"); }, {}, {}},
        {"frmVorschau", [this] { ask(u"action print preview"); }, {}, {}},
        {"frmPictureResolution", [this] { ask(u"action exporttopicture"); }, {}, {}},
        // The gallery of the current picture cell.
        {"frmClipart",
         [this] {
             auto& model = editor().PageCell();
             for (Long i = 0; i < model.CellCount(); ++i)
                 if (model.TypeID(i) == vlkCellEd::idPic) {
                     choose(i);
                     break;
                 }
             ask(u"action showcliparts");
         },
         {},
         {}},
        // The print list's window, as its menu item shows it.
        {"frmDruckliste", [] { Brindlet::printListEntries().show(); }, {}, {}},
        // Opened through their classes with the arguments the program
        // passes: their roads need a server's stored labels (the label
        // administration), a script that fails, a price question of a
        // product without price, a page of pictograms loading, or the
        // property grid's script button.
        {"frmLableAdmin",
         [modal] {
             auto w = std::make_shared<vlkCellEd::frmLableAdmin>();
             w->AddLable(u"Preisschild Schokolade", 1001);
             w->AddLable(u"Regal Kartoffeln", 1002);
             modal(w);
             w->Unload();
         },
         {},
         {}},
        {"frmPrice",
         [] {
             auto w = std::make_shared<vlkCellEd::frmPrice>();
             Long currency = 1;
             Text title;
             w->GetPrice(u"4,99", currency, title, {});
             w->Unload();
         },
         {},
         {}},
        {"frmScriptError",
         [] {
             auto w = std::make_shared<vlkCellEd::frmScriptError>();
             w->Load();
             w->txtError().Text_(u"Fehler 13 in Zeile 2: Typen unvertr\u00E4glich");
             w->Show(forms::vbModal);
             w->Unload();
         },
         {},
         {}},
        {"frmLoadPictograms",
         [this] {
             auto w = std::make_shared<vlkCellEd::frmLoadPictograms>();
             w->MaxValue(12);
             w->MinValue(0);
             w->SetValue(5);
             w->Show(forms::vbModeless);
             modeless_ = w;
         },
         {},
         [this] {
             if (modeless_) ignoring([&] { modeless_->Unload(); });
             modeless_.reset();
         }},
        // The script editor with the owner the property window is: its
        // syntax check hands back a script control that has loaded the
        // script.
        {"frmVBScript",
         [] {
             struct Owner : vlkCellEd::frmVBScriptEvents {
                 void Validate(Text& script, ObjectRef& host) override {
                     auto checked = std::make_shared<platform::script::ScriptControl>();
                     checked->Language(u"VBScript");
                     ignoring([&] { checked->AddCode(script); });  // its Error holds what it found
                     host = checked;
                 }
             };
             auto w = std::make_shared<vlkCellEd::frmVBScript>();
             const auto owner = std::make_shared<Owner>();  // the window holds its owners weakly
             w->Events.connect(owner);
             w->txtScript().Text_(u"Value = \"4,99\"");
             w->Show(forms::vbModal);
             w->Unload();
         },
         {},
         {}},
        {"frmUserVariable", [] { std::make_shared<vlkCellEd::frmUserVariable>()->CreateDefinition(); }, {}, {}},
        // The shell's windows through the calls its main window and its
        // start make, the window hosting the editor as their owner (the
        // shell's skin is off).
        {"frmCloseApp", [this] { std::make_shared<JUX::frmCloseApp>()->ShowMe(host_.form.get(), nullptr); }, {}, {}},
        {"frmSelectPath",
         [this] {
             auto d = std::make_shared<JUX::frmSelectPath>();
             static_cast<forms::TextBox&>(d->control(u"txtPath")).Text_(fromUtf8(folder().string()));
             d->SelectedPath(fromUtf8(folder().string()));
             d->ShowMe(host_.form.get(), nullptr);
         },
         {},
         {}},
        {"frmChooseServer",
         [] {
             auto c = std::make_shared<JUX::frmChooseServer>(u"https://portal.veltmark.example/wayglass/",
                                                               u"https://test.veltmark.example/wayglass/");
             c->Show(forms::vbModal);
             c->Unload();
         },
         {},
         {}},
        // The login prompt through the general library's LogIn.
        {"frmLogin",
         [] {
             Text user = u"demo", password;
             std::make_shared<vlkGen::kefUserInteraction>()->LogIn(u"Anmeldung", user, password);
         },
         {},
         {}},
        // The main window as the program's start shows it, the portal in
        // it at the demo's address; with a session, where the sign-in
        // page's answer leads.
        {"frmMain",
         [this] {
             const auto main = showMainWindow();
             if (main && !mainSession_.empty())
                 main->wbDisplay().Navigate(
                     fromUtf8(portal().address() + "start.aspx?sid=" + mainSession_ + "&vlkuseragent=jux"));
         },
         barPagesSteps, [] { dropMainWindow(); }},
        // A product's data sheet in a window of its own, as the portal's
        // page command asks the main window for it.
        {"frmChildWindow",
         [this] {
             const auto main = showMainWindow();
             ASSERT_TRUE(main);
             // The window is opened from the toolbar's page.
             ASSERT_TRUE(spinUntil([&] { return main->wbToolbar().Document() && !main->wbToolbar().Busy(); }, 20000));
             const std::string sheet =
                 portal().address() + "produktdaten.aspx?sid=" + signIn() + "&vlkuseragent=jux&ean=2204711000054";
             main->OpenChildWindow(fromUtf8(sheet), u"datenblatt", 640, 480, {});
         },
         {},
         [] { dropMainWindow(); }},
        // The general library's HTML notice as its callers ask for one: a
        // text and a title (modeless); closing hides it for the next notice.
        // (The cipher's about notice would do, but its language texts are
        // not in the tables: it shows without a title to find it by.)
        {"frmHTML",
         [] {
             std::make_shared<vlkGen::kefUserInteraction>()->HTMLBox(
                 u"Die Preise der Aktion gelten ab Montag.\r\nBitte drucken Sie die Schilder neu.", u"Hinweis");
         },
         {},
         {}},
        // The ring the library's control manager moves round a control the
        // editor registered: its zoom box, by its help name.
        {"frmMark",
         [] { inputControls()->Marked(u"celledzoomlist", 0, {}, true); },
         {},
         [] { inputControls()->Marked(u"", 0, {}, false); }},
        // The library's file writer asked to say when it cannot write: the
        // folder is a file.
        {"frmMissingAccessRights",
         [] {
             const fs::path blocked = folder() / "blocked";
             std::ofstream(blocked) << "x";
             Long start = 1, length = -1;
             std::make_shared<vlkGen::kefFiles>()->StringFile(fromUtf8((blocked / "Preise.txt").string()), start,
                                                              length, true, u"4,99");
         },
         {},
         {}},
        // The tray's search pop-up, as touching the tray icon shows it.
        {"frmPopupSearch",
         [this] {
             auto p = std::make_shared<JUX::frmPopupSearch>();
             p->DisplayBox(host_.form.get());
             modeless_ = p;
         },
         {},
         [this] {
             if (modeless_) ignoring([&] { modeless_->Unload(); });
             modeless_.reset();
         }},
    };
}

TEST_F(EveryWindow, EveryFormShowsItsControlsWholeAndClosesEachWay) {
    ::Display* d = xdisplay();
    ASSERT_NO_FATAL_FAILURE(host_.start(signIn(), DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))));
    const vlk::localportal::Product& chocolate = *catalogue_.product("2204711000054");
    ASSERT_NO_FATAL_FAILURE(host_.label(catalogue_, chocolate, "Preisschild-100x70.pld"));
    ASSERT_GT(editor().PageCell().CellCount(), 10) << portalLog();
    awaitShown(host_.form->hWnd(), rectOf(host_.form->hWnd()));
    // The editor with the demo's label, as the program shows it.
    {
        const RECT r = rectOf(host_.form->hWnd());
        EXPECT_TRUE(writePng(r, fs::path(VLK_BUILD_TREE) / "everywindow" / runName() / "editor.png"));
        if (const char* docs = std::getenv("VLK_SCREENS_DIR"); docs && *docs) writePng(r, fs::path(docs) / "editor.png");
    }
    // The product's features beside the page: the rows' marks stay inside
    // their cells.
    if (const std::string spilled = gridRowEnds(editor().grdFeature->grid(), editor().grdFeature->hWnd());
        !spilled.empty()) {
        found_.push_back({"ctlCellEdit", kRowEnds, "grdFeature", spilled});
        writePng(rectOf(editor().grdFeature->hWnd()),
                 fs::path(VLK_BUILD_TREE) / "everywindow" / runName() / "features.png");
    }
    std::set<std::string> crawled;
    const std::vector<Road> all = roads();
    for (const FormClass& f : kForms) {
        if (f.reason) continue;
        const auto road = std::find_if(all.begin(), all.end(), [&](const Road& r) { return f.form == std::string(r.form); });
        if (road == all.end()) {
            ADD_FAILURE() << f.cls << " has neither a road nor a reason";
            continue;
        }
        const auto began = std::chrono::steady_clock::now();
        crawl(*road, f);
        crawled.insert(f.form);
        std::cout << f.form << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count()
                  << " ms" << std::endl;
    }
    judge(crawled);
}

// ---------------------------------------------------------------- the presses

const char* effectName(Effect e) {
    switch (e) {
        case Effect::Closes: return "closes";
        case Effect::Stays: return "stays";
        case Effect::Nothing: return "do nothing:";
        case Effect::Window: return "window";
        case Effect::Box: return "box";
        case Effect::Region: return "region";
        case Effect::Keeps: return "keep";
    }
    return "?";
}

// A visible form of that caption other than the one pressed.
forms::Form* shownTitled(const std::string& title, const forms::Form* besides) {
    for (forms::Form* f : forms::TheScreen()->Forms())
        if (f != besides && f->hWnd() && IsWindowVisible(f->hWnd()) && toUtf8(f->Caption()) == title) return f;
    return nullptr;
}

forms::Control* controlNamed(forms::Form& f, const std::string& name) {
    for (forms::Control* c : f.allControls())
        if (detail::nameOf(*c) == name) return c;
    return nullptr;
}

// Where the table's given click goes: "name" near the control's top left
// (a list's first entry), "name:n" the tab at position n of a tab strip.
POINT givenPoint(forms::Form& f, const std::string& given) {
    const size_t colon = given.find(':');
    forms::Control* c = controlNamed(f, given.substr(0, colon));
    if (!c) return {-1, -1};
    const RECT r = detail::screenRect(*c, f);
    if (colon == std::string::npos) return {r.left + 12, r.top + 8};
    auto* tabs = dynamic_cast<forms::kefTAB*>(c);
    int position = -1;
    const std::string digits = given.substr(colon + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), position);
    if (!tabs || position < 0 || position >= tabs->Count()) return {-1, -1};
    const RECT t = tabs->tabRect(position);
    return {r.left + (t.left + t.right) / 2, r.top + (t.top + t.bottom) / 2};
}

// Where a press goes on the row of the tree that shows the text: on the
// row's text, past its expander; none when no row in view shows it.
POINT treeRowPoint(forms::Form& f, const std::string& tree, const std::string& text) {
    auto* view = dynamic_cast<forms::TreeView*>(controlNamed(f, tree));
    if (!view || !view->hWnd()) return {-1, -1};
    RECT client{};
    GetClientRect(view->hWnd(), &client);
    const auto rows = view->visibleNodes();
    // The row the view draws at its top, scrolled or not; the rows below it
    // follow one row's height apart.
    const auto top = std::find(rows.begin(), rows.end(), view->nodeAt(0, 2));
    for (auto row = top; row != rows.end(); ++row) {
        if (toUtf8((*row)->Text_()) != text) continue;
        const int y = 2 + view->rowHeight() / 2 + int(row - top) * view->rowHeight();
        if (y >= client.bottom) break;
        int depth = 0;
        for (auto up = (*row)->Parent(); up; up = up->Parent()) ++depth;
        POINT at{2 + (depth + 1) * int(view->Indentation()) + 12, y};
        ClientToScreen(view->hWnd(), &at);
        return at;
    }
    return {-1, -1};
}

// A press by the pointer that returns at once: the button's handler runs in
// the loop that waits, so a window it opens modally does not block a step.
void pressAt(POINT p) {
    moveTo(p.x, p.y);
    xButton(1, true);
    xButton(1, false);
}

// Each visible, enabled command button of every crawled form is pressed once,
// the form opened through its road for each, and the press table's effect
// is looked for; a button the table lacks fails.
TEST_F(EveryWindow, EveryButtonDoesWhatItSays) {
    for (const Press& p : kPresses)
        EXPECT_TRUE(std::any_of(
            std::begin(kForms), std::end(kForms),
            [&](const FormClass& f) { return p.form == std::string(f.form) || p.form == std::string(f.cls); }))
            << "the press table's " << p.form << " is no form the crawler lists";
    ::Display* d = xdisplay();
    ASSERT_NO_FATAL_FAILURE(
        host_.start(signIn(), DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))));
    const vlk::localportal::Product& chocolate = *catalogue_.product("2204711000054");
    ASSERT_NO_FATAL_FAILURE(host_.label(catalogue_, chocolate, "Preisschild-100x70.pld"));
    ASSERT_GT(editor().PageCell().CellCount(), 10) << portalLog();
    awaitShown(host_.form->hWnd(), rectOf(host_.form->hWnd()));
    const std::vector<Road> all = roads();
    for (const FormClass& fc : kForms) {
        if (fc.reason) continue;
        const std::string name = fc.form;
        const auto road = std::find_if(all.begin(), all.end(), [&](const Road& r) { return name == r.form; });
        ASSERT_NE(road, all.end()) << name;
        std::vector<const Press*> rows;
        for (const Press& p : kPresses)
            if (name == p.form) rows.push_back(&p);
        // One opening for each row, and one to look at a form without rows.
        for (size_t pass = 0; pass == 0 || pass < rows.size(); ++pass) {
            const Press* row = pass < rows.size() ? rows[pass] : nullptr;
            SCOPED_TRACE(name + (row ? std::string(" ") + row->control : std::string()));
            boxes_->form = name;
            boxes_->expected = fc.asks ? Text(fc.asks) : Text();
            found_.clear();
            bool opened = false, offering = false, pressed = false, shown = false, closed = false;
            std::chrono::steady_clock::time_point given;  // when the button may be looked at
            std::string outcome;  // what came of the press, for the failure
            std::shared_ptr<forms::Form> kept;
            std::chrono::steady_clock::time_point since;
            Grab before;
            RECT region{};
            Steps s;
            appendOpening(s, *road, name, opened, kPlacing, [] {});
            s.steps.push_back([&] {
                forms::Form* f = shownForm(name);
                if (!f) return true;
                kept = std::static_pointer_cast<forms::Form>(f->shared_from_this());
                if (pass == 0)
                    for (forms::Control* c : f->allControls()) {
                        if (c->kind() != forms::Kind::CommandButton || !c->showing() || !c->Enabled()) continue;
                        const std::string control = detail::nameOf(*c);
                        const bool listed = std::any_of(rows.begin(), rows.end(),
                                                        [&](const Press* p) { return control == p->control; });
                        EXPECT_TRUE(listed) << name << " offers the button " << control << " \"" << toUtf8(c->Caption())
                                            << "\" that the press table lacks";
                    }
                if (!row) return true;
                forms::Control* c = controlNamed(*f, row->control);
                if (!c) {
                    ADD_FAILURE() << name << " has no control " << row->control;
                    return true;
                }
                EXPECT_EQ(toUtf8(c->Caption()), row->caption) << row->control;
                given = std::chrono::steady_clock::now();
                if (row->given) {
                    std::string control = row->given, typed;
                    const size_t equals = control.find('=');
                    if (equals != std::string::npos) {
                        typed = control.substr(equals + 1);
                        control.resize(equals);
                    }
                    const bool down = control.ends_with("+down");
                    if (down) control.resize(control.size() - 5);
                    if (const size_t arrow = control.find('>'); arrow != std::string::npos) {
                        // What the row starts runs in the loop that waits, so
                        // that a button it shows only meanwhile is offered to
                        // the next step.
                        const POINT at = treeRowPoint(*f, control.substr(0, arrow), control.substr(arrow + 1));
                        if (at.x < 0) {
                            ADD_FAILURE() << name << " shows no row for " << row->given;
                            return true;
                        }
                        pressAt(at);
                        offering = true;
                        return true;
                    }
                    const POINT at = givenPoint(*f, control);
                    if (at.x < 0) {
                        ADD_FAILURE() << name << " has no control for " << row->given;
                        return true;
                    }
                    click(at);
                    if (!typed.empty()) {
                        // In place of what the box held.
                        xTap(XK_End);
                        xKey(XK_Shift_L, true);
                        xTap(XK_Home);
                        xKey(XK_Shift_L, false);
                        xType(typed);
                    }
                    if (down) xTap(XK_Down);
                    given += std::chrono::milliseconds(300);
                }
                offering = true;
                return true;
            });
            // The button offered, given a moment after the given click (and a
            // state's button a few seconds to come), and pressed.
            s.steps.push_back([&] {
                if (!offering) return true;
                forms::Form* f = shownForm(name);
                forms::Control* c = f ? controlNamed(*f, row->control) : nullptr;
                if (!c) return true;
                const auto now = std::chrono::steady_clock::now();
                if (now < given) return false;
                if (!c->showing() || !c->Enabled()) {
                    if (row->state && now - given < std::chrono::seconds(5)) return false;
                    // A state is made to offer the button.
                    EXPECT_EQ(row->state, nullptr)
                        << name << " " << row->control << " is not offered in the state " << row->state;
                    std::cout << name << " " << row->control << ": not offered (" << effectName(row->effect) << " "
                              << row->detail << ")" << std::endl;
                    return true;
                }
                const POINT at = middle(detail::screenRect(*c, *f));
                if (row->effect == Effect::Region) {
                    forms::Control* target = controlNamed(*f, row->detail);
                    if (!target) {
                        ADD_FAILURE() << name << " has no control " << row->detail;
                        return true;
                    }
                    // Looked at with the focus already on the button, as
                    // the press puts it there: the focus mark leaving the
                    // region is no effect of the press.
                    c->SetFocus();
                    spinUntil([] { return false; }, 300);
                    RedrawWindow(f->hWnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                    region = detail::screenRect(*target, *f);
                    before = grab(region);
                }
                pressAt(at);
                pressed = true;
                since = std::chrono::steady_clock::now();
                return true;
            });
            // The effect, in time; a window it opened is closed again.
            s.steps.push_back([&] {
                if (!pressed) return true;
                const auto waited = std::chrono::steady_clock::now() - since;
                const bool late = waited > kLate;
                forms::Form* f = shownForm(name);
                closed = !f;
                const auto boxSaying = [&](const std::string& words) {
                    return std::any_of(found_.begin(), found_.end(), [&](const Fault& b) {
                        return b.check == kBox && (b.control + " " + b.detail).find(words) != std::string::npos;
                    });
                };
                switch (row->effect) {
                    case Effect::Closes:
                        shown = !f;
                        outcome = f ? "still shown" : "closed";
                        return shown || late;
                    case Effect::Stays:
                    case Effect::Nothing:
                        // Given a moment for anything to come.
                        if (waited < std::chrono::milliseconds(800)) return false;
                        shown = f && found_.empty();
                        outcome = !f               ? "the form went"
                                  : found_.empty() ? "stayed"
                                                   : "a box came: " + found_.front().detail;
                        return true;
                    case Effect::Window:
                        if (forms::Form* w = shownTitled(row->detail, f); w && xNamed(row->detail)) {
                            shown = true;
                            if (forms::Control* cancel = w->cancelButton(); cancel && cancel->showing())
                                pressAt(middle(rectOf(cancel->hWnd())));
                            else w->Hide();
                            return true;
                        }
                        outcome = "no window \"" + std::string(row->detail) + "\"";
                        return late;
                    case Effect::Box:
                        shown = boxSaying(row->detail);
                        outcome =
                            found_.empty() ? "no box" : "the box " + found_.back().control + " " + found_.back().detail;
                        return shown || late;
                    case Effect::Keeps:
                        if (!f) {
                            outcome = "the form went";
                            return true;
                        }
                        outcome = keptOf(*f);
                        shown = outcome == row->detail && found_.empty();
                        return shown || late;
                    case Effect::Region: {
                        const Grab now = grab(region);
                        shown = !now.px.empty() && now.px != before.px;
                        outcome = "the pixels of " + std::string(row->detail) + " stayed as they were";
                        return shown || late;
                    }
                }
                return true;
            });
            // A window the press opened has gone.
            s.steps.push_back([&] {
                if (!pressed || row->effect != Effect::Window || !shown) return true;
                return !shownTitled(row->detail, shownForm(name)) ||
                       std::chrono::steady_clock::now() - since > std::chrono::seconds(10);
            });
            // The form, where it stayed, goes as the program's code ends it.
            s.steps.push_back([&] {
                closeLeftovers(name);
                return true;
            });
            s.giveUp = [&] { closeLeftovers(name); };
            if (row && row->state) prepare(row->state, true);
            withSteps(std::move(s), [&] {
                road->open();
                spinUntil([&] { return stepsDone() || (playing && playing->gaveUp); }, 30000);
            });
            closeLeftovers(name);
            if (row && row->state) prepare(row->state, false);
            if (road->after) road->after();
            spinUntil([] { return false; }, 100);
            if (!opened) {
                ADD_FAILURE() << name << " did not show through its road";
                break;
            }
            if (!pressed) continue;
            if (shown && row->effect == Effect::Closes && *row->detail && kept) {
                const std::string result = resultOf(*kept);
                shown = result == row->detail;
                outcome = "closed with " + result;
            }
            // What else came, for the message.
            outcome += closed ? "; the form went" : "; the form stayed";
            for (const Fault& b : found_)
                if (b.check == kBox) outcome += "; a box came: " + b.control + " " + b.detail;
            if (row->fault)
                EXPECT_FALSE(shown) << name << " " << row->control << " now " << effectName(row->effect) << " "
                                    << row->detail << ": drop the row's fault (" << row->fault << ")";
            else
                EXPECT_TRUE(shown) << name << " " << row->control << " \"" << row->caption << "\" should "
                                   << effectName(row->effect) << " " << row->detail << ", but " << outcome;
        }
    }
}

}  // namespace
}  // namespace everywindow
