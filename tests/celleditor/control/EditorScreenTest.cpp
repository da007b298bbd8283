// The label editor on a real screen, as a user sees it: hosted in a
// top-level window on the display tests' private Xvfb (with openbox when
// VLK_SCREEN_WM=openbox), driven with XTest and read back pixel by pixel:
// the layout button under the mouse, the bars' pictures, a line after
// opening, the gap under the bars, the popup menu's headers and check, the
// property window above the editor, no stale pixels after zooming out, no
// caret where no typing is taken, and the gallery centred over the editor.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/forms/Bars.h"
#include "platform/forms/Forms.h"
#include "platform/forms/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/settings/TestHooks.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "src/celleditor/control/ToolbarPictures.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/EditorWindows.h"
#include "src/celleditor/model/TestHooks.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/EditorServer.h"
#include "tests/celleditor/support/HostedEditor.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/RpcModule.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UserFolders.h"
#include "vlkGen/kefCoolBar.h"
#include "vlkGen/kefMenu.h"

// Last: Xlib's macros (None, Status, True...) must not reach our headers.
#include "tests/platform/display/ScreenFixture.h"

namespace {

using namespace screentest;
using platform::Long;
using platform::Text;
using platform::Variant;
using vlkCellEd::ctlCellEdit;
using Bar = std::shared_ptr<vlkGen::kefCoolBar>;

// ---------------------------------------------------------------- the screen

// A rectangle of the screen, 0xRRGGBB.
struct Grab {
    RECT r{};
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t((y - r.top) * (r.right - r.left) + (x - r.left))]; }
};

Grab grab(const RECT& r) {
    Grab g;
    g.r = r;
    ::Display* d = xdisplay();
    XSync(d, False);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return g;
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.left, r.top, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return g;
    g.px.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            g.px[size_t(y * w + x)] =
                image->bits_per_pixel == 32
                    ? reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line)[x] & 0xFFFFFF
                    : uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    XDestroyImage(image);
    return g;
}

RECT rectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// Whether the screen shows in r (screen coordinates) what the core drew into
// the top-level window's surface.
bool screenShowsCore(HWND top, const RECT& r) {
    cairo_surface_t* s = DisplaySurface(top);
    if (!s) return false;
    const RECT at = rectOf(top);
    const Grab g = grab(r);
    if (g.px.empty()) return false;
    const int stride = cairo_image_surface_get_stride(s), sw = cairo_image_surface_get_width(s),
              sh = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const int sx = x - at.left, sy = y - at.top;
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return false;
            if ((reinterpret_cast<const uint32_t*>(data + sy * stride)[sx] & 0xFFFFFF) != g.at(x, y)) return false;
        }
    return true;
}

// Waits until the window has painted what it had to and the screen shows
// the core's pixels there.
void awaitShown(HWND top, const RECT& r) {
    EXPECT_TRUE(spinUntil(
        [&] {
            RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            return screenShowsCore(top, r);
        },
        8000))
        << "the screen does not show the window in " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
}

// ---------------------------------------------------------------- input

void moveTo(int x, int y) {
    xMoveTo(x, y);
    EXPECT_TRUE(spinUntil([&] {
        POINT c{};
        GetCursorPos(&c);
        return c.x == x && c.y == y;
    }))
        << "the pointer did not reach " << x << "," << y;
}

void button(unsigned b, bool down) {
    const int vk = b == 1 ? VK_LBUTTON : b == 3 ? VK_RBUTTON : VK_MBUTTON;
    xButton(b, down);
    EXPECT_TRUE(spinUntil([&] { return ((GetAsyncKeyState(vk) & 0x8000) != 0) == down; }));
}

void click(POINT p, unsigned b = 1) {
    moveTo(p.x, p.y);
    button(b, true);
    button(b, false);
}

POINT middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------- X windows

// The X window (at any depth: a window manager reparents) named so.
::Window xNamed(const std::string& title, ::Window from = 0) {
    ::Display* d = xdisplay();
    if (!from) from = DefaultRootWindow(d);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, from, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = xNamed(title, children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The root's child that holds the window (its frame under a window manager).
::Window xTopOf(::Window w) {
    ::Display* d = xdisplay();
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root || !parent) return w;
        w = parent;
    }
}

// Place in the root's stacking order, bottom first; -1 when not a child.
int xStackPlace(::Window top) {
    ::Display* d = xdisplay();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int place = -1;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == top) place = int(i);
    if (children) XFree(children);
    return place;
}

// ---------------------------------------------------------------- a window manager

// openbox on the private screen for the whole program, when asked.
struct WindowManager {
    pid_t pid = 0;
    std::string failure;

    static bool wanted() {
        const char* wm = std::getenv("VLK_SCREEN_WM");
        return wm && std::string(wm) == "openbox";
    }
    void start(const std::filesystem::path& home) {
        std::filesystem::create_directories(home);
        // No border around undecorated windows: they keep the places the
        // program gives them.
        const auto rc = home / "rc.xml";
        FILE* f = std::fopen(rc.c_str(), "w");
        if (f) {
            std::fputs("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                       "<theme><keepBorder>no</keepBorder></theme></openbox_config>\n",
                       f);
            std::fclose(f);
        }
        std::vector<std::string> args = {"openbox", "--sm-disable", "--config-file", rc.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "openbox", nullptr, nullptr, argv.data(), environ) != 0) {
            pid = 0;
            failure = "openbox is not installed";
            return;
        }
        // It runs once it owns the screen's manager selection.
        ::Display* d = xdisplay();
        const Atom selection = XInternAtom(d, "WM_S0", False);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (XGetSelectionOwner(d, selection) == 0L && std::chrono::steady_clock::now() < until) ::usleep(20000);
        if (XGetSelectionOwner(d, selection) == 0L) failure = "openbox did not start";
    }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) ::usleep(50000);
        if (::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
};

WindowManager& windowManager() {
    static WindowManager wm;
    return wm;
}

// ---------------------------------------------------------------- steps inside a modal loop

// Steps the test plays while a menu or a modal window runs its own loop:
// each is tried on a 20 ms tick until it answers true; at the deadline the
// loop is ended, so a missed step fails the test instead of hanging it.
struct Steps {
    std::vector<std::function<bool()>> steps;
    std::function<void()> giveUp;
    size_t next = 0;
    bool gaveUp = false;
};
Steps* playing = nullptr;

void onStepTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!playing || playing->next >= playing->steps.size()) return;
    if (playing->steps[playing->next]()) ++playing->next;
}

void onStepsDeadline(HWND, UINT, UINT_PTR, DWORD) {
    if (!playing || playing->next >= playing->steps.size()) return;
    playing->gaveUp = true;
    if (playing->giveUp) playing->giveUp();
}

void withSteps(Steps s, const std::function<void()>& call) {
    playing = &s;
    const UINT_PTR tick = SetTimer(0, 0, 20, &onStepTick);
    const UINT_PTR deadline = SetTimer(0, 0, 20000, &onStepsDeadline);
    call();
    KillTimer(0, tick);
    KillTimer(0, deadline);
    playing = nullptr;
    EXPECT_FALSE(s.gaveUp) << "step " << s.next << " was never taken";
    EXPECT_EQ(s.next, s.steps.size());
}

// ---------------------------------------------------------------- the editor

class ScreenDocuments : public vlkCellEd::EditorDocuments {
public:
    void ExpandCurrencies() override {}
};

// Every box is recorded and answered with its default: an error box on the
// screen would otherwise wait for a user.
class RecordingUser : public DialogUser {
public:
    DialogAnswer answer(const DialogRequest& request) override {
        shown.push_back(request.kind + u": " + request.caption + u" / " + request.text.substr(0, 200));
        return DialogAnswer{request.defaultResult ? request.defaultResult : IDOK, {}};
    }
    std::vector<Text> shown;
};

// One button of a bar as the screen shows it.
struct BarButton {
    Text command;
    Text picture;  // the image-list key of its picture, empty for none
    RECT r{};      // on the screen
};

constexpr uint32_t ViewPortGrey = 0x808080;

class EditorScreenTest : public ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        // Its settings go to the test's own configuration folder.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (xdisplay() && WindowManager::wanted() && !windowManager().pid)
            windowManager().start(std::filesystem::path(config ? config : "/tmp") / "vlk-openbox");
    }
    static void TearDownTestSuite() { windowManager().stop(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (screenMissing()) return;
        if (WindowManager::wanted() && !windowManager().failure.empty()) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << windowManager().failure;
            GTEST_SKIP() << windowManager().failure;
        }
        folder_ = makeTempFolder("vlkscreen");
        ::setenv("VLK_SETTINGS_ROOT", folder_.c_str(), 1);
        platform::settings::testhooks::reopen();
        vlkCellEd::testhooks::resetLibrary();
        userFolders_.into(folder_);
        celledtest::useEditorServer(server_, rpc_);
        user_ = std::make_shared<RecordingUser>();
        SetDialogUser(user_);
        started_ = true;
        start();
    }
    void TearDown() override {
        if (started_) {
            for (const Text& t : user_->shown) ADD_FAILURE() << "a box was shown: " << platform::toUtf8(t);
            editor = nullptr;
            model = nullptr;
            hosted.stop();
            celledtest::FakeRightsProvider::uninstall();
            vlkCellEd::testhooks::resetLibrary();
            SetDialogUser(nullptr);
            rpc_.reset();
            userFolders_.restore();
            removeTempFolder(folder_);
        }
        ScreenTest::TearDown();
    }

    // The editor with its bars and menus, layout mode allowed and unlocked,
    // and a label of a text, a line, a barcode and a picture.
    void start() {
        celledtest::FakeRightsProvider::install(
            std::make_shared<celledtest::FakeRightsProvider>(u"<11000><0>-1</0></11000>"));
        rpc_->answer("passwords existbrindlet", vlk::fakeserver::RpcReply{.payload = "false"});
        hosted.withBars = true;
        hosted.withMenus = true;
        hosted.start([](ctlCellEdit&) { return std::make_shared<ScreenDocuments>(); },
                     std::make_shared<vlkCellEd::EditorWindows>());
        editor = hosted.editor;
        ASSERT_TRUE(editor->initialised());
        hosted.page(800, 500);
        model = &editor->PageCell();
        text = add(vlkCellEd::idTxt, 50, 50, 300, 100, u"Hallo");
        line = add(vlkCellEd::idLine, 50, 200, 400, 20, u"");
        barcode = add(vlkCellEd::idBarCode, 450, 50, 300, 150, u"4006381333931");
        std::vector<uint32_t> px(40 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) px[size_t(y * 40 + x)] = x < 20 ? 0xFF0000u : 0x00C000u;
        platform::gdi::HBITMAP bm = platform::gdi::CreateBitmap(40, 20, 1, 32, px.data());
        const auto file = folder_ / "picture.bmp";
        ASSERT_TRUE(platform::gdi::SaveBitmapAsBmp(bm, platform::fromUtf8(file.string())));
        platform::gdi::DeleteObject(bm);
        picture = add(vlkCellEd::idPic, 450, 250, 340, 200, platform::fromUtf8(file.string()));
        editor->SwapToCtl(nullptr);
        // The select-template button's timer has its tick on the empty page.
        editor->Timer1_Timer();
        awaitShown(form(), rectOf(form()));
    }

    Long add(Long kind, Long left, Long top, Long width, Long height, const Text& value) {
        Text name;
        model->AddCell(model->Create(kind, Text(), left, top, width, height, name, value), false, false);
        return model->CellCount() - 1;
    }
    HWND form() const { return hosted.form->hWnd(); }
    HWND viewOf(Long cell) const {
        return dynamic_cast<platform::forms::Control&>(*model->Control(cell)).hWnd();
    }
    HWND propertyWindow() const { return FindWindow(Text(), u"Eigenschaften"); }
    static Bar bar(const platform::ObjectRef& o) { return std::dynamic_pointer_cast<vlkGen::kefCoolBar>(o); }

    // The shown buttons of a bar with the key of their picture.
    std::vector<BarButton> buttonsOf(const Bar& b, HWND box) {
        std::vector<BarButton> out;
        for (Long i = 1; i < 40; ++i) {
            Long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            try {
                b->SetElementRECT(Variant(i), x1, y1, x2, y2);
            } catch (const platform::Error&) {
                break;
            }
            if (b->ButtonHidden(Variant(i))) continue;
            BarButton button;
            button.command = b->ButtonCommand(Variant(i));
            // The added buttons show the pictures of these entries.
            static const std::map<Text, Text> shared = {
                {u"layout", u"layout1"}, {u"AllToPrintList", u"exporttopicture"}, {u"rezoom", u""}, {u"align", u""}};
            const auto s = shared.find(button.command);
            button.picture = s == shared.end() ? button.command : s->second;
            // A standing bar measures along itself.
            if (b->Orientation == vlkGen::Portrait) {
                std::swap(x1, y1);
                std::swap(x2, y2);
            }
            POINT a{x1, y1}, z{x2, y2};
            ClientToScreen(box, &a);
            ClientToScreen(box, &z);
            button.r = {std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
            out.push_back(button);
        }
        return out;
    }

    // Clicks the "layout" button of the main bar with the mouse and waits
    // for the mode.
    void clickLayout(bool on) {
        for (const BarButton& b : buttonsOf(bar(editor->MainBar()), editor->picToolbar->hWnd()))
            if (b.command == u"layout") click(middle(b.r));
        EXPECT_TRUE(spinUntil([&] { return editor->DesignMode() == on; })) << "layout mode " << on;
        awaitShown(form(), pageSide());
    }
    // The bars and the page view, left of the side panels the property
    // window covers.
    RECT pageSide() const {
        RECT r = rectOf(form());
        r.right = rectOf(editor->VScroll1->hWnd()).right;
        return r;
    }

    // No stale pixels under the second bar row: the bar box's bottom edge
    // across the bars, and the strip down to the ruler across the ruler,
    // each row one colour and none black.
    void expectPlainGapUnderTheBars() {
        const RECT bars = rectOf(editor->picToolBarContainer->hWnd()), ruler = rectOf(editor->picHorizontal->hWnd());
        auto plainRows = [](const RECT& strip) {
            ASSERT_LT(strip.top, strip.bottom);
            const Grab g = grab(strip);
            for (int y = strip.top; y < strip.bottom; ++y) {
                const uint32_t first = g.at(strip.left, y);
                EXPECT_NE(first, 0u) << "row " << y;
                int off = 0, at = -1;
                for (int x = strip.left; x < strip.right; ++x)
                    if (g.at(x, y) != first && !off++) at = x;
                EXPECT_EQ(off, 0) << "row " << y << " is not one colour from " << strip.left << ": " << std::hex
                                  << first << " then " << (at >= 0 ? g.at(at, y) : 0) << std::dec << " at " << at;
            }
        };
        plainRows({bars.left + 2, bars.bottom - 2, bars.right - 2, bars.bottom});
        plainRows({ruler.left, bars.bottom, bars.right - 2, ruler.top});
    }

    std::filesystem::path folder_;
    RedirectedUserFolders userFolders_;
    // The data library keeps the first server's address for the program.
    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    std::shared_ptr<RecordingUser> user_;
    bool started_ = false;
    celledtest::HostedEditor hosted;
    ctlCellEdit* editor = nullptr;
    vlkCellEd::kefCell* model = nullptr;
    Long text = -1, line = -1, barcode = -1, picture = -1;
};

// Where a 16 × 16 picture (its mask colour transparent) shows inside r;
// {-1, -1} when nowhere.
POINT find16(const Grab& g, const std::vector<uint32_t>& picture) {
    for (int y = g.r.top; y + 16 <= g.r.bottom; ++y)
        for (int x = g.r.left; x + 16 <= g.r.right; ++x) {
            bool same = true;
            for (int i = 0; i < 256 && same; ++i) {
                const uint32_t p = picture[size_t(i)];
                same = p == vlkCellEd::PictureMaskColour || g.at(x + i % 16, y + i / 16) == p;
            }
            if (same) return {x, y};
        }
    return {-1, -1};
}

// The pictures of a bar's buttons show on the screen, each more than two
// colours; they go into `seen` by key.
void expectPicturesShown(const std::vector<BarButton>& buttons,
                         std::map<Text, std::vector<uint32_t>>& seen) {
    for (const BarButton& b : buttons) {
        if (b.picture.empty()) continue;
        SCOPED_TRACE(platform::toUtf8(b.command));
        const auto picture = vlkCellEd::ToolbarPicturePixels(b.picture, 16);
        const Grab g = grab(b.r);
        EXPECT_NE(find16(g, picture).x, -1) << "the picture does not show on the button";
        std::vector<uint32_t> colours;
        for (uint32_t p : picture)
            if (p != vlkCellEd::PictureMaskColour) colours.push_back(p);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        EXPECT_GT(colours.size(), 2u) << "a plain swatch";
        seen[b.picture] = picture;
    }
}

// The bars with the mouse: the layout button switches layout mode on and
// off; every button shows a picture of its own; a line shows at once; the
// strip under the bars holds no stale pixels in either mode.
TEST_F(EditorScreenTest, TheLayoutButtonTheBarsPicturesALineAndTheGapUnderTheBars) {
    if (screenMissing() || !started_) return;
    {
        SCOPED_TRACE("the line after opening");
        RECT r = rectOf(viewOf(line));
        InflateRect(&r, -1, -1);
        const Grab g = grab(r);
        const auto dark = std::count_if(g.px.begin(), g.px.end(), [](uint32_t p) {
            return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        });
        EXPECT_GT(dark, (r.right - r.left) / 2);
    }
    std::map<Text, std::vector<uint32_t>> seen;
    {
        SCOPED_TRACE("normal mode");
        expectPlainGapUnderTheBars();
        expectPicturesShown(buttonsOf(bar(editor->MainBar()), editor->picToolbar->hWnd()), seen);
        expectPicturesShown(buttonsOf(bar(editor->FeatureBar()), editor->picFeatures->hWnd()), seen);
    }
    clickLayout(true);
    {
        SCOPED_TRACE("layout mode");
        EXPECT_TRUE(bar(editor->MainBar())->ButtonIsPressed(Variant(Text(u"layout"))));
        EXPECT_TRUE(IsWindowVisible(editor->picCellTools->hWnd()));
        EXPECT_TRUE(spinUntil([&] { return propertyWindow() && IsWindowVisible(propertyWindow()); }));
        expectPlainGapUnderTheBars();
        expectPicturesShown(buttonsOf(bar(editor->CellToolsBar()), editor->picCellTools->hWnd()), seen);
        expectPicturesShown(
            buttonsOf(bar(editor->PageBar()), editor->control(u"picTB3", 9).hWnd()), seen);
    }
    {
        SCOPED_TRACE("no two pictures alike");
        EXPECT_GE(seen.size(), 16u);
        for (auto a = seen.begin(); a != seen.end(); ++a)
            for (auto b = std::next(a); b != seen.end(); ++b) {
                const auto name = vlkCellEd::ToolbarIconName(a->first);
                if (!name.empty() && name == vlkCellEd::ToolbarIconName(b->first)) continue;
                EXPECT_NE(a->second, b->second) << platform::toUtf8(a->first) << " and " << platform::toUtf8(b->first);
            }
    }
    clickLayout(false);
    EXPECT_FALSE(bar(editor->MainBar())->ButtonIsPressed(Variant(Text(u"layout"))));
    EXPECT_TRUE(spinUntil([&] { return !IsWindowVisible(propertyWindow()); }));
}

// Layout mode: the property window stays above the editor after a click on
// the page; the popup menu draws its headers as headers and its checked
// item with a check mark; a text cell clicked with the select tool shows no
// caret.
TEST_F(EditorScreenTest, LayoutModeWindowsMenusAndNoCaret) {
    if (screenMissing() || !started_) return;
    clickLayout(true);
    ASSERT_TRUE(spinUntil([&] { return propertyWindow() && IsWindowVisible(propertyWindow()); }));
    const HWND properties = propertyWindow();
    {
        SCOPED_TRACE("the property window");
        EXPECT_EQ(GetWindow(properties, GW_OWNER), form());
        const ::Window xProperties = xNamed("Eigenschaften"), xHost = xNamed("frmHost");
        ASSERT_NE(xProperties, 0u);
        ASSERT_NE(xHost, 0u);
        ::Window xOwner = 0;
        EXPECT_TRUE(XGetTransientForHint(xdisplay(), xProperties, &xOwner));
        EXPECT_EQ(xOwner, xHost);
        // A click on an empty spot of the page activates the editor's window.
        const RECT page = rectOf(editor->Page->hWnd());
        click({page.left + 10, page.bottom - 10});
        EXPECT_TRUE(spinUntil([&] { return GetActiveWindow() == form(); }));
        const auto order = EnumWindows();
        EXPECT_LT(std::find(order.begin(), order.end(), properties) - order.begin(),
                  std::find(order.begin(), order.end(), form()) - order.begin());
        EXPECT_TRUE(spinUntil([&] { return xStackPlace(xTopOf(xProperties)) > xStackPlace(xTopOf(xHost)); }))
            << "the property window went behind the editor on the screen";
        awaitShown(properties, rectOf(properties));
    }
    {
        SCOPED_TRACE("no caret with the select tool");
        // Inside the frame round the text, the grips left out.
        const RECT view = rectOf(viewOf(text));
        const RECT inner{view.left + 2, view.top + 2, view.right - 2, view.bottom - 2};
        awaitShown(form(), inner);
        const Grab before = grab(inner);
        const HWND textView = editor->control(u"RTF", platform::Integer(0)).hWnd();
        click({view.left + 18, view.top + 8});
        EXPECT_TRUE(spinUntil([&] { return editor->CurrentCell() == model->Control(text); }));
        EXPECT_TRUE(spinUntil([&] { return GetFocus() == textView; })) << "the text control took the click";
        awaitShown(form(), inner);
        const Grab after = grab(inner);
        std::vector<RECT> grips;
        for (platform::Integer i = 0; i <= 8; ++i) {
            const HWND grip = editor->control(u"Grip", i).hWnd();
            if (IsWindowVisible(grip)) grips.push_back(rectOf(grip));
        }
        EXPECT_EQ(grips.size(), 9u);
        int changed = 0;
        for (int y = inner.top; y < inner.bottom; ++y)
            for (int x = inner.left; x < inner.right; ++x) {
                const bool onGrip = std::any_of(grips.begin(), grips.end(), [&](const RECT& g) {
                    return x >= g.left && x < g.right && y >= g.top && y < g.bottom;
                });
                changed += !onGrip && before.at(x, y) != after.at(x, y);
            }
        EXPECT_EQ(changed, 0) << "a caret shows where no typing is taken";
    }
    {
        SCOPED_TRACE("the popup menu");
        const auto menu = editor->mainMenuForTests();
        ASSERT_TRUE(menu);
        const auto tick = vlkCellEd::ToolbarPicturePixels(u"tick", 16);
        const auto first = vlkCellEd::ToolbarPicturePixels(u"Neu", 16);
        const uint32_t bar = [] {
            const platform::gdi::COLORREF c = platform::gdi::GetSysColor(platform::gdi::COLOR_INACTIVECAPTION);
            return uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }();
        Steps steps;
        auto itemRect = [&](UINT position) {
            RECT r{};
            Variant one[] = {Variant(Long(1))};
            const auto root =
                static_cast<HMENU>(static_cast<uint32_t>(menu->hMenu(platform::com::Args(one)).toLong()));
            GetMenuItemRect(form(), root, position, &r);
            return r;
        };
        HWND shown = 0;
        steps.steps = {
            [&] {
                for (HWND h : EnumWindows())
                    if (GetClassName(h) == u"#32768" && IsWindowVisible(h)) shown = h;
                return shown && screenShowsCore(shown, rectOf(shown));
            },
            [&] {
                // Item 1 "Kodierung" is a header: a caption bar across the item.
                const RECT header = itemRect(0);
                const Grab g = grab(header);
                const auto bars = std::count(g.px.begin(), g.px.end(), bar);
                EXPECT_GT(bars, long(g.px.size() / 2)) << "the header is no caption bar";
                // Item 2 "EAN-13" is checked: the check mark, not the first picture.
                const RECT checked = itemRect(1);
                const Grab c = grab({checked.left, checked.top, checked.left + 24, checked.bottom});
                EXPECT_NE(find16(c, tick).x, -1) << "no check mark";
                EXPECT_EQ(find16(c, first).x, -1) << "the list's first picture as the check";
                xTap(XK_Escape);
                return true;
            },
        };
        steps.giveUp = [] { xTap(XK_Escape); };
        const RECT code = rectOf(viewOf(barcode));
        moveTo(code.left + 20, code.top + 20);
        withSteps(std::move(steps), [&] {
            // The menu runs its loop inside the release's handling.
            button(3, true);
            button(3, false);
            EXPECT_TRUE(spinUntil([] { return playing->next >= playing->steps.size(); }, 25000));
        });
        const auto order = EnumWindows();
        EXPECT_EQ(std::count_if(order.begin(), order.end(),
                                [](HWND h) { return GetClassName(h) == u"#32768" && IsWindowVisible(h); }),
                  0);
    }
}

// A picture dragged over the page view's right edge at 200 % leaves nothing
// behind after zooming out to 50 %; the clip-art gallery opens centred over
// the editor with all its buttons inside it.
TEST_F(EditorScreenTest, ZoomingOutLeavesNoStalePixelsAndTheGalleryOpensCentred) {
    if (screenMissing() || !started_) return;
    clickLayout(true);
    platform::ObjectRef none;
    editor->Action(u"zoom 200", none, Text());
    awaitShown(form(), rectOf(editor->picPageViewPort->hWnd()));
    {
        SCOPED_TRACE("a drag at 200 %");
        RECT view = rectOf(viewOf(picture));
        const RECT port = rectOf(editor->picPageViewPort->hWnd());
        click({std::min<int>(view.left + 20, port.right - 20), view.top + 20});
        ASSERT_TRUE(spinUntil([&] { return editor->CurrentCell() == model->Control(picture); }));
        const HWND grip = editor->control(u"Grip", platform::Integer(8)).hWnd();
        ASSERT_TRUE(spinUntil([&] { return IsWindowVisible(grip); }));
        const POINT from = middle(rectOf(grip));
        moveTo(from.x, from.y);
        button(1, true);
        for (int i = 1; i <= 10; ++i) moveTo(from.x + 4 * i, from.y + i);
        button(1, false);
        EXPECT_TRUE(spinUntil([&] { return rectOf(viewOf(picture)).left > view.left + 20; })) << "the drag moved it";
    }
    editor->Action(u"zoom 50", none, Text());
    const RECT port = rectOf(editor->picPageViewPort->hWnd());
    awaitShown(form(), port);
    {
        SCOPED_TRACE("no stale pixels after zooming out");
        const RECT page = rectOf(editor->Page->hWnd());
        const Grab g = grab(port);
        int stale = 0;
        // Inside the frame (2 pixels), outside the page box.
        for (int y = port.top + 2; y < port.bottom - 2; ++y)
            for (int x = port.left + 2; x < port.right - 2; ++x) {
                if (x >= page.left && x < page.right && y >= page.top && y < page.bottom) continue;
                stale += g.at(x, y) != ViewPortGrey;
            }
        EXPECT_EQ(stale, 0);
        // The frame's right columns are each one colour from top to bottom.
        for (int x = port.right - 2; x < port.right; ++x) {
            const Grab column = grab({x, port.top + 2, x + 1, port.bottom - 2});
            int off = 0;
            for (uint32_t p : column.px) off += p != column.px.front();
            EXPECT_EQ(off, 0) << "column " << x;
        }
    }
    {
        SCOPED_TRACE("the gallery");
        editor->SwapToCtl(model->Control(picture));
        Steps steps;
        HWND gallery = 0;
        steps.steps = {
            [&] {
                gallery = FindWindow(Text(), u"ClipArt Gallery");
                return gallery && IsWindowVisible(gallery) && screenShowsCore(gallery, rectOf(gallery));
            },
            [&] {
                const RECT g = rectOf(gallery), host = rectOf(form());
                EXPECT_NEAR((g.left + g.right) / 2, (host.left + host.right) / 2, 1);
                EXPECT_EQ(g.top, host.top + (host.bottom - host.top - (g.bottom - g.top)) / 3);
                // On the screen too.
                const screentest::XGeometry xg = xGeometry(xNamed("ClipArt Gallery")), xh = xGeometry(xNamed("frmHost"));
                EXPECT_NEAR(xg.x + xg.width / 2, xh.x + xh.width / 2, 1);
                EXPECT_GE(xg.y, xh.y);
                EXPECT_LE(xg.y + xg.height, xh.y + xh.height);
                // Every shown button lies inside the window's client area.
                RECT client{};
                GetClientRect(gallery, &client);
                POINT origin{0, 0};
                ClientToScreen(gallery, &origin);
                OffsetRect(&client, origin.x, origin.y);
                int buttons = 0;
                for (HWND child : EnumChildWindows(gallery)) {
                    const Text caption = GetWindowText(child);
                    if (!IsWindowVisible(child) || (caption != u"Importieren" && caption != u"L\u00f6schen" &&
                                                    caption != u"Bild aus&w\u00e4hlen" && caption != u"Abbrechen"))
                        continue;
                    ++buttons;
                    const RECT b = rectOf(child);
                    EXPECT_TRUE(b.left >= client.left && b.top >= client.top && b.right <= client.right &&
                                b.bottom <= client.bottom)
                        << platform::toUtf8(caption) << " is cut";
                }
                EXPECT_EQ(buttons, 4);
                xTap(XK_Escape);
                return true;
            },
        };
        steps.giveUp = [&] {
            if (HWND h = FindWindow(Text(), u"ClipArt Gallery")) PostMessage(h, WM_CLOSE, 0, 0);
        };
        withSteps(std::move(steps), [&] { editor->Action(u"ShowClipArts", none, Text()); });
        EXPECT_FALSE(FindWindow(Text(), u"ClipArt Gallery") && IsWindowVisible(FindWindow(Text(), u"ClipArt Gallery")));
    }
}

}  // namespace
