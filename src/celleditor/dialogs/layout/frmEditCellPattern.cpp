// The cell-pattern macro editor on the forms toolkit. The keyword marking
// runs on the 500 ms timer but compares whole seconds of the date clock:
// a keyword is marked in the first tick at least two seconds (as the clock
// counts them) after the last key release in the pattern box.
#include "src/celleditor/dialogs/layout/frmEditCellPattern.h"

#include "platform/base/text/Strings.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/lists/ListBox.h"
#include "platform/gdi/text/StdFont.h"
#include "src/celleditor/dialogs/parts/DialogLayout.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/common/Operation.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefWindow.h"

namespace vlkCellEd {

namespace forms = platform::forms;
using platform::Integer;
using platform::Long;
using platform::Single;
using platform::Text;
using platform::TextView;
using platform::Trim;
using vlk::common::Operation;

namespace {

constexpr platform::gdi::OLE_COLOR PatternWindowColour = 0xE0E0E0, DescriptionColour = 0xC0FFFF;
constexpr char16_t Quote = u'"';
const Text NameGap(20, u' ');
// The price words are listed under "data", indented by this.
constexpr char16_t Indent[] = u"  ";

struct Keyword {
    const char16_t* word;
    Long textID;  // 0: the keyword is its own description
    const char16_t* description;
};

// The pattern language's keywords in the order listed.
constexpr Keyword KeywordTable[] = {
    {u"currency", 3068,
     u"dieses Feld soll eine W\u00E4hrung aufnehmen soll - W\u00E4hrungs-Kennzeichen werden hiermit geladen"},
    {u"strformat", 3069, u"formatiert den Wert dieses Feldes - weiterer Text wird als Format interpretiert"},
    {u"format", 3070, u"formatiert den Wert als W\u00E4hrung"},
    {u"euro", 3071, u"transformiert den aktuellen Wert in Euro"},
    {u"data", 3072, u"Kennzeichen f\u00FCr ein folgendes Merxon-Datenfeld (MDF)"},
    {u"  price", 3073, u"Merxon-Datenfeld \"PREIS\" bevorzugt den eigenen Preis"},
    {u"  ownprice", 3074, u"Merxon-Datenfeld \"Eigener PREIS\" erzwingt den eigenen Preis"},
    {u"  kefprice", 3075, u"Merxon-Datenfeld \"ZOZide PREIS\" erzwingt den offiziellen VK-Preis"},
    {u"tmlogo", 3076, u"Pfad zum aktuellen Marken-Logo"},
    {u"original euro", 3077, u"zeigt das Euro-Zeichen in der aktuellen Schriftart an"},
    {u"productpicture", 3078, u"Pfad zum aktuellen Artikel-Bild"},
    {u"Features01", 0, nullptr},
    {u"Features02", 0, nullptr},
    {u"Features03", 0, nullptr},
    {u"Features04", 0, nullptr},
    {u"Features05", 0, nullptr},
};

platform::ObjectRef patternObjectOf(forms::Control& control) {
    return std::static_pointer_cast<platform::com::Object>(control.shared_from_this());
}

// The name of a pattern list entry: its text before the first double
// quote, trimmed; the whole text trimmed when it has none.
Text entryName(const Text& entry) {
    LibraryServices services;
    Text rest = entry;
    return Trim(services.generic().GetWordX(rest, Text(1, Quote), true, false));
}

// The pattern of an entry: between its first two double quotes, trimmed;
// false when the entry has no second one.
bool entryPattern(const Text& entry, Text& pattern) {
    const size_t first = entry.find(Quote);
    if (first == Text::npos) return false;
    const size_t second = entry.find(Quote, first + 1);
    if (second == Text::npos) return false;
    pattern = Trim(TextView(entry).substr(first + 1, second - first - 1));
    return true;
}

}  // namespace

frmEditCellPattern::frmEditCellPattern(platform::ObjectRef language)
    : Form(u"frmEditCellPattern"),
      lstPattern(placed(add<forms::ListBox>(u"lstPattern"), 60, 60, 2175, 2925)),
      txtName(placed(add<forms::TextBox>(u"txtName"), 3120, 60, 1875, 285)),
      btnSaveCurrent(placed(add<forms::CommandButton>(u"btnSaveCurrent"), 5010, 60, 375, 285, u"OK")),
      txtString(placed(add<forms::TextBox>(u"txtString"), 2340, 690, 3045, 1035)),
      lstMakros(placed(add<forms::ListBox>(u"lstMakros"), 2340, 1785, 1500, 1200)),
      lblDescription(placed(add<forms::Label>(u"lblDescription"), 3885, 1785, 1500, 1200)),
      btnOK(placed(add<forms::CommandButton>(u"btnOK"), 2820, 3165, 1215, 315, u"&OK")),
      btnAbort(placed(add<forms::CommandButton>(u"btnAbort"), 4170, 3165, 1215, 315, u"&Abbrechen")),
      tmrStringHighlight(add<forms::Timer>(u"tmrStringHighlight")),
      language_(std::move(language)) {
    Caption(u"Preisschild-Makros");
    BorderStyle(forms::vbSizable);
    StartUpPosition(forms::vbStartUpManual);
    BackColor(PatternWindowColour);
    Width(5475);
    Height(4035);
    // Labels and the line take no focus: made after the boxes, they leave
    // the tab order as the boxes give it.
    placed(add<forms::Label>(u"lblCaption", nullptr, 0), 2340, 105, 735, 255, u"&Name :");
    placed(add<forms::Label>(u"lblCaption", nullptr, 1), 2340, 435, 735, 255, u"&Makro :");
    for (Integer i = 0; i < 2; ++i) lblCaption(i).BackStyle(forms::vbTransparent);
    placed(add<forms::Frame>(u"fraLine"), 60, 3060, 5325, 30).TabStop(false);
    btnSaveCurrent.Font()->Name(u"Arial");
    btnSaveCurrent.Font()->Size(platform::Currency::fromRaw(67500));
    txtString.MultiLine(true);
    for (forms::Control* c : {static_cast<forms::Control*>(&txtString), static_cast<forms::Control*>(&lstMakros)}) {
        c->Font()->Name(u"Courier New");
        c->Font()->Size(platform::Currency::fromRaw(82500));
    }
    lblDescription.BorderStyle(1);
    lblDescription.BackColor(DescriptionColour);
    lblDescription.WordWrap(true);
    btnAbort.Cancel(true);
    tmrStringHighlight.Interval(500);
    tmrStringHighlight.Enabled(true);
}

forms::Label& frmEditCellPattern::lblCaption(Integer index) const {
    return static_cast<forms::Label&>(control(u"lblCaption", index));
}

void frmEditCellPattern::Form_Load() {
    Operation op{u"frmEditCellPattern", u"Form_Load"};
    const platform::ObjectRef language = language_ ? language_ : hostLanguage();
    op.step([&] {
        Caption(languageText(language, 3062, Caption()));
        btnSaveCurrent.Caption(languageText(language, 3063, btnSaveCurrent.Caption()));
        btnOK.Caption(languageText(language, 3064, btnOK.Caption()));
        btnAbort.Caption(languageText(language, 3065, btnAbort.Caption()));
        lblCaption(0).Caption(languageText(language, 3067, lblCaption(0).Caption()));
        lblCaption(1).Caption(languageText(language, 3066, lblCaption(1).Caption()));
    });
    op.step([&] {
        const auto screen = forms::TheScreen();
        Move(Single(platform::Long((screen->Width() - Width()) / 2)),
             Single(platform::Long((screen->Height() - Height()) / 3)));
    });
    op.step([&] {
        keywords_.clear();
        lstMakros.Clear();
        for (const Keyword& k : KeywordTable) {
            const Text description = k.textID ? languageText(language, k.textID, k.description) : Text(k.word);
            keywords_.emplace_back(k.word, description);
            lstMakros.AddItem(k.word);
        }
    });
}

void frmEditCellPattern::Control_Click(forms::Control& sender) {
    if (&sender == &lstPattern) {
        Operation op{u"frmEditCellPattern", u"lstPattern_Click"};
        op.step([&] { showSelectedPattern(); });
    } else if (&sender == &btnSaveCurrent) {
        Operation op{u"frmEditCellPattern", u"btnSaveCurrent_Click"};
        op.step([&] { saveCurrent(); });
    } else if (&sender == &lstMakros) {
        Operation op{u"frmEditCellPattern", u"lstMakros_Click"};
        op.step([&] {
            const Integer row = lstMakros.ListIndex();
            if (row >= 0 && size_t(row) < keywords_.size()) lblDescription.Caption(keywords_[size_t(row)].second);
        });
    } else if (&sender == &txtString) {
        Operation op{u"frmEditCellPattern", u"txtString_Click"};
        op.step([&] { markKeyword(); });
    } else if (&sender == &btnOK) {
        Operation op{u"frmEditCellPattern", u"btnOK_Click"};
        op.step([&] { Events.raise(&frmEditCellPatternEvents::SaveRegToDB, lstPattern); });
    } else if (&sender == &btnAbort) {
        Hide();
    }
}

void frmEditCellPattern::Control_DblClick(forms::Control& sender) {
    if (&sender != &lstMakros) return;
    Operation op{u"frmEditCellPattern", u"lstMakros_DblClick"};
    op.step([&] { insertKeyword(); });
}

void frmEditCellPattern::Control_KeyPress(forms::Control& sender, Integer& keyAscii) {
    if (keyAscii != 0 || (&sender != &txtName && &sender != &txtString)) return;
    Operation op{u"frmEditCellPattern", sender.Name() + u"_KeyPress"};
    op.step([&] { saveCurrent(); });
}

void frmEditCellPattern::Control_KeyUp(forms::Control& sender, Integer&, Integer) {
    if (&sender != &txtString) return;
    lastKey_ = platform::Now();
    typed_ = true;
}

void frmEditCellPattern::Timer_Timer(forms::Control& sender) {
    if (&sender != &tmrStringHighlight) return;
    Operation op{u"frmEditCellPattern", u"tmrStringHighlight_Timer"};
    op.step([&] { markKeyword(); });
}

void frmEditCellPattern::showSelectedPattern() {
    const Integer row = lstPattern.ListIndex();
    if (row < 0) return;
    const Text entry = lstPattern.List(row);
    txtName.Text_(entryName(entry));
    Text pattern;
    if (entryPattern(entry, pattern)) txtString.Text_(pattern);
}

void frmEditCellPattern::saveCurrent() {
    const Text name = txtName.Text_();
    const Text entry = name + NameGap + Quote + txtString.Text_() + Quote;
    const Text wanted = Trim(name);
    for (Integer i = 0; i < lstPattern.ListCount(); ++i) {
        if (platform::equalsNoCase(entryName(lstPattern.List(i)), wanted)) {
            lstPattern.List(i, entry);
            return;
        }
    }
    lstPattern.AddItem(entry);
}

void frmEditCellPattern::insertKeyword() {
    const Integer row = lstMakros.ListIndex();
    if (row < 0) return;
    const Text text = txtString.Text_();
    const size_t caret = std::min<size_t>(size_t(txtString.SelStart()), text.size());
    const size_t after = std::min<size_t>(caret + size_t(txtString.SelLength()), text.size());
    const TextView all(text);
    txtString.Text_(Trim(Trim(all.substr(0, caret)) + u" " + Trim(lstMakros.List(row)) + u" " +
                         Trim(all.substr(after))));
}

void frmEditCellPattern::markKeyword() {
    if (!typed_ || platform::DateDiff(u"s", lastKey_, platform::Now()) <= 1) return;
    typed_ = false;
    if (txtString.SelLength() > 0) return;
    const Text text = txtString.Text_();
    const size_t caret = std::min<size_t>(size_t(txtString.SelStart()), text.size());
    const size_t blankBefore = TextView(text).substr(0, caret).rfind(u' ');
    const size_t start = blankBefore == Text::npos ? 0 : blankBefore + 1;
    const size_t end = text.find(u' ', start);
    if (end == Text::npos || end == start) return;
    const Text word = text.substr(start, end - start);
    const auto window = windowServices();
    Long row = window->InList(patternObjectOf(lstMakros), word, true);
    if (row < 0) row = window->InList(patternObjectOf(lstMakros), Indent + word, false);
    if (row < 0) return;
    lstMakros.ListIndex(Integer(row));
    txtString.SelStart(Long(start));
    txtString.SelLength(Long(word.size()));
}

}  // namespace vlkCellEd
