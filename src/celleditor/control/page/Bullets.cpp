// Bullets of text cells: the cell's own bullet format (the field
// "FeatureBullet" of its content) inserted at the caret, a whole text rebuilt
// line by line with bullets, and the format bar's bullet questions.
#include <cmath>

#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/richtext/TextControl.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/layout/frmSettings.h"
#include "src/celleditor/documents/fill/RichTextEdits.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Operation.h"
#include "vlkGen/kefGeneric.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

constexpr TextView Bullet = u"FeatureBullet";

// The old bullet letter and its blank (or tab) begin a bullet line.
bool isBulletLine(TextView line) { return line.size() >= 2 && line[0] == u'l' && (line[1] == u' ' || line[1] == u'\t'); }

}  // namespace

Long ctlCellEdit::zzzAddBullet(TextControl& iControl, Long iCellIndex) {
    Operation op{ClassName, u"zzzAddBullet", [this] { raisePleaseTerminate(); }};
    vlkGen::zofStruc& codec = services_->struc();
    Text content;
    bool use = false;
    op.step([&] {
        content = PageCell().Content(iCellIndex);
        use = records::propertyBool(codec, content, Bullet, u"Use");
    });
    if (!use || op.left()) return 0;
    const Text characters = records::property(codec, content, Bullet, u"Characters");
    const Long count = Long(characters.size());
    Long caret = 0;
    op.step([&] { iControl.setBulletOption(true); });
    op.step([&] { caret = iControl.selStart(); });
    op.step([&] {
        iControl.setSelStart(caret);
        iControl.setSelLength(0);
        iControl.setSelText(u"x ");
    });
    op.step([&] {
        iControl.setSelStart(caret);
        iControl.setSelLength(1);
    });
    op.step([&] {
        iControl.setSelText(characters);
        iControl.setSelStart(caret);
        iControl.setSelLength(count);
    });
    op.step([&] {
        const Text face = records::property(codec, content, Bullet, u"FontName");
        if (!face.empty()) iControl.setSelFontName(face);
    });
    op.step([&] {
        if (!records::property(codec, content, Bullet, u"Size").empty())
            iControl.setSelFontSize(records::propertyNumber(codec, content, Bullet, u"Size"));
    });
    op.step([&] {
        iControl.setSelItalic(records::propertyBool(codec, content, Bullet, u"FontItalic"));
        iControl.setSelBold(records::propertyBool(codec, content, Bullet, u"FontBold"));
        iControl.setSelStrikethru(records::propertyBool(codec, content, Bullet, u"FontStrike"));
        iControl.setSelUnderline(records::propertyBool(codec, content, Bullet, u"FontUnderLine"));
    });
    op.step([&] {
        const double colour = records::propertyNumber(codec, content, Bullet, u"FontColor");
        iControl.setSelColor(std::isfinite(colour) ? Long(std::llround(colour)) : 0);
    });
    op.step([&] {
        iControl.setSelStart(caret + count + 1);
        iControl.setSelLength(0);
    });
    return count + 1;
}

void ctlCellEdit::ReplaceBulletsEnd(const Text& iText, Long iCellIndex) {
    if (iText.empty()) return;
    Operation op{ClassName, u"ReplaceBulletsEnd", [this] { raisePleaseTerminate(); }};
    struct Line {
        Text text;
        bool bullet;
    };
    std::vector<Line> lines;
    op.step([&] {
        size_t from = 0;
        while (from < iText.size()) {
            size_t end = iText.find(u'\n', from);
            const bool last = end == Text::npos;
            if (last) end = iText.size();
            Text line = iText.substr(from, end - from);
            // A carriage return before the line feed belongs to the break.
            if (!last && !line.empty() && line.back() == u'\r') line.pop_back();
            from = end + 1;
            const bool bullet = isBulletLine(line);
            lines.push_back({bullet ? line.substr(2) : line, bullet});
        }
    });
    op.step([&] { PageCell().Value(iCellIndex, true, Text()); });
    TextControl* control = nullptr;
    op.step([&] {
        control = &rtfView(com::invoke(PageCell().Control(iCellIndex), u"Index", com::VbGet).toLong())->textControl();
    });
    if (!control) return;
    // The model's replacement keeps the old paragraph breaks (control
    // words): the rebuilt lines start in an empty control.
    op.step([&] { control->setText(u""); });
    for (const Line& line : lines) {
        // An empty line, and a lone carriage return, never reach the text.
        if (line.text.empty() || line.text == u"\r") continue;
        Long caret = 0, inserted = 0;
        op.step([&] { caret = control->selStart(); });
        if (line.bullet) op.step([&] { inserted = zzzAddBullet(*control, iCellIndex); });
        op.step([&] { control->setSelText(line.text + u"\r\n"); });
        op.step([&] {
            control->setSelStart(caret + Long(line.text.size()) + inserted + 1);
            control->setSelLength(0);
        });
    }
    op.step([&] { PageCell().Value(iCellIndex, true, TextRTF(*control)); });
}

Integer ctlCellEdit::GetNumberLines(Long iHeight, const Text& /*iFontName*/, Integer /*iFontSize*/,
                                    Integer iLineMeasure, Integer iZoom) {
    Integer result = 0;
    Operation op{ClassName, u"GetNumberLines", [this] { raisePleaseTerminate(); }};
    op.step([&] { result = rtf::linesInHeight(iHeight, iLineMeasure, iZoom, Text(ClassName)); });
    return result;
}

void ctlCellEdit::kefRTFBar1_GetBulletState2(bool& State, Long hWnd) {
    Operation op{ClassName, u"kefRTFBar1_GetBulletState2", [this] { raisePleaseTerminate(); }};
    if (!currentCell_ || currentTextHandle_ == 0 || hWnd != currentTextHandle_) return;
    op.step([&] {
        Text text = PageCell().Cell(PageCell().CellIndex(currentCell_, Text()), 3);
        State = records::propertyBool(services_->struc(), text, u"CELL0\\FeatureBullet", u"Use");
    });
}

void ctlCellEdit::kefRTFBar1_ToggleBulletState2(bool& State, Long hWnd) {
    Operation op{ClassName, u"kefRTFBar1_ToggleBulletState2", [this] { raisePleaseTerminate(); }};
    if (!currentCell_ || currentTextHandle_ == 0 || hWnd != currentTextHandle_) return;
    op.step([&] {
        ObjectRef none;
        Action(u"bulletsettings", none, Text());
    });
    op.step([&] { kefRTFBar1_GetBulletState2(State, hWnd); });
}

void ctlCellEdit::bulletSettingsDialog(Text& ioContent) {
    Operation op{ClassName, u"bulletSettingsDialog", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        auto dialog = std::dynamic_pointer_cast<frmSettings>(parts_.dialogs->Create(u"frmSettings"));
        if (dialog) dialog->ShowDialog(ioContent);
    });
    op.step([&] { parts_.dialogs->Release(u"frmSettings"); });
}

}  // namespace vlkCellEd
