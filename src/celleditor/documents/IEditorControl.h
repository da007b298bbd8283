#pragma once
// What the label documents still use of the editor control that shows
// them (ctlCellEdit): its shared state, the objects it owns, the control
// procedures the document roads call, its text controls, and what they
// read of its page view, toolbars and windows. What a document tells the
// view is an event of DocumentView, what it asks its host goes through
// DocumentHost; neither is here. The control implements all three; the
// tests implement them once, as FakeEditor, and a document without an
// editor (LabelDocument) implements this one itself.
#include <memory>

#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace platform::richtext {
class TextControl;
}

namespace vlkGen {
class kefPrinter;
class kefMenu;
}

namespace platform::grid {
class IGrid;
}

namespace platform::script {
class ScriptControl;
}
namespace platform::forms {
class Form;
class PictureBox;
}

namespace vlkCellEd {

struct EditorState;
class ITemplateChooser;
class IPrintList;
class kefCell;

class VLKCELLED_TEST_VISIBLE IEditorControl {
public:
    using TextControl = platform::richtext::TextControl;

    virtual ~IEditorControl();

    // State and the objects the control owns.
    virtual EditorState& State() = 0;
    virtual kefCell& PageCell() = 0;  // the page model (mPageCell)
    virtual std::shared_ptr<vlkGen::kefPrinter> PrinterObject() = 0;
    // The control's template chooser, made from the outside-class table on
    // first use and kept; with iNew a fresh one the caller lets go after
    // use. Either way the control answers its events. Nothing while no
    // chooser class is registered.
    virtual std::shared_ptr<ITemplateChooser> TemplateChooser(bool iNew = false) = 0;
    // The print list the control made at its start; Nothing without one.
    virtual std::shared_ptr<IPrintList> PrintList() = 0;
    // The script engine page and cell scripts run in (scrScript), kept for
    // the control's life.
    virtual platform::script::ScriptControl& scrScript() = 0;

    // Control procedures.
    // Deletes all cells and the grips (while State().PageBeingCreated,
    // without the per-cell question).
    virtual void cellsDeleteAll() = 0;
    // What a deletion of all cells does before it deletes: no cell marked
    // or current, no grips.
    virtual void cellsUnmarkAll() {}
    virtual void cellsForAll(Long iMode) = 0;
    // Sets the page record's size (tenths of a millimetre) and the frame
    // flag (State().PageFrame) and lays out the view again.
    virtual void pageSetup(Long iWidth, Long iHeight, bool iFrame) = 0;
    virtual bool DesignMode() = 0;
    virtual void DesignMode(bool iValue) = 0;  // applies layout mode to cells, toolbars and windows
    virtual void Action(const Text& iCommand, ObjectRef& ioObject, const Text& iText) = 0;
    virtual void StartQuestion(Text& ioQuestion) = 0;
    virtual ObjectRef CurrentCell() = 0;  // the current cell's view control; Nothing for none
    virtual void SwapToCtl(const ObjectRef& iControl) = 0;
    // The whole rich text of a text control, and loading one into it.
    virtual Text TextRTF(TextControl& iControl) = 0;
    virtual void TextRTF(TextControl& iControl, const Text& iRTF) = 0;
    virtual Long zzzAddBullet(TextControl& iControl, Long iCellIndex) = 0;
    // Rebuilds a text cell's text (iText, its plain lines) as bullet lines.
    virtual void ReplaceBulletsEnd(const Text& iText, Long iCellIndex) = 0;
    virtual platform::Integer GetNumberLines(Long iHeight, const Text& iFontName, platform::Integer iFontSize,
                                             platform::Integer iLineMeasure, platform::Integer iZoom) = 0;
    // Shows a stored menu of the editor's menu object ("savelable": the
    // save menu) and runs the chosen item; nothing while the control has
    // no menus.
    virtual void privPopupMenu(const Text& /*iMenuName*/) {}

    // Text controls: the element of the control array RTF with a cell
    // view's Index (null when not loaded), whether a cell uses it, and the
    // hidden working controls.
    virtual std::shared_ptr<TextControl> RTF(Long iIndex) = 0;
    virtual bool RTFUsed(Long iIndex) = 0;
    // The client height in pixels of the cell view with that Index at the
    // current zoom: what the page shows of a text cell, whose text control
    // is twice as high for editing in place. -1 when the control keeps no
    // views of its own (the text control's height then stands for it).
    virtual Long CellViewHeight(Long /*iIndex*/) { return -1; }
    virtual TextControl& RtfFormater() = 0;
    virtual TextControl& TXTextControl1() = 0;
    virtual TextControl& TXTextControl2() = 0;

    // The page view (Page): whether it shows, and its zoom.
    virtual bool PageVisible() = 0;
    virtual platform::Currency ZoomFactor() = 0;
    // The page view's size in pixels (the preview takes it).
    virtual Long PageViewWidth() = 0;
    virtual Long PageViewHeight() = 0;

    // A toggle of the main bar (e.g. "AddPictureBox").
    virtual bool ButtonIsPressed(const Text& iKey) = 0;
    // The feature panel's grid (grdFeature).
    virtual std::shared_ptr<platform::grid::IGrid> FeatureGrid() = 0;
    // The form that holds the control's own controls of the pictogram panel:
    // the frame fraMarketting, the control arrays picPicture and chkPicture
    // inside it (element 0 made at design time, the others loaded as
    // needed), and the picture list box lstPicture. Their events go to the
    // documents' handlers. Null while the control has no panel.
    virtual platform::forms::Form* PanelForm() { return nullptr; }
    // The panel's ordering menu: the control's pictogram menu object (null
    // while it has none), and a menu of it shown at the mouse, answering
    // the chosen item's key ("" when dismissed) and running nothing. A name
    // without a stored menu shows the items just built.
    virtual std::shared_ptr<vlkGen::kefMenu> PictogramMenu() { return nullptr; }
    virtual Text privPopupPictogramMenu(const Text& /*iMenuName*/) { return {}; }

    // The feature drag: the cell view (the element of picCell) with the
    // index of a text control, null when there is none; and whether the
    // cells' frames are shown.
    virtual platform::forms::PictureBox* CellView(Long /*iIndex*/) { return nullptr; }
    virtual bool CellFramesShown() { return false; }

    // Windows.
    virtual Long hWnd() = 0;  // the control's window
    virtual bool LowMemory() = 0;
    virtual bool SearchWindowExists() = 0;  // the saved-label search window has been made
};

}  // namespace vlkCellEd
