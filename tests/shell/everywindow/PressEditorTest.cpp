// Every button of the label editor's bars and every item of its popup
// menus pressed once, with the mouse through XTest, in a state where the
// editor offers it: the real editor in the host control, signed in at the
// demo's portal, on the display tests' private Xvfb (with openbox when
// VLK_SCREEN_WM=openbox). One row per item says what the press must do: a
// window with its title, a popup menu, a dialog or box of the window core,
// a request to the portal, a file in a folder, a change in a named region
// of the screen, the current cell's move to an end of the page's cells; or
// the words that say it does nothing there. A shown
// button or item without a row fails the run, so a new one cannot go
// unpressed; a row whose effect does not show fails it too, unless it is
// listed as a known fault, which then fails once its effect shows.
// Its two tests press them all, the states in layout mode and those
// outside it: minutes each on a loaded machine, inside the test driver's ten.
#define VLK_HANG_WATCH_SECONDS 540
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Brindlet/vlkBrindlet.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/forms/Forms.h"
#include "platform/forms/bars/RtfBar.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/settings/Registry.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/TestHooks.h"
#include "src/celleditor/model/kefCell.h"
#include "src/localportal/Catalogue.h"
#include "src/localportal/DemoSettings.h"
#include "tests/celleditor/support/EditorBars.h"
#include "tests/localportal/DemoEditorHost.h"
#include "tests/localportal/PortalFixture.h"
#include "vlkCellEd/CellControl.h"
#include "vlkCellEd/kefPlugIn.h"
#include "vlkGen/kefCoolBar.h"
#include "vlkGen/kefMenu.h"

// Last: Xlib's macros (None, Status, True...) must not reach our headers.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

#include "tests/localportal/DemoEditorScreen.h"
#include "tests/platform/display/ScreenDriving.h"
#include "tests/platform/display/ScreenWidgets.h"

namespace everywindow {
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
using platform::Variant;
using vlkCellEd::ctlCellEdit;
namespace com = platform::com;
namespace fs = std::filesystem;
namespace forms = platform::forms;

// ---------------------------------------------------------------- the table

// What a press does, as the row expects to see it.
enum class Effect {
    Window,   // a form or toolkit window of that title shows
    Menu,     // a popup menu with an item of that caption shows
    Dialog,   // the window core is asked for a dialog or box: its kind, caption and text hold the detail
    Portal,   // the portal's log gets a line holding the detail
    File,     // a file comes into the folder (under the test's folder)
    Region,   // the pixels of the named region change
    List,     // the named combo box's list drops
    Place,    // the current cell moves to that end ("first", "last") of the page's cells, drawn last on top
    Nothing,  // the editor names no effect: the detail gives its words
};

// The states the editor is pressed in.
//   normal:  the demo's label, no cell chosen;
//   picture, barcode, text: that kind of cell chosen (its bar shows);
//   fxtext:  an effect-text cell, which the demo's label lacks, drawn in
//            layout mode and chosen after it;
//   layout:  layout mode, no cell chosen (the page bar shows);
//   layout-picture, layout-text ...: layout mode with that cell chosen.
struct Press {
    const char* bar;   // the bar's event source, or the popup menu's name
    const char* item;  // the button's command, or the menu item's caption
    const char* state;
    Effect effect;
    const char* detail;
    const char* fault = nullptr;  // a known fault: why the effect does not show yet
};

const Press kPresses[] = {
    // ---- the main bar
    {"Toolbar1", "page new", "normal", Effect::Dialog, "beibehalten"},
    {"Toolbar1", "page open", "normal", Effect::Dialog, "GetOpenFileName"},
    {"Toolbar1", "page save : menu", "normal", Effect::Window, "Preisschild speichern"},
    {"Toolbar1", "exporttopicture", "normal", Effect::Window, "Digitales Preisschild"},
    {"Toolbar1", "print printermenu", "normal", Effect::Menu, "sofort drucken"},
    {"Toolbar1", "reexecute", "normal", Effect::Window, "Preisschild-Preis"},
    {"Toolbar1", "exportlabel", "normal", Effect::Dialog, "GetOpenFileName"},
    {"Toolbar1", "rezoom", "normal", Effect::Nothing, "its place in the bar holds the zoom box (connected window)"},
    {"Toolbar1", "layout", "normal", Effect::Window, "Layout Modus aktivieren"},
    {"Toolbar1", "AllToPrintList", "normal", Effect::Portal, "lables all"},
    // ---- the feature bar
    {"ToolbarFeatures", "ShowFeatures", "normal", Effect::Nothing,
     "presses \"ShowFeatures\", shows the feature grid and hides the pictogram frame, as they are"},
    {"ToolbarFeatures", "Marketing", "normal", Effect::Region, "features"},
    // ---- the print menu of the main bar
    {"print", "sofort drucken", "normal", Effect::Dialog, "PrintDlg"},
    {"print", "allgemeine Schilder", "normal", Effect::Dialog, "in die Druckliste \u00FCbernommen"},
    {"print", "Frischetheke", "normal", Effect::Dialog, "in die Druckliste \u00FCbernommen"},
    {"print", "Wochenangebote", "normal", Effect::Dialog, "in die Druckliste \u00FCbernommen"},
    {"print", "Druckliste anzeigen", "normal", Effect::Window, "Druckliste"},
    {"print", "An Lumivane \u00FCbergeben", "normal", Effect::File, "PDF/"},
    // ---- the page's menu
    {"script", "Variablen zur\u00FCcksetzen", "normal", Effect::Nothing,
     "drops the page's script-parameter collection"},
    {"script", "alle Skripte ausf\u00FChren", "normal", Effect::Nothing,
     "applies the cell patterns and runs the scripts of all cells, as loading the demo's label did"},
    // ---- a picture cell: its bar and its menu
    {"ToolbarPICTURE", "ShowClipArts", "picture", Effect::Window, "ClipArt Gallery"},
    {"ToolbarPICTURE", "picture load", "picture", Effect::Dialog, "GetOpenFileName"},
    {"ToolbarPICTURE", "align", "picture", Effect::List, "cmbAlignment"},
    {"Picture", "ClipArt Gallery", "picture", Effect::Window, "ClipArt Gallery"},
    {"Picture", "Bild laden", "picture", Effect::Dialog, "GetOpenFileName"},
    {"Picture", "Skript ausf\u00FChren", "picture", Effect::Nothing, "runs the script of the current cell"},
    // ---- a barcode cell: its menu (its bar has no buttons)
    {"BarCode", "EAN-13", "barcode", Effect::Nothing, "sets the property \"BCode\" to ean13, which it is"},
    {"BarCode", "Code 39", "barcode", Effect::Region, "cell"},
    {"BarCode", "Code 93", "barcode", Effect::Region, "cell"},
    // UPC-12 goes through the EAN-13 encoder: the demo's whole EAN-13 keeps
    // its bars, and only the quiet zone, which rounds alike at this size,
    // could differ.
    {"BarCode", "UPC-12", "barcode", Effect::Nothing,
     "sets the property \"BCode\" to upc12; the demo's EAN-13 is drawn through the EAN-13 encoder as it stands"},
    {"BarCode", "Skript ausf\u00FChren", "barcode", Effect::Nothing, "runs the script of the current cell"},
    // ---- a text cell: the text-format bar and its menu
    {"kefRTFBar1", "FontSize", "text", Effect::Nothing,
     "the bar's own formatting behaviour on the connected text control is the implementer's choice"},
    {"kefRTFBar1", "Bold", "text", Effect::Region, "formatbar"},
    {"kefRTFBar1", "Italic", "text", Effect::Region, "formatbar"},
    {"kefRTFBar1", "Underline", "text", Effect::Region, "formatbar"},
    {"kefRTFBar1", "Strike", "text", Effect::Region, "formatbar"},
    {"kefRTFBar1", "AlignLeft", "text", Effect::Nothing, "left alignment, which the demo's text has"},
    {"kefRTFBar1", "AlignCenter", "text", Effect::Region, "cell"},
    {"kefRTFBar1", "AlignRight", "text", Effect::Region, "cell"},
    {"kefRTFBar1", "Bullets", "text", Effect::Region, "cell"},
    {"Text", "Skript ausf\u00FChren", "text", Effect::Nothing, "runs the script of the current cell"},
    // ---- layout mode: the cell tools and the page bar
    {"Toolbar2", "page setup", "layout", Effect::Window, "Schild-Format"},
    {"ToolbarPAGE", "page setup", "layout", Effect::Window, "Schild-Format"},
    {"Toolbar2", "properties", "layout", Effect::Nothing, "the property window, which layout mode shows already"},
    {"Toolbar2", "select", "layout", Effect::Nothing, "tool mode -1; the grips are placed on the current cell again"},
    {"Toolbar2", "write", "layout", Effect::Nothing, "write mode on: the text cells accept input"},
    {"Toolbar2", "new text", "layout", Effect::Nothing, "tool mode 1: the next drag on the page draws a text cell"},
    {"Toolbar2", "new picture", "layout", Effect::Nothing, "tool mode 0: the next drag draws a picture cell"},
    {"Toolbar2", "new barcode :ZADUzavidev1", "layout", Effect::Nothing,
     "tool mode 3: the next drag draws a barcode cell of the pattern ZADUzavidev1"},
    {"Toolbar2", "new fxtext", "layout", Effect::Nothing, "tool mode 4: the next drag draws an effect-text cell"},
    // ---- layout mode: the page's menu and the cells' menus
    {"script", "Variablen zur\u00FCcksetzen", "layout", Effect::Nothing,
     "drops the page's script-parameter collection"},
    {"script", "alle Skripte ausf\u00FChren", "layout", Effect::Nothing,
     "applies the cell patterns and runs the scripts of all cells, as loading the demo's label did"},
    {"designPicture", "ClipArt Gallery", "layout-picture", Effect::Window, "ClipArt Gallery"},
    {"designPicture", "Bild laden", "layout-picture", Effect::Dialog, "GetOpenFileName"},
    {"designPicture", "Eigenschaften", "layout-picture", Effect::Nothing,
     "the property window, which layout mode shows already"},
    {"designPicture", "In den Vordergrund", "layout-picture", Effect::Place, "last"},
    {"designPicture", "In den Hintergrund", "layout-picture", Effect::Place, "first"},
    {"designPicture", "Element L\u00F6schen", "layout-picture", Effect::Dialog,
     "Wollen Sie Bild wirklich l\u00F6schen?"},
    {"designPicture", "Skript ausf\u00FChren", "layout-picture", Effect::Nothing,
     "runs the script of the current cell"},
    {"designBarCode", "EAN-13", "layout-barcode", Effect::Nothing, "sets the property \"BCode\" to ean13, which it is"},
    {"designBarCode", "Code 39", "layout-barcode", Effect::Region, "cell"},
    {"designBarCode", "Code 93", "layout-barcode", Effect::Region, "cell"},
    {"designBarCode", "UPC-12", "layout-barcode", Effect::Nothing,
     "sets the property \"BCode\" to upc12; the demo's EAN-13 is drawn through the EAN-13 encoder as it stands"},
    {"designBarCode", "Hersteller-EAN", "layout-barcode", Effect::Nothing,
     "sets the property \"BCode\" to the next word of \"pattern ZADUzavidev1\", that is to pattern"},
    {"designBarCode", "ZOZide-EAN", "layout-barcode", Effect::Nothing,
     "sets the property \"BCode\" to the next word of \"pattern EAN\", that is to pattern"},
    {"designBarCode", "Eigenschaften", "layout-barcode", Effect::Nothing,
     "the property window, which layout mode shows already"},
    {"designBarCode", "In den Vordergrund", "layout-barcode", Effect::Nothing,
     "brings the cell to the front, where the demo's barcode, its label's last cell, is already"},
    {"designBarCode", "In den Hintergrund", "layout-barcode", Effect::Place, "first"},
    {"designBarCode", "Element L\u00F6schen", "layout-barcode", Effect::Dialog,
     "Wollen Sie EAN wirklich l\u00F6schen?"},
    {"designBarCode", "Skript ausf\u00FChren", "layout-barcode", Effect::Nothing,
     "runs the script of the current cell"},
    {"designText", "Eigenschaften", "layout-text", Effect::Nothing,
     "the property window, which layout mode shows already"},
    {"designText", "In den Vordergrund", "layout-text", Effect::Place, "last"},
    {"designText", "In den Hintergrund", "layout-text", Effect::Place, "first"},
    {"designText", "Element L\u00F6schen", "layout-text", Effect::Dialog, "Wollen Sie Name wirklich l\u00F6schen?"},
    {"designText", "Skript ausf\u00FChren", "layout-text", Effect::Nothing, "runs the script of the current cell"},
    // ---- an effect-text cell drawn on the label: its menus in layout mode and outside it
    {"designFXText", "Erweiterte Eigenschaften", "layout-fxtext", Effect::Window, "Effekt-Text Eigenschaften"},
    {"designFXText", "Eigenschaften", "layout-fxtext", Effect::Nothing,
     "the property window, which layout mode shows already"},
    {"designFXText", "In den Vordergrund", "layout-fxtext", Effect::Nothing,
     "brings the cell to the front, where a cell just drawn is already"},
    {"designFXText", "In den Hintergrund", "layout-fxtext", Effect::Place, "first"},
    {"designFXText", "Element L\u00F6schen", "layout-fxtext", Effect::Dialog,
     "Wollen Sie Effekt-Text (13) wirklich l\u00F6schen?"},
    {"designFXText", "Skript ausf\u00FChren", "layout-fxtext", Effect::Nothing, "runs the script of the current cell"},
    {"FXText", "Skript ausf\u00FChren", "fxtext", Effect::Nothing, "runs the script of the current cell"},
};

bool isMenu(const std::string& bar) { return bar.rfind("Toolbar", 0) != 0 && bar != "kefRTFBar1"; }

// ---------------------------------------------------------------- what a press showed

// The window core's dialogs and boxes asked while a press runs: each is
// kept and answered as a user who declines.
class DialogWatch : public platform::win::DialogUser {
public:
    std::vector<std::string> asked;
    platform::win::DialogAnswer answer(const platform::win::DialogRequest& r) override {
        asked.push_back(toUtf8(r.kind) + ": " + toUtf8(r.caption) + ": " + toUtf8(r.text));
        return declined(r);
    }
};

// The shown forms of the program and the mapped toolkit windows, by title.
std::set<std::string> shownWindows() {
    std::set<std::string> out;
    for (forms::Form* f : forms::TheScreen()->Forms())
        if (f->hWnd() && IsWindowVisible(f->hWnd())) out.insert(toUtf8(GetWindowText(f->hWnd())));
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
        if (t && *t && gtk_widget_get_mapped(GTK_WIDGET(l->data))) out.insert(t);
    }
    g_list_free(all);
    return out;
}

// The popup menu window of the window core while one shows.
HWND shownMenu() {
    for (HWND h : EnumWindows())
        if (GetClassName(h) == u"#32768" && IsWindowVisible(h)) return h;
    return 0;
}

std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

const char* effectName(Effect e) {
    switch (e) {
        case Effect::Window: return "window";
        case Effect::Menu: return "menu";
        case Effect::Dialog: return "dialog";
        case Effect::Portal: return "portal";
        case Effect::File: return "file";
        case Effect::Region: return "region";
        case Effect::List: return "list";
        case Effect::Place: return "place";
        case Effect::Nothing: return "none";
    }
    return "?";
}

// ---------------------------------------------------------------- the fixture

class PressEditor : public DemoEditorScreen {
protected:
    static void SetUpTestSuite() { openDemoScreen(); }
    void SetUp() override {
        dialogs_ = std::make_shared<DialogWatch>();
        startDemoEditor(true, dialogs_);
    }

    ctlCellEdit& editor() { return *host_.editor; }
    vlkCellEd::kefCell& model() { return editor().PageCell(); }
    HWND viewOf(Long i) { return dynamic_cast<forms::Control&>(*model().Control(i)).hWnd(); }
    // The largest shown cell of that kind that has a point of its own: in a
    // small cell layout mode's grips cover the middle too.
    Long cellOfKind(Long kind) {
        Long best = -1;
        long bestArea = 0;
        for (Long i = 0; i < model().CellCount(); ++i) {
            if (model().TypeID(i) != kind || !IsWindowVisible(viewOf(i)) || !onView(i)) continue;
            const RECT r = rectOf(viewOf(i));
            const long area = long(r.right - r.left) * (r.bottom - r.top);
            if (area > bestArea) best = i, bestArea = area;
        }
        return best;
    }
    // A point where the cell's own view, or the text view inside it, lies,
    // nearest its middle (grips and frames of layout mode lie over its
    // edges); none where nothing of it shows.
    std::optional<POINT> onView(Long i) {
        const HWND view = viewOf(i);
        const RECT r = rectOf(view);
        const POINT m = middle(r);
        const auto ofView = [&](POINT at) {
            const HWND w = WindowFromPoint(at);
            return w == view || IsChild(view, w);
        };
        for (int d = 0; d < std::max(r.right - r.left, r.bottom - r.top); ++d)
            for (const POINT at : {POINT{m.x + d, m.y}, POINT{m.x - d, m.y}, POINT{m.x, m.y + d}, POINT{m.x, m.y - d}})
                if (ofView(at)) return at;
        return std::nullopt;
    }
    // A point of the page where no cell lies (a cell's view may be cut to
    // what it shows: its whole rectangle is kept clear).
    POINT pageBackground() {
        const HWND page = editor().Page->hWnd();
        const RECT r = rectOf(page);
        std::vector<RECT> cells;
        for (Long i = 0; i < model().CellCount(); ++i) cells.push_back(rectOf(viewOf(i)));
        for (int y = r.top + 3; y < r.bottom; y += 4)
            for (int x = r.left + 3; x < r.right; x += 4) {
                const bool inCell = std::any_of(cells.begin(), cells.end(), [&](const RECT& c) {
                    return x >= c.left - 2 && x < c.right + 2 && y >= c.top - 2 && y < c.bottom + 2;
                });
                if (!inCell && WindowFromPoint(POINT{x, y}) == page) return {x, y};
            }
        return middle(r);
    }

    // ---- the states

    void leaveWindows() {
        if (shownMenu()) xTap(XK_Escape);
        spinUntil([] { return !shownMenu(); }, 2000);
    }
    void layoutMode(bool on) {
        if (editor().DesignMode() == on) return;
        Steps s;
        if (on)
            s.steps = {[] { return FindWindow(Text(), u"Layout Modus aktivieren") != 0; },
                       [] {
                           xType("entwurf");
                           xTap(XK_Return);
                           return true;
                       }};
        withSteps(std::move(s), [&] {
            pressButton(bar(editor().MainBar()), editor().picToolbar->hWnd(), u"layout");
            spinUntil([&] { return editor().DesignMode() == on; }, 15000);
        });
        ASSERT_EQ(editor().DesignMode(), on);
        // Layout mode's property window stands aside: it is not pressed here.
        spinUntil([] { return false; }, 300);
    }
    // The cell of that kind chosen with a click, or none with a click on
    // the page beside the cells.
    void choose(Long kind) {
        if (kind < 0) {
            // A click on the page would draw a cell with a drawing tool
            // chosen: only a current cell is given up.
            if (!editor().CurrentCell()) return;
            click(pageBackground());
        } else {
            const Long i = cellOfKind(kind);
            ASSERT_GE(i, 0) << "the demo's label shows no cell of the kind " << kind;
            click(*onView(i));
        }
        spinUntil([] { return false; }, 300);
    }
    // The demo's label, as the shell makes it: again before each press, as
    // a press may have given it up.
    void demoLabel() {
        const vlk::localportal::Product& chocolate = *catalogue_.product("2204711000054");
        ASSERT_NO_FATAL_FAILURE(host_.label(catalogue_, chocolate, "Preisschild-100x70.pld"));
        ASSERT_GT(model().CellCount(), 10) << portalLog();
    }
    // An effect-text cell drawn as a designer draws one: its tool, then a
    // click on the page beside the cells, which gives a cell of the default
    // size.
    void drawEffectText() {
        ASSERT_NO_FATAL_FAILURE(layoutMode(true));
        ASSERT_NO_FATAL_FAILURE(choose(-1));
        pressButton(bar(editor().CellToolsBar()), editor().picCellTools->hWnd(), u"new fxtext");
        ASSERT_TRUE(spinUntil([&] { return editor().ToolMode() == vlkCellEd::idFXText; }, 5000));
        click(pageBackground());
        ASSERT_TRUE(spinUntil([&] { return cellOfKind(vlkCellEd::idFXText) >= 0 && editor().ToolMode() == -1; }, 8000))
            << "no effect-text cell was drawn";
    }
    void reach(const std::string& state) {
        // Reached just now, with nothing pressed since (only the bars read):
        // a reload would give the same state again.
        if (reached_ == state) return;
        leaveWindows();
        ASSERT_NO_FATAL_FAILURE(demoLabel());
        const bool layout = state.rfind("layout", 0) == 0;
        const std::string cell = layout ? (state.size() > 7 ? state.substr(7) : "") : (state == "normal" ? "" : state);
        // The demo's label has no effect-text cell: one is drawn on it.
        if (cell == "fxtext") {
            ASSERT_NO_FATAL_FAILURE(drawEffectText());
        }
        ASSERT_NO_FATAL_FAILURE(layoutMode(layout));
        static const std::map<std::string, Long> kinds = {{"", -1},
                                                          {"picture", vlkCellEd::idPic},
                                                          {"text", vlkCellEd::idTxt},
                                                          {"barcode", vlkCellEd::idBarCode},
                                                          {"fxtext", vlkCellEd::idFXText}};
        ASSERT_TRUE(kinds.count(cell)) << state;
        ASSERT_NO_FATAL_FAILURE(choose(kinds.at(cell)));
        reached_ = state;
    }

    // ---- the bars

    static std::shared_ptr<vlkGen::kefCoolBar> bar(const ObjectRef& o) {
        return std::dynamic_pointer_cast<vlkGen::kefCoolBar>(o);
    }
    struct ShownBar {
        std::string name;
        std::shared_ptr<vlkGen::kefCoolBar> bar;
        HWND box;
    };
    // The button bars and their boxes, where they show.
    std::vector<ShownBar> bars() {
        std::vector<ShownBar> out;
        const auto add = [&](const char* name, const ObjectRef& b, forms::Control* box) {
            if (b && box && box->hWnd() && IsWindowVisible(box->hWnd())) out.push_back({name, bar(b), box->hWnd()});
        };
        add("Toolbar1", editor().MainBar(), editor().picToolbar);
        add("Toolbar2", editor().CellToolsBar(), editor().picCellTools);
        add("ToolbarPICTURE", editor().PictureBar(), &editor().control(u"picTB3", 0));
        add("ToolbarBARCODE", editor().BarcodeBar(), &editor().control(u"picTB3", 3));
        add("ToolbarPAGE", editor().PageBar(), &editor().control(u"picTB3", 9));
        add("ToolbarFeatures", editor().FeatureBar(), editor().picFeatures);
        return out;
    }
    // The text-format bar's shown elements, by name, on the screen.
    std::vector<std::pair<std::string, RECT>> formatElements() {
        using E = forms::kefRTFBar::Element;
        static const std::pair<E, const char*> names[] = {
            {E::FontName, "FontName"},   {E::FontSize, "FontSize"},       {E::Bold, "Bold"},
            {E::Italic, "Italic"},       {E::Underline, "Underline"},     {E::Strike, "Strike"},
            {E::AlignLeft, "AlignLeft"}, {E::AlignCenter, "AlignCenter"}, {E::AlignRight, "AlignRight"},
            {E::Bullets, "Bullets"}};
        std::vector<std::pair<std::string, RECT>> out;
        forms::kefRTFBar& b = *editor().kefRTFBar1;
        if (!b.hWnd() || !IsWindowVisible(b.hWnd())) return out;
        for (const auto& [e, name] : names) {
            const RECT r = b.elementRect(e);
            if (r.right <= r.left || r.bottom <= r.top) continue;
            POINT a{r.left, r.top}, z{r.right, r.bottom};
            ClientToScreen(b.hWnd(), &a);
            ClientToScreen(b.hWnd(), &z);
            out.push_back({name, RECT{a.x, a.y, z.x, z.y}});
        }
        return out;
    }
    void pressButton(const std::shared_ptr<vlkGen::kefCoolBar>& b, HWND box, const Text& command) {
        for (const celledtest::BarButton& button : celledtest::buttonsOf(b, box))
            if (button.command == command) {
                click(middle(button.r));
                return;
            }
        ADD_FAILURE() << "no button " << toUtf8(command);
    }

    // ---- the popup menus

    // An item of the popup menu that shows: its caption, its menu's handle
    // and place there, and the item that opens its submenu (0: none).
    struct MenuItem {
        Long index = 0;
        std::string caption;
        platform::win::HMENU menu = 0;
        int position = 0;
        bool offered = false;  // neither a header nor a separator, and enabled
        Long parent = 0;
    };
    std::vector<MenuItem> menuItems() {
        std::vector<MenuItem> out;
        const auto menu = editor().mainMenuForTests();
        if (!menu) return out;
        std::map<platform::win::HMENU, int> counts;
        for (Long i = 1; i <= menu->Count().toLong(); ++i) {
            Variant item[] = {Variant(i)};
            MenuItem m;
            m.index = i;
            m.caption = toUtf8(menu->Caption(item).toText());
            m.menu = static_cast<platform::win::HMENU>(static_cast<uint32_t>(menu->hMenu(item).toLong()));
            m.position = counts[m.menu]++;
            Variant byIndex[] = {Variant(i)};
            m.offered = !m.caption.empty() && m.caption != "-" && !menu->Header(byIndex).toBool() &&
                        menu->Enabled(item).toBool();
            out.push_back(m);
        }
        for (MenuItem& child : out)
            for (const MenuItem& p : out)
                if (GetSubMenu(p.menu, p.position) == child.menu && child.menu) child.parent = p.index;
        // A submenu's parent is no command of its own.
        for (MenuItem& m : out)
            if (std::any_of(out.begin(), out.end(), [&](const MenuItem& c) { return c.parent == m.index; }))
                m.offered = false;
        return out;
    }
    // Opens the named popup menu as a user does: the main bar's button of
    // the print or save menu, a right click on the page or on a cell of the
    // menu's kind.
    void openMenu(const std::string& name) {
        if (name == "print" || name == "savelable") {
            pressButton(bar(editor().MainBar()), editor().picToolbar->hWnd(),
                        name == "print" ? u"print printermenu" : u"page save : menu");
            return;
        }
        if (name == "script") {
            // The page's menu opens at the press, and its loop takes the
            // release: a release awaited only after the menu had closed
            // would go to the cell under its chosen item.
            const POINT at = pageBackground();
            moveTo(at.x, at.y);
            xButton(3, true);
            xButton(3, false);
            return;
        }
        static const std::map<std::string, Long> kinds = {{"Picture", vlkCellEd::idPic},
                                                          {"Text", vlkCellEd::idTxt},
                                                          {"BarCode", vlkCellEd::idBarCode},
                                                          {"FXText", vlkCellEd::idFXText}};
        const std::string kind = name.rfind("design", 0) == 0 ? name.substr(6) : name;
        const Long i = kinds.count(kind) ? cellOfKind(kinds.at(kind)) : -1;
        if (i < 0) {
            ADD_FAILURE() << "no cell for the menu " << name;
            return;
        }
        const POINT at = *onView(i);
        click(at, 3);
    }
    // A press on a menu item from a step: the menu's own loop takes the
    // pointer and the button, so the step does not wait for them to arrive.
    static void pressInMenu(POINT at) {
        xMoveTo(at.x, at.y);
        xButton(1, true);
        xButton(1, false);
    }
    // Steps that wait for the menu, note its offered items, and click the
    // item of that caption (its submenu's parent first).
    std::vector<std::function<bool()>> chooseItem(const std::string& caption, std::vector<std::string>& offered) {
        auto target = std::make_shared<MenuItem>();
        auto shownSince = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        return {[this, caption, target, shownSince, &offered] {
                    if (!shownMenu()) return false;
                    // Given a moment to be on the screen where the core placed it.
                    if (!*shownSince) *shownSince = std::chrono::steady_clock::now();
                    if (std::chrono::steady_clock::now() - **shownSince < std::chrono::milliseconds(300)) return false;
                    const std::vector<MenuItem> items = menuItems();
                    offered.clear();
                    for (const MenuItem& m : items)
                        if (m.offered) offered.push_back(m.caption);
                    for (const MenuItem& m : items)
                        if (m.offered && m.caption == caption) *target = m;
                    if (target->index == 0) return true;  // judged by the caller
                    if (target->parent) {
                        const MenuItem& parent = items[size_t(target->parent - 1)];
                        RECT r{};
                        if (GetMenuItemRect(0, parent.menu, UINT(parent.position), &r)) pressInMenu(middle(r));
                    }
                    return true;
                },
                [target] {
                    if (target->index == 0) {
                        xTap(XK_Escape);
                        return true;
                    }
                    RECT r{};
                    if (!GetMenuItemRect(0, target->menu, UINT(target->position), &r)) return false;
                    pressInMenu(middle(r));
                    return true;
                }};
    }

    // ---- one press and what it showed

    struct Seen {
        bool shown = false;  // the row's effect showed
        std::vector<std::string> windows, menus, dialogs, portal, files, regions, lists, places;
        std::string text() const {
            std::ostringstream out;
            const auto list = [&](const char* what, const std::vector<std::string>& v) {
                if (v.empty()) return;
                out << "\n  " << what << ":";
                for (const auto& s : v) out << " [" << s << "]";
            };
            list("windows", windows);
            list("menus", menus);
            list("dialogs", dialogs);
            list("portal", portal);
            list("files", files);
            list("regions", regions);
            list("lists", lists);
            list("places", places);
            return out.str().empty() ? "\n  nothing" : out.str();
        }
    };
    // The editor's combo boxes that stand in its bars.
    std::map<std::string, forms::ComboBox*> combos() {
        return {{"cmbPageZoom", editor().cmbPageZoom}, {"cmbAlignment", editor().cmbAlignment}};
    }
    // The named regions of the screen a press may change.
    std::map<std::string, RECT> regions() {
        std::map<std::string, RECT> out;
        out["page"] = rectOf(editor().Page->hWnd());
        if (const ObjectRef current = editor().CurrentCell())
            if (auto* view = dynamic_cast<forms::Control*>(current.get()); view && view->hWnd())
                out["cell"] = rectOf(view->hWnd());
        out["features"] = rectOf(editor().grdFeature->hWnd());
        out["formatbar"] = rectOf(editor().kefRTFBar1->hWnd());
        out["editor"] = rectOf(host_.form->hWnd());
        return out;
    }
    // The current cell's place among the page's cells: "first", "last",
    // "between", or empty without one.
    std::string currentPlace() {
        const ObjectRef current = editor().CurrentCell();
        if (!current) return {};
        const Long i = model().CellIndex(current, Text());
        return i == 0 ? "first" : i == model().CellCount() - 1 ? "last" : "between";
    }
    // Presses the row's item and watches what comes until the row's effect
    // shows or the time is up; closes what opened.
    Seen press(const Press& p, const std::function<void()>& pressIt, std::vector<std::function<bool()>> then = {}) {
        reached_.clear();
        Seen seen;
        const std::set<std::string> windowsBefore = shownWindows();
        std::set<forms::Form*> formsBefore;
        for (forms::Form* f : forms::TheScreen()->Forms())
            if (f->hWnd() && IsWindowVisible(f->hWnd())) formsBefore.insert(f);
        const size_t dialogsBefore = dialogs_->asked.size();
        const size_t logBefore = portalLog().size();
        const std::vector<fs::path> filesBefore = filesUnder(folder());
        const std::string placeBefore = currentPlace();
        std::map<std::string, Grab> before;
        const auto areas = regions();
        for (const auto& [name, r] : areas) before[name] = grab(r);
        // Counted from the watch's first look: a menu's item is pressed by
        // the steps before it.
        std::optional<std::chrono::steady_clock::time_point> since;
        const auto elapsed = [&] {
            if (!since) since = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - *since;
        };
        // What shows now, kept in seen.
        const auto look = [&] {
            seen = {};
            for (const std::string& w : shownWindows())
                if (!windowsBefore.count(w)) seen.windows.push_back(w);
            // A form of a title shown before counts when it is another form.
            for (forms::Form* f : forms::TheScreen()->Forms())
                if (f->hWnd() && IsWindowVisible(f->hWnd()) && !formsBefore.count(f) &&
                    windowsBefore.count(toUtf8(GetWindowText(f->hWnd()))))
                    seen.windows.push_back(toUtf8(GetWindowText(f->hWnd())));
            if (shownMenu())
                if (auto menu = editor().mainMenuForTests())
                    for (Long i = 1; i <= menu->Count().toLong(); ++i) {
                        Variant item[] = {Variant(i)};
                        seen.menus.push_back(toUtf8(menu->Caption(item).toText()));
                    }
            for (size_t i = dialogsBefore; i < dialogs_->asked.size(); ++i) seen.dialogs.push_back(dialogs_->asked[i]);
            const std::string log = portalLog();
            std::istringstream lines(log.size() > logBefore ? log.substr(logBefore) : std::string());
            for (std::string l; std::getline(lines, l);) seen.portal.push_back(l);
            for (const fs::path& f : filesUnder(folder()))
                if (!std::binary_search(filesBefore.begin(), filesBefore.end(), f))
                    seen.files.push_back(fs::relative(f, folder()).string());
            for (const auto& [name, r] : areas)
                if (!stillShows(before[name])) seen.regions.push_back(name);
            for (const auto& [name, combo] : combos())
                if (combo->dropped()) seen.lists.push_back(name);
            if (const std::string place = currentPlace(); place != placeBefore) seen.places.push_back(place);
        };
        const auto shows = [&] {
            const std::string d = p.detail;
            const auto has = [&](const std::vector<std::string>& v) {
                return std::any_of(v.begin(), v.end(),
                                   [&](const std::string& s) { return s.find(d) != std::string::npos; });
            };
            switch (p.effect) {
                case Effect::Window: return has(seen.windows);
                case Effect::Menu: return has(seen.menus);
                case Effect::Dialog: return has(seen.dialogs);
                case Effect::Portal: return has(seen.portal);
                case Effect::File: return has(seen.files);
                case Effect::Region:
                    return std::find(seen.regions.begin(), seen.regions.end(), d) != seen.regions.end();
                case Effect::List: return std::find(seen.lists.begin(), seen.lists.end(), d) != seen.lists.end();
                case Effect::Place: return std::find(seen.places.begin(), seen.places.end(), d) != seen.places.end();
                case Effect::Nothing: return false;
            }
            return false;
        };
        // The forms the press opened, while they show.
        const auto opened = [&] {
            std::vector<forms::Form*> out;
            for (forms::Form* f : forms::TheScreen()->Forms())
                if (f->hWnd() && IsWindowVisible(f->hWnd()) && !formsBefore.count(f)) out.push_back(f);
            return out;
        };
        // Closes what the press opened: a menu by Escape, a form by its
        // cancel button or by Escape over it; what stays a while is ended
        // as its code would end it.
        const auto closeAll = [&](bool hard) {
            if (shownMenu()) xTap(XK_Escape);
            for (const auto& [name, combo] : combos())
                if (combo->dropped()) {
                    if (hard) combo->dropDown(false);
                    else xTap(XK_Escape);
                }
            for (forms::Form* f : opened()) {
                if (hard) {
                    ignoring([&] {
                        f->Hide();
                        f->Unload();
                    });
                } else if (forms::Control* cancel = f->cancelButton(); cancel && cancel->showing()) {
                    click(middle(rectOf(cancel->hWnd())));
                } else {
                    const RECT r = rectOf(f->hWnd());
                    moveTo(r.left + 4, r.top + 4);
                    xTap(XK_Escape);
                }
            }
        };
        bool done = false;
        std::chrono::steady_clock::time_point lastLook{};
        Steps s;
        s.steps = std::move(then);
        // Watched until the effect shows (a row that expects none watches a
        // while for anything), then what opened is closed.
        s.steps.push_back([&] {
            const bool timeUp = elapsed() > std::chrono::seconds(p.effect == Effect::Nothing ? 1 : 8);
            if (!timeUp && std::chrono::steady_clock::now() - lastLook < std::chrono::milliseconds(200)) return false;
            lastLook = std::chrono::steady_clock::now();
            look();
            seen.shown = shows();
            if (!timeUp && (p.effect == Effect::Nothing || !seen.shown)) return false;
            closeAll(false);
            return true;
        });
        std::optional<std::chrono::steady_clock::time_point> closing;
        s.steps.push_back([&] {
            const auto combosShut = [&] {
                const auto all = combos();
                return std::none_of(all.begin(), all.end(), [](const auto& c) { return c.second->dropped(); });
            };
            if (!shownMenu() && opened().empty() && combosShut()) return done = true;
            if (!closing) closing = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *closing > std::chrono::seconds(3)) closeAll(true);
            return false;
        });
        s.giveUp = [&] { closeAll(true); };
        withSteps(std::move(s), [&] {
            pressIt();
            spinUntil([&] { return done; }, 19000);
        });
        spinUntil([] { return false; }, 200);
        return seen;
    }

    void judge(const Press& p, const Seen& seen) {
        const bool shown = seen.shown;
        const std::string row = std::string(p.bar) + " \"" + p.item + "\" in " + p.state + ": " + effectName(p.effect) +
                                " \"" + p.detail + "\"";
        if (p.effect == Effect::Nothing) {
            // Nothing to see: no window, menu or box may come either.
            EXPECT_TRUE(seen.windows.empty() && seen.menus.empty() && seen.dialogs.empty())
                << row << " showed" << seen.text();
        } else if (p.fault) {
            EXPECT_FALSE(shown) << row << " is a known fault (" << p.fault << ") but now shows: drop its fault";
        } else {
            EXPECT_TRUE(shown) << row << " did not show; the press showed" << seen.text();
        }
    }

    void pressStates(bool inLayoutMode);

    const vlk::localportal::Catalogue catalogue_ = vlk::localportal::Catalogue::load(localportaltest::demoCatalogue());
    std::shared_ptr<DialogWatch> dialogs_;
    // The state reach() made, until the next press.
    std::string reached_;
};

// The rows of the states in layout mode, or of those outside it: two
// tests, so that the two halves run as CTest entries of their own, side by
// side where screens are free.
void PressEditor::pressStates(bool inLayoutMode) {
    ::Display* d = xdisplay();
    ASSERT_NO_FATAL_FAILURE(
        host_.start(signIn(), DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))));
    ASSERT_NO_FATAL_FAILURE(demoLabel());
    awaitShown(host_.form->hWnd(), rectOf(host_.form->hWnd()));

    // The states in the table's order.
    std::vector<std::string> states;
    for (const Press& p : kPresses)
        if ((std::string(p.state).rfind("layout", 0) == 0) == inLayoutMode &&
            std::find(states.begin(), states.end(), p.state) == states.end())
            states.push_back(p.state);
    ASSERT_FALSE(states.empty());
    // In each state: every shown button has its row (in one state), and
    // each row of the state is pressed there, the state reached again
    // before each press.
    for (const std::string& state : states) {
        SCOPED_TRACE(state);

        ASSERT_NO_FATAL_FAILURE(reach(state));
        for (const ShownBar& b : bars())
            for (const celledtest::BarButton& button : celledtest::buttonsOf(b.bar, b.box)) {
                const std::string command = toUtf8(button.command);
                const bool listed = std::any_of(std::begin(kPresses), std::end(kPresses),
                                                [&](const Press& p) { return p.bar == b.name && p.item == command; });
                EXPECT_TRUE(listed) << "{\"" << b.name << "\", \"" << command << "\", \"" << state
                                    << "\", Effect::?, \"?\"},  // shown but without a row";
            }
        for (const auto& shown : formatElements()) {
            const std::string& element = shown.first;
            const bool listed = std::any_of(std::begin(kPresses), std::end(kPresses), [&](const Press& p) {
                return p.bar == std::string("kefRTFBar1") && p.item == element;
            });
            EXPECT_TRUE(listed) << "{\"kefRTFBar1\", \"" << element << "\", \"" << state
                                << "\", Effect::?, \"?\"},  // shown but without a row";
        }
        for (const Press& p : kPresses) {
            if (p.state != state || isMenu(p.bar)) continue;
            SCOPED_TRACE(std::string(p.bar) + " " + p.item);
            ASSERT_NO_FATAL_FAILURE(reach(state));
            if (p.bar == std::string("kefRTFBar1")) {
                const auto elements = formatElements();
                const auto e =
                    std::find_if(elements.begin(), elements.end(), [&](const auto& x) { return x.first == p.item; });
                if (e == elements.end()) {
                    ADD_FAILURE() << "the text-format bar shows no " << p.item << " in " << state;
                    continue;
                }
                const RECT r = e->second;
                std::cout << "pressing " << p.bar << " \"" << p.item << "\" in " << state << std::endl;
                const Seen seen = press(p, [&] { click(middle(r)); });
                judge(p, seen);
                continue;
            }
            const auto shownBars = bars();
            const auto b =
                std::find_if(shownBars.begin(), shownBars.end(), [&](const ShownBar& s) { return s.name == p.bar; });
            if (b == shownBars.end()) {
                ADD_FAILURE() << p.bar << " does not show in " << state;
                continue;
            }
            std::cout << "pressing " << p.bar << " \"" << p.item << "\" in " << state << std::endl;
            const Seen seen = press(p, [&] { pressButton(b->bar, b->box, fromUtf8(p.item)); });
            judge(p, seen);
        }
        // The menus: each row's item chosen from its menu opened anew; every
        // item the menu offers has its row.
        std::map<std::string, std::vector<std::string>> offeredByMenu;
        for (const Press& p : kPresses) {
            if (p.state != state || !isMenu(p.bar)) continue;
            SCOPED_TRACE(std::string(p.bar) + " " + p.item);
            ASSERT_NO_FATAL_FAILURE(reach(state));
            std::cout << "pressing " << p.bar << " \"" << p.item << "\" in " << state << std::endl;
            std::vector<std::string> offered;
            const Seen seen = press(
                p, [&] { openMenu(p.bar); }, chooseItem(p.item, offered));
            if (std::find(offered.begin(), offered.end(), p.item) == offered.end()) {
                ADD_FAILURE() << "the menu " << p.bar << " in " << state << " offers no \"" << p.item << "\"";
                continue;
            }
            offeredByMenu[p.bar] = offered;
            judge(p, seen);
        }
        for (const auto& byMenu : offeredByMenu)
            for (const std::string& caption : byMenu.second) {
                const std::string& menu = byMenu.first;
                const bool listed = std::any_of(std::begin(kPresses), std::end(kPresses),
                                                [&](const Press& p) { return p.bar == menu && p.item == caption; });
                EXPECT_TRUE(listed) << "{\"" << menu << "\", \"" << caption << "\", \"" << state
                                    << "\", Effect::?, \"?\"},  // offered but without a row";
            }
    }
    // Layout mode left as a designer leaves it, before the host ends.
    ASSERT_NO_FATAL_FAILURE(reach("normal"));
}

TEST_F(PressEditor, OutsideLayoutModeEveryBarButtonAndMenuItemDoesWhatItsRowSays) { pressStates(false); }

TEST_F(PressEditor, InLayoutModeEveryBarButtonAndMenuItemDoesWhatItsRowSays) { pressStates(true); }

}  // namespace
}  // namespace everywindow
