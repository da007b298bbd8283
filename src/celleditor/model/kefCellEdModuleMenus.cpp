/*
 * Fills one menu object, again and again, with the menus of the label editor: each builder clears
 * it, adds its items and stores the result under a name such as "edit" or "designText". Most items
 * come from tables of Item and pass through a Builder, which runs each as a step of one Operation.
 * initMenu sets the owner window and image list and then runs the builders in turn. The print and
 * save menus also depend on the server's print groups and the user's rights. The pictogram menu is
 * set up and built separately, from a count of positions.
 */
#include "src/celleditor/model/kefCellEdModuleMenus.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/values/Variant.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefMenu.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using platform::ObjectRef;
using platform::Variant;
using vlk::common::Operation;

namespace {

constexpr char16_t Module[] = u"kefCellEdModule";
// Zero cannot stand for "no icon", since it is a real icon number: "page new" uses it.
constexpr Long NoIcon = -1;
// The user-rights library's write access, asked for resource 0.
constexpr Long WriteAccess = 0x40000000;
// Each of these two actions decides over one item of the save menu: the first over saving as a
// template, the second over saving to the product.
constexpr Long SaveTemplatesAction = 10200;
constexpr Long LabelEditorAction = 10109;

// One item of a menu table: its caption is the language text of that number
// or, with number 0, the fixed text. A parent is given by its key.
struct Item {
    Long text = 0;
    const char16_t* fixed = u"";
    Long icon = NoIcon;
    const char16_t* key = u"";
    // Empty puts the item at the top level. Otherwise it is the key of an item that stands earlier
    // in the same table.
    const char16_t* parent = u"";
    bool checked = false;
};

// A menu being built under the module's error handler: each item is one
// statement, and a builder that was left stores nothing more (a family of
// menus is one builder, so leaving it drops the rest of the family too).
class Builder {
public:
    // The menu object is shared by all builders, so it is cleared first; items of the menu built
    // before would otherwise be stored again under the new name. The menu and the sources are held
    // by reference and must outlive the builder.
    Builder(vlkGen::kefMenu& menu, const MenuSources& sources, const char16_t* procedure)
        : menu_(menu), sources_(sources), op_(Module, procedure) {
        op_.step([&] { menu_.Clear(); });
    }

    void add(const Item& item) {
        op_.step([&] {
            // The caption is looked up inside the step, so a language text that cannot be had
            // counts as an error of this one item.
            const Text caption = item.text ? sources_.text(item.text) : Text(item.fixed);
            // A parent goes out either as a text, meaning a key, or as a number. The number 0 is
            // the top level; buildPrintMenu uses a number to name an item by its position.
            const Variant parent = *item.parent ? Variant(Text(item.parent)) : Variant(Long(0));
            addItem(caption, parent, item.icon, item.checked, item.key);
        });
    }
    // Every item is a step of its own, so after an error in one the following items can still be
    // added if the answer is to go on.
    void add(std::initializer_list<Item> items) {
        for (const Item& item : items) add(item);
    }
    // An item whose caption or key is made while the menu is built.
    void add(const Text& caption, const Variant& parent, const Text& key) {
        op_.step([&] { addItem(caption, parent, NoIcon, false, key); });
    }
    // Runs other work, such as a question to the server, under the same handler as the items
    // around it.
    template <class Body>
    void step(Body&& body) {
        op_.step(std::forward<Body>(body));
    }
    void store(const char16_t* name) {
        op_.step([&] {
            Variant args[] = {Variant(Text(name))};
            menu_.Store(args);
        });
    }
    // Starts the next menu of the same family, under the same handler.
    void clear() {
        op_.step([&] { menu_.Clear(); });
    }

private:
    // All ways of adding an item end here. The eight arguments go by position; the empty text, the
    // 0 and the true are the same for every item.
    void addItem(const Text& caption, const Variant& parent, Long icon, bool checked, const Text& key) {
        Variant args[] = {Variant(caption), Variant(Text()), Variant(Long(0)), parent,
                          Variant(icon),    Variant(checked), Variant(true),  Variant(key)};
        menu_.AddItem(args);
    }

    vlkGen::kefMenu& menu_;
    const MenuSources& sources_;
    Operation op_;
};

void buildScriptMenu(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildScriptMenu");
    b.add({{0, u"- Script"},
           {0, u"Variablen zurücksetzen", 13, u"resetscriptparameters"},
           {0, u"alle Skripte ausführen", 13, u"executescripts"}});
    b.store(u"script");
}

void buildFormatMenu(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildFormatMenu");
    // The parent column alone decides where an item hangs, not the wording of its key: "alignment
    // pagehcenter" sits under "pagecenter", while "alignment left" sits under "alignment". Moving
    // a parent below its children would break the lookup by key.
    b.add({{3217, u"", NoIcon, u"clipboard"},
           {3218, u"", 11, u"copy"},
           {3219, u"", 12, u"paste"},
           {3220, u"", NoIcon, u"format"},
           {3221, u"", 13, u"alignment"},
           {3222, u"", NoIcon, u"alignment horizonmtal", u"alignment"},
           {3223, u"", 13, u"alignment left", u"alignment"},
           {3224, u"", 13, u"alignment hcenter", u"alignment"},
           {3225, u"", 13, u"alignment right", u"alignment"},
           {3226, u"", NoIcon, u"alignment vertical", u"alignment"},
           {3227, u"", 13, u"alignment top", u"alignment"},
           {3228, u"", 13, u"alignment vcenter", u"alignment"},
           {3229, u"", 13, u"alignment bottom", u"alignment"},
           {3230, u"", 13, u"equal"},
           {3231, u"", 13, u"equalwidth", u"equal"},
           {3232, u"", 13, u"equalheight", u"equal"},
           {3233, u"", 13, u"pagecenter"},
           {3234, u"", 13, u"alignment pagehcenter", u"pagecenter"},
           {3235, u"", 13, u"alignment pagevcenter", u"pagecenter"}});
    b.store(u"format");
}

// The recent-file entries join this menu later, below "recent".
void buildEditMenu(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildEditMenu");
    // The items from "page new" to "designmode" form the submenu of "page"; the two after them are
    // at the top level again. "recent" has to keep its key, as later entries are placed by it.
    b.add({{3186},
           {3187, u"", 13},
           {3188, u"", 20},
           {3189, u"", 20},
           {3190, u"", NoIcon, u"clipboard element"},
           {3191, u"", 11, u"copy element"},
           {3192, u"", 12, u"paste element"},
           {3193},
           {3194, u"", 18, u"Page setup"},
           {3195, u"", 13, u"grid setup"},
           {3196},
           {3197, u"", 13, u"alignment grid"},
           {3198, u"", 13, u"show grid"},
           {3199, u"", 13, u"show ruler"},
           {0, u"-Zoom"},
           {3200, u"", 21, u"zoom+"},
           {3201, u"", 22, u"zoom-"},
           {3202},
           {3203, u"", 13, u"page repaint"},
           {3204, u"", 13, u"page caption"},
           {3205, u"", 13, u"recent"},
           {3206, u"", 13, u"page"},
           {3207, u"", 0, u"page new", u"page"},
           {3208, u"", 2, u"page open", u"page"},
           {3209, u"", 1, u"page save", u"page"},
           {3210, u"", NoIcon, u"print", u"page"},
           {3211, u"", 3, u"print printer", u"page"},
           {3212, u"", 4, u"print list", u"page"},
           {3213, u"", 4, u"print preview", u"page"},
           {3214, u"", NoIcon, u"", u"page"},
           {3215, u"", 14, u"designmode", u"page"},
           {0, u"-"},
           {3216, u"", NoIcon, u"delete current"}});
    b.store(u"edit");
}

// The tail every element menu ends with: its element commands in layout
// mode (with the language text of its delete item), then its script.
void addElementItems(Builder& b, Long deleteText) {
    // The caption of the delete item differs by kind of element, but its key does not: pictures
    // pass 3239, bar codes 3156, and both text kinds 3244.
    b.add({{0, u"- Element"},
           {0, u"Eigenschaften", NoIcon, u"properties"},
           {0, u"In den Vordergrund", NoIcon, u"front"},
           {0, u"In den Hintergrund", NoIcon, u"back"},
           {deleteText, u"", NoIcon, u"delete current"}});
}
// Closes both the design and the plain menu of every element kind. For "Text" and "FXText" it is
// the whole menu.
void addScriptItems(Builder& b) { b.add({{0, u"- Skript"}, {0, u"Skript ausführen", NoIcon, u"execvbscript"}}); }

void buildPictureMenus(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildPictureMenus");
    // The design menu and the plain one share their keys but have language texts of their own;
    // only the design menu gets the element commands.
    b.add({{3236, u"", NoIcon, u"picture"}, {3237, u"", 13, u"picture clipart"}, {3238, u"", 2, u"picture load"}});
    addElementItems(b, 3239);
    addScriptItems(b);
    b.store(u"designPicture");
    b.clear();
    b.add({{3240, u"", NoIcon, u"picture"}, {3241, u"", 13, u"picture clipart"}, {3242, u"", 2, u"picture load"}});
    addScriptItems(b);
    b.store(u"Picture");
}

void addBarcodeKinds(Builder& b) {
    // EAN-13 carries its check mark whatever the cell's code.
    b.add({{0, u"EAN-13", NoIcon, u"barcode ean13", u"", true},
           {0, u"Code 39", NoIcon, u"barcode code39"},
           {0, u"Code 93", NoIcon, u"barcode code93"},
           {0, u"UPC-12", NoIcon, u"barcode upc12"}});
}

void buildBarCodeMenus(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildBarCodeMenus");
    b.add(Item{3152});
    addBarcodeKinds(b);
    b.add({{3153}, {3154, u"", NoIcon, u"barcode pattern ZADUzavidev1"}, {3155, u"", NoIcon, u"barcode pattern EAN"}});
    addElementItems(b, 3156);
    addScriptItems(b);
    b.store(u"designBarCode");
    b.clear();
    b.add(Item{3157});
    addBarcodeKinds(b);
    addScriptItems(b);
    b.store(u"BarCode");
}

// The groups of the server's answer to "printgroups", in its order; a
// record set's closing empty row names none.
std::vector<Text> printGroups(const Text& answer) {
    std::vector<Text> groups;
    // No answer and an answer that does not parse into a table both give an empty list, which
    // buildPrintMenu takes as "no groups".
    if (answer.empty()) return groups;
    // recarray works on local copies, so the caller's answer stays as it was. Only one column is
    // asked for, which is why the loop reads column 0.
    Text record = answer;
    Text columns = u"GroupName";
    LibraryServices services;
    const Variant table = services.struc().recarray(record, columns);
    if (!table.isArray()) return groups;
    const platform::VArray& rows = table.array();
    for (Long r = 0; r < records::tableRows(rows); ++r) {
        Text name = records::tableCell(rows, r, 0);
        if (!name.empty()) groups.push_back(std::move(name));
    }
    return groups;
}

void buildPrintMenu(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildPrintMenu");
    b.add({{3158}, {3159, u"", NoIcon, u"print printer"}, {3160, u"", NoIcon, u"print printlist"},
           {3161, u"", NoIcon, u"printlist"}});
    std::vector<Text> groups;
    // A question that fails leaves the menu without groups.
    b.step([&] { groups = printGroups(sources.ask(u"printgroups")); });
    // Without groups the third item stays a plain command and gets no entries below it, not even
    // the general one.
    if (!groups.empty()) {
        // Below the third item, which so becomes a submenu.
        const Variant third(Long(3));
        // The parent is named by position because its key does not single it out: the third item,
        // text 3160, has the key "print printlist", and this first entry takes the same one.
        // Adding an item above it in the table would shift the number. A group called Obst gets
        // the key "print printlist Obst".
        b.add(u"allgemeine Schilder", third, u"print printlist");
        for (const Text& group : groups) b.add(group, third, u"print printlist " + group);
    }
    b.add({{0, u"-"}, {0, u"An Lumivane übergeben", NoIcon, u"print - lumivane"}});
    b.store(u"print");
}

void buildSaveMenu(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildSaveMenu");
    b.add(Item{3162});
    // Both start as false, so a rights question that fails leaves its item out. Each is asked in
    // its own step and does not depend on the other's outcome.
    bool templates = false, labels = false;
    b.step([&] { templates = UserHoldsRight(SaveTemplatesAction, WriteAccess); });
    b.step([&] { labels = UserHoldsRight(LabelEditorAction, WriteAccess); });
    if (templates) b.add(Item{3163, u"", NoIcon, u"page save : template"});
    if (labels) {
        // The separator is needed only between two items. With both rights the menu is heading,
        // template, separator, product; with neither, just the heading is stored.
        if (templates) b.add(Item{0, u"-"});
        b.add(Item{3164, u"", NoIcon, u"page save : product"});
    }
    b.store(u"savelable");
}

void buildTextMenus(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildTextMenus");
    b.add(Item{3243});
    addElementItems(b, 3244);
    addScriptItems(b);
    b.store(u"designText");
    b.clear();
    // After clear() the second menu starts empty, so the element commands of "designText" do not
    // carry over into "Text".
    addScriptItems(b);
    b.store(u"Text");
}

void buildFXTextMenus(vlkGen::kefMenu& menu, const MenuSources& sources) {
    Builder b(menu, sources, u"buildFXTextMenus");
    b.add({{0, u"- Effekt-Text"}, {0, u"Erweiterte Eigenschaften", NoIcon, u"showfxproperties"}});
    addElementItems(b, 3244);
    addScriptItems(b);
    b.store(u"designFXText");
    b.clear();
    addScriptItems(b);
    b.store(u"FXText");
}

// Shared by the editor's menus and the pictogram menu, so both get their owner window and images
// the same way.
void setOwner(vlkGen::kefMenu& menu, Long ownerWindow, const ObjectRef& imageList) {
    Variant owner[] = {Variant(ownerWindow)};
    menu.let_hWndOwner(owner);
    Variant images[] = {Variant(imageList)};
    menu.let_ImageList(images);
}

}  // namespace

// The owner and the images are set once, ahead of all builders. The builders themselves could run
// in another order, since each one clears the menu before it adds anything.
void initMenu(vlkGen::kefMenu& menu, Long ownerWindow, const ObjectRef& imageList, const MenuSources& sources) {
    Operation op{Module, u"initMenu"};
    op.step([&] { setOwner(menu, ownerWindow, imageList); });
    op.step([&] { buildScriptMenu(menu, sources); });
    op.step([&] { buildFormatMenu(menu, sources); });
    op.step([&] { buildEditMenu(menu, sources); });
    op.step([&] { buildPictureMenus(menu, sources); });
    op.step([&] { buildBarCodeMenus(menu, sources); });
    op.step([&] { buildPrintMenu(menu, sources); });
    op.step([&] { buildSaveMenu(menu, sources); });
    op.step([&] { buildTextMenus(menu, sources); });
    op.step([&] { buildFXTextMenus(menu, sources); });
}

// Only prepares the menu object; its items come from BuilPictogramMenu, which needs the number of
// pictograms.
void initPictogramMenu(vlkGen::kefMenu& menu, Long ownerWindow, const ObjectRef& imageList) {
    Operation op{Module, u"initPictogramMenu"};
    op.step([&] { setOwner(menu, ownerWindow, imageList); });
}

void BuilPictogramMenu(vlkGen::kefMenu& menu, Long count) {
    // Empty sources will do, because every caption here is fixed or made on the spot and no
    // language text is looked up. They are declared before the builder, which keeps a reference to
    // them.
    const MenuSources none;
    Builder b(menu, none, u"BuilPictogramMenu");
    b.add(Item{0, u"- "});
    // Captions count from 1 and keys from 0: a count of 3 gives "verschiebe zu Position 1" to "3"
    // with the keys "MoveTo 0" to "MoveTo 2".
    for (Long i = 0; i < count; ++i)
        b.add(u"verschiebe zu Position " + platform::CStr(i + 1), Variant(Long(0)), u"MoveTo " + platform::CStr(i));
    // With a count of zero the menu holds just its heading, and nothing is stored under
    // "ordering".
    if (count > 0) b.store(u"ordering");
}

}  // namespace vlkCellEd
