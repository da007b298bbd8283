// The platform's own dialogs as a German user meets them (the user's locale
// German, the program's language German). Closed as a user closes them,
// by Escape and by the title bar's close (the window manager's
// WM_DELETE_WINDOW; under openbox a click on its frame's close button),
// each answers as Cancel does (a lone OK as OK), a box that only its
// buttons close stays open, and the toolkit finds nothing to complain
// about: every warning and critical GLib writes fails the test. Their
// words are the program's language, the toolkit's own the user's. The
// owner's caption looks inactive while a modal box shows and active again
// once it has gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/conversion/Locale.h"
#include "platform/forms/Forms.h"
#include "platform/print/Print.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/dialogs/FileDialogs.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "tests/support/GermanCLocale.h"
#include "tests/support/TempFolder.h"

// Last: Xlib's macros (None, Status, True...) must not reach our headers.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "ScreenDriving.h"
#include "ScreenFixture.h"
#include "ScreenWidgets.h"

namespace {

using namespace platform::win;
using namespace screentest;
using platform::Text;
using screentest::XGeometry;  // not Xlib's function of that name

// ---------------------------------------------------------------- what GLib writes

std::mutex complaintsLock;
std::vector<std::string> complaints;

GLogWriterOutput noteComplaint(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            if (fields[i].length >= 0 || !fields[i].value) continue;
            const std::string key = fields[i].key;
            if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
            if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
        }
        std::lock_guard<std::mutex> hold(complaintsLock);
        complaints.push_back(domain + ": " + message);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

std::vector<std::string> takeComplaints() {
    std::lock_guard<std::mutex> hold(complaintsLock);
    return std::exchange(complaints, {});
}

// ---------------------------------------------------------------- the dialog on the screen

// The toolkit's dialog that shows now (the innermost one).
GtkWidget* shownDialog() {
    GList* all = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
}

::Window xidOf(GtkWidget* dialog) { return gdk_x11_window_get_xid(gtk_widget_get_window(dialog)); }

// What a window manager sends for its close button (and what openbox sends
// for the click in its frame).
void sendDelete(::Window w) {
    ::Display* d = xdisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

// The rightmost of the small square windows in the title bar of the frame
// that holds the window: openbox's close button (its layout ends in C).
bool closeButtonOf(::Window client, int* x, int* y) {
    ::Display* d = xdisplay();
    const ::Window frame = xTopOf(client);
    if (!frame || frame == client) return false;
    const XGeometry framed = xGeometry(frame), inner = xGeometry(client);
    const int titleBottom = inner.y;
    bool found = false;
    std::function<void(::Window)> visit = [&](::Window w) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == client) continue;
            const XGeometry g = xGeometry(children[i]);
            if (g.viewable && g.width == g.height && g.width >= 8 && g.width <= 40 && g.y >= framed.y &&
                g.y + g.height <= titleBottom && (!found || g.x + g.width / 2 > *x)) {
                *x = g.x + g.width / 2;
                *y = g.y + g.height / 2;
                found = true;
            }
            visit(children[i]);
        }
        if (children) XFree(children);
    };
    visit(frame);
    return found;
}

enum class Way { Escape, TitleBarClose };

const char* nameOf(Way way) { return way == Way::Escape ? "Escape" : "the title bar's close"; }

// ---------------------------------------------------------------- the cases

struct Case {
    const char* name;
    // Opens the dialog and answers what it gave back, as the caller sees it.
    std::function<int(HWND owner)> open;
    int closed;           // the answer after Escape or the close
    bool stays = false;   // the box ignores both; then answered with `closed`
};

constexpr int Refused = 0;

int fileDialog(HWND owner, bool open, const std::string& folder) {
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = Text(u"Labels (*.pld)\0*.pld\0", 22);
    ofn.nMaxFile = 1024;
    ofn.lpstrInitialDir = platform::fromUtf8(folder);
    ofn.lpstrFile = open ? Text() : Text(u"new.pld");
    ofn.Flags = open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;
    const bool chose = open ? GetOpenFileName(ofn) : GetSaveFileName(ofn);
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a closed dialog is no failure";
    return chose ? IDOK : Refused;
}

int printDialog(HWND owner, DWORD flags) {
    PRINTDLG pd;
    pd.hwndOwner = owner;
    pd.Flags = flags;
    const bool chose = PrintDlg(pd);
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a closed dialog is no failure";
    return chose ? IDOK : Refused;
}

std::vector<Case> cases(const std::string& folder) {
    auto box = [](UINT style) {
        return [style](HWND owner) { return MessageBox(owner, u"Shall it be?", u"Question", style); };
    };
    return {
        {"a box with OK alone", box(MB_OK | MB_ICONINFORMATION), IDOK},
        {"a box with OK and Cancel", box(MB_OKCANCEL), IDCANCEL},
        {"a box with Yes, No and Cancel", box(MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL},
        {"a box with Yes and No", box(MB_YESNO | MB_ICONQUESTION), IDNO, true},
        {"the open chooser", [folder](HWND owner) { return fileDialog(owner, true, folder); }, Refused},
        {"the save chooser", [folder](HWND owner) { return fileDialog(owner, false, folder); }, Refused},
        {"the print dialog", [](HWND owner) { return printDialog(owner, PD_NOSELECTION); }, Refused},
        {"the print setup", [](HWND owner) { return printDialog(owner, PD_PRINTSETUP); }, Refused},
        {"the input box", [](HWND) { return InputBox(u"Name?", u"Input", u"label").empty() ? Refused : IDOK; }, Refused},
        {"the font dialog",
         [](HWND owner) {
             CHOOSEFONT cf;
             cf.hwndOwner = owner;
             return ChooseFont(cf) ? IDOK : Refused;
         },
         Refused},
        {"the colour dialog",
         [](HWND owner) {
             CHOOSECOLOR cc;
             cc.hwndOwner = owner;
             return ChooseColor(cc) ? IDOK : Refused;
         },
         Refused},
    };
}

// The user's locale German before the toolkit starts (it takes the locale
// from the environment); built with localedef, as no German locale need be
// installed.
GermanCLocale& germanUser() {
    static GermanCLocale german;
    static const bool named = [] {
        ::setenv("LANG", "de_DE.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::unsetenv("LANGUAGE");
        return true;
    }();
    (void)named;
    return german;
}

class OwnDialogsTest : public ScreenTest {
protected:
    static void SetUpTestSuite() {
        // Before the toolkit writes its first line.
        g_log_set_writer_func(&noteComplaint, nullptr, nullptr);
        germanUser();
        ScreenTest::SetUpTestSuite();
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (xdisplay() && WindowManager::wanted() && !windowManager().pid)
            windowManager().start(std::filesystem::path(config ? config : "/tmp") / "vlk-openbox");
    }
    static void TearDownTestSuite() { windowManager().stop(); }

    void SetUp() override {
        // Only the PDF printer: no scheduler of the machine's.
        ::setenv("CUPS_SERVER", "/nonexistent/vlk-no-scheduler.sock", 1);
        ScreenTest::SetUp();
        if (screenMissing()) return;
        if (WindowManager::wanted() && !windowManager().failure.empty()) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << windowManager().failure;
            GTEST_SKIP() << windowManager().failure;
        }
        if (!germanUser().active()) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << germanUser().problem();
            GTEST_SKIP() << germanUser().problem();
        }
        WNDCLASS wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = u"OwnDialogsOwner";
        RegisterClass(wc);
        owner = CreateWindowEx(0, u"OwnDialogsOwner", u"owner", WS_POPUP, 40, 40, 300, 200, 0, 0);
        ShowWindow(owner, SW_SHOW);
        ASSERT_TRUE(spinUntil([] { return xGeometry(xNamed("owner")).viewable; }));
        folder = makeTempFolder("vlk-owndialogs").string();
        takeComplaints();
    }
    void TearDown() override {
        if (!folder.empty()) removeTempFolder(folder);
        ScreenTest::TearDown();
    }

    // Closes the dialog the way asked, once it shows and has the keys.
    bool close(Way way) {
        GtkWidget* dialog = shownDialog();
        if (!dialog) return false;
        const ::Window w = xidOf(dialog);
        if (way == Way::Escape) {
            if (!xFocusIn(xTopOf(w)) || !gtk_window_is_active(GTK_WINDOW(dialog))) return false;
            xTap(XK_Escape);
            return true;
        }
        if (!WindowManager::wanted()) {
            sendDelete(w);
            return true;
        }
        // A box without a close button has none in its frame either: the
        // window manager's close (Alt+F4) sends the same request.
        int x = 0, y = 0;
        if (!gtk_window_get_deletable(GTK_WINDOW(dialog))) {
            sendDelete(w);
            return true;
        }
        if (!closeButtonOf(w, &x, &y)) return false;
        xMoveTo(x, y);
        xButton(1, true);
        xButton(1, false);
        return true;
    }

    HWND owner = 0;
    std::string folder;
};

TEST_F(OwnDialogsTest, EscapeAndTheTitleBarsCloseAnswerCancelAndTheToolkitHasNothingToSay) {
    for (const Case& c : cases(folder)) {
        for (Way way : {Way::Escape, Way::TitleBarClose}) {
            SCOPED_TRACE(std::string(c.name) + ", closed by " + nameOf(way));
            bool stayed = false;
            int answer = -1;
            Steps steps;
            steps.steps.push_back([&] { return close(way); });
            if (c.stays) {
                // Given time to go, it is still there; its own button ends it.
                steps.steps.push_back([&] {
                    spinUntil([] { return false; }, 300);
                    GtkWidget* dialog = shownDialog();
                    stayed = dialog != nullptr;
                    if (dialog) gtk_dialog_response(GTK_DIALOG(dialog), c.closed);
                    return true;
                });
            }
            steps.giveUp = [] {
                if (GtkWidget* dialog = shownDialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            };
            withSteps(std::move(steps), [&] { answer = c.open(owner); });
            EXPECT_EQ(answer, c.closed);
            if (c.stays) {
                EXPECT_TRUE(stayed) << "only its buttons close it";
            }
            // Whatever the toolkit does after the dialog went, it has done.
            spinUntil([] { return false; }, 100);
            EXPECT_EQ(shownDialog(), nullptr) << "the dialog is still on the screen";
            for (const std::string& line : takeComplaints()) ADD_FAILURE() << "the toolkit says: " << line;
            EXPECT_TRUE(IsWindowEnabled(owner));
        }
    }
}

GtkWidget* chooserWidgetIn(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* l = children; l && !found; l = l->next) found = chooserWidgetIn(GTK_WIDGET(l->data));
    g_list_free(children);
    return found;
}

// A name typed and Escape pressed at once: the chooser's answer to the
// typing comes a moment later, and must find a chooser still whole. The
// test holds the chooser as its own folder reading may (under load, still
// running when the dialog goes), so that the answer is not simply dropped
// with it.
TEST_F(OwnDialogsTest, TheSaveChooserLeftRightAfterAKeystrokeHasNothingLeftToDo) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int answer = -1;
        GtkWidget* held = nullptr;
        Steps steps;
        steps.steps.push_back([&] {
            GtkWidget* dialog = shownDialog();
            if (!dialog || !xFocusIn(xTopOf(xidOf(dialog))) || !gtk_window_is_active(GTK_WINDOW(dialog))) return false;
            held = chooserWidgetIn(dialog);
            if (held) g_object_ref(held);
            xTap(XK_x);
            xTap(XK_Escape);
            return true;
        });
        steps.giveUp = [] {
            if (GtkWidget* dialog = shownDialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        };
        withSteps(std::move(steps), [&] { answer = fileDialog(owner, false, folder); });
        EXPECT_EQ(answer, Refused);
        spinUntil([] { return false; }, 600);
        EXPECT_EQ(shownDialog(), nullptr);
        if (held) g_object_unref(held);
        for (const std::string& line : takeComplaints()) ADD_FAILURE() << "the toolkit says: " << line;
    }
}

// ---------------------------------------------------------------- their words

struct Words {
    const char* name;
    bool english;  // the program's language switched to English
    std::function<int(HWND owner)> open;
    std::string title;
    std::vector<std::string> buttons = {};  // mnemonic marks aside
    std::vector<std::string> labels = {};   // frames' and other labels
    std::vector<std::string> choices = {};  // radio buttons
};

std::vector<Words> words(const std::string& folder) {
    const auto ask = [](const char16_t* text, const char16_t* title, UINT style) {
        return [=](HWND owner) { return MessageBox(owner, text, title, style); };
    };
    const auto open = [folder](HWND owner) { return fileDialog(owner, true, folder); };
    const auto save = [folder](HWND owner) { return fileDialog(owner, false, folder); };
    const auto print = [](HWND owner) { return printDialog(owner, PD_NOSELECTION); };
    const auto setup = [](HWND owner) { return printDialog(owner, PD_PRINTSETUP); };
    return {
        {"a question", false, ask(u"Das Schild drucken? Bestätigen Sie mit 'Ja'.", u"Frage", MB_YESNOCANCEL), "Frage",
         {"Ja", "Nein", "Abbrechen"}},
        // The program's name: the executable's.
        {"a box without a title", false, ask(u"Gespeichert.", u"", MB_OK),
         std::filesystem::read_symlink("/proc/self/exe").filename().string(), {"OK"}},
        {"the print dialog", false, print, "Drucken", {"Drucken", "Abbrechen"},
         {"Drucker", "Papier", "Druckbereich", "Exemplare", "_Größe:", "_Anzahl Exemplare:"},
         {"Hochformat", "Querformat", "Alle", "Seiten"}},
        {"the print setup", false, setup, "Druckeinrichtung", {"OK", "Abbrechen"}, {"Drucker", "Papier"},
         {"Querformat"}},
        // The chooser's own parts (its places) in the user's language.
        {"the open chooser", false, open, "Öffnen", {"Öffnen", "Abbrechen"}, {"Andere Orte"}},
        {"the save chooser", false, save, "Speichern unter", {"Speichern", "Abbrechen"}, {"Andere Orte"}},
        {"the input box", false, [](HWND) { return InputBox(u"Name?", u"Eingabe", u"").empty() ? Refused : IDOK; },
         "Eingabe", {"OK", "Abbrechen"}},
        {"the font dialog", false, [](HWND owner) { CHOOSEFONT cf; cf.hwndOwner = owner; return ChooseFont(cf) ? IDOK : Refused; },
         "Schriftart"},
        {"the colour dialog", false,
         [](HWND owner) { CHOOSECOLOR cc; cc.hwndOwner = owner; return ChooseColor(cc) ? IDOK : Refused; }, "Farbe"},
        {"a question in English", true, ask(u"Print the label?", u"Question", MB_YESNOCANCEL), "Question",
         {"Yes", "No", "Cancel"}},
        {"the print setup in English", true, setup, "Print Setup", {"OK", "Cancel"}, {"Printer", "Paper"},
         {"Landscape"}},
    };
}

TEST_F(OwnDialogsTest, TheirWordsAreTheProgramsLanguageAndTheToolkitsTheUsers) {
    for (const Words& c : words(folder)) {
        SCOPED_TRACE(c.name);
        std::optional<platform::ScopedLocale> english;
        if (c.english) english.emplace(platform::Locale::english());
        std::string title;
        std::vector<std::string> missing;
        Steps steps;
        steps.steps.push_back([&] {
            GtkWidget* dialog = shownDialog();
            if (!dialog) return false;
            const char* t = gtk_window_get_title(GTK_WINDOW(dialog));
            title = t ? t : "";
            const std::pair<const std::vector<std::string>*, GType> kinds[] = {
                {&c.buttons, GTK_TYPE_BUTTON}, {&c.labels, GTK_TYPE_LABEL}, {&c.choices, GTK_TYPE_RADIO_BUTTON}};
            for (const auto& [texts, type] : kinds)
                for (const std::string& text : *texts) {
                    // A label's text as it stands, mnemonic mark and all.
                    const bool marked = text.find('_') != std::string::npos;
                    GtkWidget* found = nullptr;
                    if (marked)
                        eachWidget(dialog, [&](GtkWidget* w) {
                            if (!found && GTK_IS_LABEL(w) && gtk_widget_get_mapped(w) &&
                                text == gtk_label_get_label(GTK_LABEL(w)))
                                found = w;
                        });
                    else
                        found = widgetOfType(dialog, type, text);
                    if (!found) missing.push_back(text);
                }
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return true;
        });
        steps.giveUp = [] {
            if (GtkWidget* dialog = shownDialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        };
        withSteps(std::move(steps), [&] { c.open(owner); });
        EXPECT_EQ(title, c.title);
        for (const std::string& text : missing) ADD_FAILURE() << "it does not show \"" << text << "\"";
        for (const std::string& line : takeComplaints()) ADD_FAILURE() << "the toolkit says: " << line;
    }
}

// ---------------------------------------------------------------- the owner's caption

// The classic caption's colours (the system colours of the active and the
// inactive caption).
constexpr uint32_t ActiveCaption = 0x000080, InactiveCaption = 0x808080;

struct PlainForm : platform::forms::Form {
    PlainForm(const char16_t* name, int x, int y) : Form(name) {
        ScaleMode(platform::forms::vbPixels);
        Move(platform::Single(x * 15), platform::Single(y * 15), 300 * 15, 200 * 15);
        Caption(name);
    }
};

PlainForm* modalShown = nullptr;

// The caption's colour a little right of the icon, where the title's
// letters do not reach (the title is short).
uint32_t captionColour(HWND h) {
    const RECT r = rectOf(h);
    return grab({r.right - 120, r.top + 6, r.right - 119, r.top + 7}).px.at(0);
}

// The main window's caption is drawn inactive while a modal box (the
// toolkit's message box, a modal form of the core) has the keys, and
// active again once it has gone, bare and under a window manager.
TEST_F(OwnDialogsTest, TheOwnersCaptionIsActiveAgainOnceItsModalBoxHasGone) {
    struct Box {
        const char* name;
        // Shows the modal box over the owner until the test ends it.
        std::function<void(platform::forms::Form& owner)> show;
    };
    const Box boxes[] = {
        {"a message box", [](platform::forms::Form& owner) { MessageBox(owner.hWnd(), u"Weiter?", u"Frage", MB_OKCANCEL); }},
        {"a modal form", [](platform::forms::Form& owner) {
             PlainForm modal(u"frmModal", 200, 200);
             modalShown = &modal;
             modal.Show(platform::forms::vbModal, &owner);
             modalShown = nullptr;
             modal.Unload();
         }},
    };
    // The program's only window.
    DestroyWindow(owner);
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        PlainForm main(u"frmMain", 60, 60);
        main.Show();
        const HWND h = main.hWnd();
        ASSERT_TRUE(spinUntil([&] { return GetActiveWindow() == h && captionColour(h) == ActiveCaption; }))
            << "before the box: " << std::hex << captionColour(h);
        uint32_t during = 0;
        const auto end = [] {
            if (GtkWidget* dialog = shownDialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            else if (modalShown) modalShown->Hide();
        };
        Steps steps;
        // The box shows, and the caption turns inactive meanwhile.
        steps.steps.push_back([&] { return shownDialog() || (modalShown && GetActiveWindow() == modalShown->hWnd()); });
        steps.steps.push_back([&] {
            during = captionColour(h);
            if (during != InactiveCaption) return false;
            end();
            return true;
        });
        steps.giveUp = end;
        withSteps(std::move(steps), [&] { b.show(main); });
        EXPECT_EQ(during, InactiveCaption) << "with the box: " << std::hex << during;
        EXPECT_TRUE(spinUntil([&] { return GetActiveWindow() == h && captionColour(h) == ActiveCaption; }))
            << "after the box: the active window " << GetActiveWindow() << " (the main window " << h << "), the caption "
            << std::hex << captionColour(h);
        main.Unload();
    }
}

}  // namespace
