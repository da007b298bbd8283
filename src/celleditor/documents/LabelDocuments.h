#pragma once
// The document side of the label editor: the procedures that load, write,
// fill and convert the label of one editor control, working on the
// control's state and page model through IEditorControl, asking their host
// through DocumentHost and telling the view what changed through
// DocumentView. One object per editor control (or per LabelDocument). Each road lives in its own source file (the label
// document text here in LabelDocumentText.cpp); in test builds some
// procedures also record their calls (`pending`, PendingProcedures.cpp), so
// that tests follow the documents' roads.
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "platform/base/values/Values.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace platform {
class VArray;
}

namespace platform::richtext {
class TextControl;
}

namespace platform::script {
class ScriptControl;
}
namespace platform::forms {
class Control;
class DataObject;
}

namespace vlk::common {
class Operation;
}

namespace vlkGen {
class __kefPrinter;
class kefGeneric;
class kefPrinter;
}

namespace vlkData {
class kefDataGrid;
}

namespace vlkCellEd {

class IEditorControl;
class DocumentHost;
class DocumentView;
class clsPictograms;
class frmLoadPictograms;
class vlkCacheCollection;
class frmVorschau;

class VLKCELLED_TEST_VISIBLE LabelDocuments {
public:
    LabelDocuments(IEditorControl& editor, DocumentHost& host, DocumentView& view);
    ~LabelDocuments();
    LabelDocuments(const LabelDocuments&) = delete;
    LabelDocuments& operator=(const LabelDocuments&) = delete;

    // The label document text.
    // The document of the current label: with iTemplateOnly no product
    // properties, "EAN" only with iWithEAN; iClearPatternValues empties the
    // pattern-made contents of the cells. Changes nothing.
    Text GetCompleteCell(bool iTemplateOnly, bool iWithEAN, bool iClearPatternValues);
    // Builds the page from a label document (plain or compressed; ioText
    // comes back decompressed, with "EAN" added when a product is kept).
    void LoadFromString(Text& ioText, bool iKeepLabelID, bool iKeepContent, bool& ioKeepProduct,
                        bool& ioNoProductQuestion, const Text& iFileName);
    // The page properties and the cells of a document; LoadFromString's.
    void BuildPageFormat1(Text& iText, const Text& iFileName);
    // A new label from the current template (true) or a blank A4 page.
    void NewPage(bool iFromTemplate);
    // Empties the page record but keeps template, format, size, author and
    // frame zone.
    void ResetPage();
    // The caption of a template file; a text that is no path unchanged.
    Text TemplateCaption(const Text& iPath);
    // Makes the text the page caption and shows it above the page.
    void cellsInputDescription(Text& ioCaption);

    // Cell patterns (CellPatterns.cpp).
    // Evaluates the pattern of cell iCellIndex (0-based) into the cell's
    // value; without ioApply, or with an empty pattern, the cell takes back
    // its template value.
    void privReplWithPatSUB1(Long iCellIndex, const Text& iPattern, bool& ioApply);
    // The pass over all cells with the page and cell scripts; ioSkipScripts
    // comes back true when it was, or when a script's question was cancelled.
    void privReplaceWithPattern(bool iAllPatterns, bool iOnlyWithPattern, bool iSkipPatterns, bool& ioSkipScripts);
    // Copies the customer's named patterns from the server into the settings.
    void GetPatternFromDataBase();
    // The five entity codes "[[amp]]" ... "[[apos]]" as their characters.
    Text ReplaceEntities(Text& ioText);
    // The editor's handlers of the page model's pattern events.
    void mPageCell_PatternChanged(Long iPageCellIndex, const Text& iOldPattern, const Text& iNewPattern);
    void mPageCell_UpdatePattern(Long iPageCellIndex, const Text& iPattern);

    // Template conversion (TemplateConversion.cpp).
    // The template's document carrying the label's cell contents.
    Text ConvertWithTemplate(const Text& iLabel, const Text& iTemplate, bool iMatchByPosition, bool iRebuildRichText);
    // Lets the user pick a template and moves the label on the page onto it.
    void ConvertCurrentLabel();
    Text zzzNormFldNames(const Text& iName, const Text& iPattern);
    Text zzzNormFldPattern(const Text& iPattern);
    // Every "\fs" size of the rich text divided by iFactor, halves to even.
    Text zzzTransformRTFFontSizes(const Text& iRTF, double iFactor);

    // Script parameters in the label document (the struc "Parameters").
    Text SerializeCacheCollection(vlkCacheCollection& iCollection);
    void DeSerializeCacheCollection(vlkCacheCollection& ioCollection, Text& iStruc);
    // Adds the host's values (the struc "Parameters" of "Parameter" fields
    // named by their property "Name") to the page's parameters.
    void LoadPageParameters(Text& iText);

    // Page and cell scripts (ScriptRunner.cpp).
    // Runs one script: ioIndex -1 to -4 a page script, 0 and above a cell's;
    // an empty ioScript takes the stored one; a Nothing engine is the
    // editor's own. Header lines are asked (each is "1" with ioValidate),
    // values and cell names substituted; a cancelled question sets ioStop
    // and nothing runs. A failing script is reported in the script error
    // window unless validating. Nothing runs in logout mode.
    void ExecuteVBScript(Long& ioIndex, bool& ioValidate, Text& ioScript, ObjectRef& ioEngine, bool& ioStop);
    // The value of a script parameter: the stored one, else the user's
    // answer in the price window (stored unless oCancelled).
    Text zzzQueryParameterValue(Text& iKey, Text& iPrompt, Text& iDefault, platform::script::ScriptControl& iEngine,
                                bool& oCancelled);
    // The property window's script editor: a syntax check in the engine it
    // gives, or in the editor's own when it gives none, handed back in
    // ioScriptHost for the editor to read its error; and a real run in the
    // editor's engine for the element the script belongs to. An empty text
    // has nothing to check or run (no stored script stands in for it).
    void mPropertyForm_ValidateScript(const Text& iScript, ObjectRef& ioScriptHost);
    void mPropertyForm_TestScript(const Text& iScript, ObjectRef iScriptHost, Long iElementIndex);

    // Label files, templates and data paths (LabelFiles.cpp).
    // Opens what a label address names: a label file, a server label, a page
    // command in angle brackets; an empty text asks the template chooser and
    // comes back as its answer. iDifferentTemplate goes to the server loader.
    void LoadLable(Text& ioText, bool iDifferentTemplate);
    // Loads a label file; empty or "false" asks for one in the open dialog,
    // a bare name is taken from the template folder. A missing file is passed
    // over (a silent one refused); one that cannot be read is refused before
    // the page loses anything.
    void LoadFromFile(const Text& iPath);
    // Writes the current label to a file; a text that is no full path asks
    // in the save dialog. Needs the right to save label templates.
    void SaveToFile(const Text& iPath, bool iAsTemplate, bool iWithEAN);
    // A stored template or picture path resolved against the installation's
    // folders: the path found, the text unchanged, "" (unresolved, not
    // asked) or "<<DELETE>>" (unresolved, the user agreed to remove it).
    Text ReplaceDataPath(const Text& iPath, bool iAskDelete);
    // A printer cell text whose file picture's path has been resolved.
    Text TranslateCellPath(const Text& iCellText, Long iCellNumber);
    // The replacement template of an old template's file name; "" for none.
    Text GetRightTemplate(const Text& iTemplateFileName);
    // The search window's question for a template's title: the template path
    // comes back as the template's caption.
    void GetTemplateTitle(Text& pbkQuestionAndData);

    // Prices and currencies (Prices.cpp).
    // Sets the page price and currency (unless Stop comes back true) and the
    // product record's price and currency cells; without iNoDialog the user
    // types the price in the default currency, and 0 or cancel sets Stop.
    void SetPrice(platform::Currency& ioPrice, Long& ioCurrencyID, bool iNoDialog, bool& ioStop);
    // The server's currency table and the customer's default currency, at
    // the editor's start.
    void ExpandCurrencies();
    // A floating-rate currency of the table gets no euro rate (0) while
    // "NoNonEuroCurrencies" is set. iTable: rows of the nine currency columns.
    void zzzUpdateCurrencyEuroFactor(const platform::VArray& iTable, Long iCurrencyID);
    // The text controls' KeyPress and LostFocus: Enter (and "|") in a price
    // cell sets the typed price and renders every price cell again.
    void RTF_KeyPress(platform::Integer iIndex, platform::Integer& ioKeyAscii);
    void RTF_LostFocus(platform::Integer iIndex);
    // The text without thousands separators (1.234,56 and 1,234.56).
    Text zNormalizePrice(Text& ioText);
    // The euro price point of a price text: "€ " and the whole units + 0.99.
    Text ChangePrice(Text& ioText);
    // Writes a euro price into every text cell whose pattern holds "§Euro§".
    void cellReplaceEUR(Text& ioPrice);
    // The rich text with " e " appended, its "e" in the euro symbol font.
    Text cellAppendEUR(Text& ioRTF);

    // Product fill (ProductFill.cpp).
    // Asks the server for the product of the EAN and fills the page with it:
    // caption, currency and price, the pattern pass, the feature grid and
    // the pictograms. An EAN that is no plain number asks nothing.
    void FillWithProduct(const Text& iEAN, bool iKeepLabelID, bool iOwnPrice, bool iKeepContent, bool iNoPatterns,
                         bool iKeepParameters);
    // Fills cells from a host's values by mapping or logic name, lists as
    // bullet lines, and spreads "FeatureTxt" over the feature cells.
    void FillPageWithExternalValues(Text& ioValues);
    // The page without product: no record, names or code, price 0, currency 0.
    void ClearCurrentPageProduct();
    // The record's column count plus the column's position among the
    // product record's names (exact case); -1 for a missing column.
    Long GetRecFieldIndex(const Text& iRecord, const Text& iColumn);
    // The server's label store (ServerLabels.cpp).
    // Loads a stored label: ioText is a label id or "db." and a label name,
    // either optionally followed by "|" and a price-tag pool's name.
    // iDifferentTemplate lets the user move it onto another template, a
    // non-empty iReplaceTemplate moves it onto its replacement template.
    void LoadFromDB(Text& ioText, bool iDifferentTemplate, const Text& iReplaceTemplate);
    // Stores the current label under a name or a save question record;
    // iPoolIDs NoPoolChange leaves its pools alone.
    static constexpr char16_t NoPoolChange[] = u"<nochange>";
    void SaveToDB(const Text& iText, bool iAsTemplate, bool iWithEAN, const Text& iPoolIDs);

    // The save road (SaveRoad.cpp). ioText: "" asks the template chooser,
    // ": product" the save dialog, ": template" the chooser for a template,
    // ": menu" the save menu (layout mode) or the product road, ":" and
    // another word saves under the rest, any other text saves under it (a
    // template into a file, a label into the server under its bare name).
    // On return ioText is the target used, ioAsTemplate how it was saved.
    void SaveLable(Text& ioText, bool& ioAsTemplate);
    // Offers to save a changed label through the product road.
    void SaveIfChanged();

    // The host's commands that only change the document (DocumentCommands.cpp),
    // as the command language words them: "SetPrice <price> [<currency>]",
    // "FillWithProduct <ean>", "FillWithExternalValues <values>",
    // "LoadParameters <parameters>", "SetLableName <caption>",
    // "SetCustomerProductCode <code>", "executescripts" and
    // "resetscriptparameters". False for any other command, which is left
    // to the editor.
    bool DocumentCommand(const Text& iCommand);

    // Page printing and print lists (PagePrinting.cpp).
    // The page as output: iToList sends it to the print list (ioMode
    // "print": ioMode comes back as the list's error text, empty when the
    // label was added), or, with ioMode "updprintjob", replaces the stored
    // print job iJobWord; otherwise the printer object draws it at iScale
    // (iJobWord "lumivane": without the print dialog).
    void PrintPage(platform::Currency iScale, bool iToList, Text& ioMode, const Text& iJobWord);
    // The printer object's job name, and the job word of a print without the
    // print dialog.
    static constexpr char16_t PrintJobName[] = u"Label-Pro - PrintJob";
    static constexpr char16_t NoDialogWord[] = u"lumivane";
    // The printer object's events: a cell text naming a missing file gets
    // its path resolved; a picture cell whose source is "event" gets its
    // picture box (Nothing when none could be had).
    void mPrinterObject_PrePrintCell(Text& ioCellText);
    ObjectRef mPrinterObject_GetPictureBox(const Text& iIdentifier);
    // The handler the editor connects to its printer object's events.
    std::shared_ptr<vlkGen::__kefPrinter> PrinterEvents();
    // The pictogram id of a pictogram address: its last part without
    // "PIC_" and ".png"; empty without "/".
    static Text GetURLPicID(const Text& iAddress);

    // Picture export and preview (PictureExport.cpp).
    // The page drawn into the preview window at the page view's size, after
    // the print dialog; the window is made once and kept.
    void preView();
    // The page as a JPEG picture for a digital price display, as the user
    // sets it up in the export dialog; the server hears of the export.
    void PrintToPictureFile();
    // The picture name the export proposes for a product name: without the
    // characters no file name holds, at most 255 bytes in UTF-8 with ".jpg",
    // cut between characters.
    static Text ExportFileName(const Text& iName);
    // Pictograms (Pictograms.cpp). A pictogram cell's pattern is
    // "= Pictogram" and a number n from 1 to 101: the cell shows the n-th
    // ticked pictogram of the product's list.
    // The product's pictogram list, made on first use.
    clsPictograms& Pictograms();
    platform::Integer PictogramCount();
    // The address of the ticked pictogram of rank iIndex (0-based); "" for none.
    Text SelectedPicture(Long iIndex);
    // The product's pictograms from the server into the list and the panel.
    void LoadPictograms(const Text& iEAN);
    // Lays out the panel: a picture box and a check box per pictogram, in
    // the columns of the panel settings; the progress window while loading.
    void PictogramsRepaint();
    // Empties the list and the panel.
    void PictoGramsClear();
    // At least one cell of the page is a pictogram cell.
    bool PictogramsInLabel();
    // False when a number below the highest one has no cell; oIndex is that
    // number - 1.
    bool PictogramMacrosOK(platform::Integer& oIndex);
    bool PictogramMacrosOK();
    // Every pictogram cell takes the address of its ticked pictogram.
    void UpdatePictogramsInLabel();
    // The list sorted back so that the ticked pictograms match the cells of
    // a label just read.
    void UpdatesPictogramsFromLable();
    // The file of a picture address: a pictogram's or a web picture's file
    // in the temporary folder (fetched when missing), anything else as it is.
    Text GetPicturePath(const Text& iAddress);
    // The file name of a web address: its digest and ".tmp"; "" without "/".
    Text GetURLFIleName(const Text& iAddress);
    // Shows the picture list box at the mouse.
    void LoadFromPicList();
    // The handlers of the panel and the picture list box.
    void chkPicture_Click(platform::Integer Index);
    void picPicture_MouseDown(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                              platform::Single X, platform::Single Y);
    void picPicture_DragDrop(platform::Integer Index, platform::forms::Control& Source, platform::Single X,
                             platform::Single Y);
    void lstPicture_Click();
    void lstPicture_DblClick();
    void lstPicture_KeyDown(platform::Integer& KeyCode, platform::Integer Shift);
    void lstPicture_LostFocus();

    // The feature grid (FeatureGrid.cpp). Rows on top of the product's
    // features: a heading, the product group, colour, warranty and the
    // dimensions found among the features.
    void AddSpecialRows(const Text& iHeadOfWGr, const Text& iNameOfColor, const Text& iWarranty);
    // The grid's handlers. The mouse comes in twips of the grid's client
    // area. A press picks rows (Shift a range from the last press, Ctrl one
    // more); a move of the left button far enough across drags the picked
    // rows' texts onto text cells, which show still pictures meanwhile.
    void grdFeature_MouseDown(platform::Integer Button, platform::Integer Shift, platform::Single X,
                              platform::Single Y);
    void grdFeature_MouseMove(platform::Integer Button, platform::Integer Shift, platform::Single X,
                              platform::Single Y);
    void grdFeature_MouseUp(platform::Integer Button, platform::Integer Shift, platform::Single X,
                            platform::Single Y);
    void grdFeature_DblClick();
    void grdFeature_DrawCell(Long hDC, Long Row, Long Col, Long Left, Long Top, Long Right, Long Bottom);
    void grdFeature_OLEStartDrag(platform::forms::DataObject& Data, Long& AllowedEffects);
    // The end of a drag over the page: cell frames and text controls shown
    // again as the cells use them.
    void grdFeature_OLECompleteDrag(Long& ioEffect);
    // "ShowFeatures" and "Marketing" switch the panel between the grid and
    // the pictograms.
    void ToolbarFeatures_ButtonClick(Long iIndex, Long iState, const Text& iKey);

    // The feature grid back to its one row.
    void ClearFeatureGrid();

#ifdef VLK_TESTING
    // Test seams of the procedures that record their calls: where they go
    // ("Name(arg,...)", flags as True/False; SelectedPicture records its
    // calls too), and what they answer. The script runner records each run
    // there too, so the order of the runs can be checked.
    struct PendingAnswers {
        // FillWithProduct only records its call (the reader's tests).
        bool recordProductFill = true;
        // LoadFromDB only records its call (the label opener's tests).
        bool recordLabelStore = true;
    };
    std::function<void(const Text&)> recordPending;
    PendingAnswers pendingAnswers;
    // The record the printer object is handed on the direct road.
    std::function<void(const Text&)> recordPrinted;
    // Cells page printing takes as hidden: the page model itself never
    // hides one (its Visible is always true).
    std::set<Long> hiddenCells;
    // The generic library's object the documents use (the editor's start
    // sets up its default currencies).
    vlkGen::kefGeneric& generic();
    // The preview window once the preview has made it.
    std::shared_ptr<frmVorschau> previewWindow() const;
    // The pictogram panel's progress window as the host shows it, made on
    // first use.
    frmLoadPictograms& pictogramProgress();
#endif

private:
    // The error handler of one procedure of the editor control.
    vlk::common::Operation operation(TextView procedure);
    void pending(const Text& iCall);
    // Text iTextID of the host's language object.
    Text text(Long iTextID);
    // The server's answer to a question through the data library's session
    // (no file, no object); empty when nothing came back.
    Text serverCall(const Text& iQuestion);
    // A message in the host's plain box captioned "Veltmark Brindlet";
    // none in silent mode, which answers 0.
    Long plainMessage(const Text& iText, Long iStyle = 0);
    // Refuse and RefuseEach on the document's host and state.
    Text refuse(Long iTextID, std::initializer_list<Text> iInserts = {}, bool iShowBox = true);
    void refuseEach(Long iTextID, const std::vector<Text>& iInserts);
    // A label file's text, decompressed when it is no structured record;
    // empty for a web address, which is never opened as a file, and for a
    // missing file.
    bool labelFileExists(const Text& iPath);
    Text labelFileText(const Text& iPath);
    // A label document this editor reads: a whole structured record (not
    // cut short) of "CellVersion" 1. Plain text: decompress first.
    bool isLabelDocument(const Text& iText);
    // Replaces a label file by the document, never leaving it half written.
    void writeLabelFile(const Text& iPath, const Text& iDocument);
    // The signed-in user holds the access bits for the action (resource 0),
    // as the user-rights library answers.
    bool userRight(Long iAction, Long iAccess);
    // The text control of a text cell (the element of RTF with the cell
    // view's Index); null when the cell has none loaded.
    std::shared_ptr<platform::richtext::TextControl> textControlOf(Long iCellIndex);
    // The cell whose view is element iIndex of the view arrays; -1 for none.
    Long cellOfElement(Long iIndex);
    // The Index of a cell's view in the view arrays; -1 for a cell without one.
    Long viewIndexOf(Long iCellIndex);
    // A text control's format setting, read (TCM_GETFORMAT) or given back.
    static Long sendFormat(platform::richtext::TextControl& control, unsigned iMessage, Long iSetting);
    // The host's price words ("2,49 EUR") as the page's price and currency,
    // or refused with why; the price cells follow the price taken.
    void SetHostPrice(vlkGen::kefGeneric& gen, Text& ioArgs);
    // The product record's price and currency cells take Price and CurrencyID.
    void keepProductRecordInStep();
    // Every price cell rendered again from the page price.
    void renderPriceCells();
    // Every text cell's position in the model with its text control.
    void forEachTextCell(const std::function<void(Long, platform::richtext::TextControl&)>& action);

    // A path a stored label names is read only inside the folders "data"
    // and "labletemplate".
    bool storedLabelPathAllowed(const Text& iPath);
    // The own price of the product sent to the server, the old national
    // currencies converted into the euro.
    void sendOwnPrice(const Text& iEAN, const platform::Currency& iAmount);
    // The feature grid filled by the data library's grid filler.
    void fillFeatureGrid(const Text& iEAN, Long iCountry, const Text& iWGrID, const Text& iFGrID);
    // The feature grid's feature lines (its rows below a heading) spread
    // over the page's feature cells, as a host's outside values spread them.
    void spreadGridFeatures();
    // FillPageWithExternalValues without its check for cut text, for a
    // fill that checks once at its own end.
    void placeExternalValues(Text& ioValues);
    // The mapping of the feature cells and the outside values' feature list.
    static constexpr TextView FeatureMapping = u"FeatureTxt";
    // One feature line at the insertion point, with the cell's bullet when
    // its bullet word is "true"; the insertion point goes behind it.
    void placeFeatureLine(platform::richtext::TextControl& control, Long iCellIndex, const Text& iText,
                          const Text& iBullet);

    // A cell of the page shows the product's price ("data price" and its kin).
    bool hasPriceCell();
    // A host's silent series neither prints, exports nor stores a label
    // without cells, with placeholders (a product the server did not know,
    // a text cell still showing "Text:"), whose price cell would show 0 or
    // whose barcode cannot be drawn: true once the refusal is recorded.
    // Outside silent mode nothing is withheld.
    bool seriesWithholds();
    // The first text cell whose text is the placeholder "Text:"; -1 for none.
    Long placeholderCell();
    // A silent print goes on without the picture files its picture cells
    // and background name but that are missing; each is recorded.
    void recordMissingPictures();
    // The first text cell whose text does not fit it whole: its index and
    // the text from the first line left out; false when every text fits.
    bool cutTextCell(Long& oCell, Text& oLine);
    // Records that refusal (4755) for the cell found, in a box only when
    // iShowBox (a print; never a fill or a save, never while typing).
    void refuseCutText(bool iShowBox);
    // The first barcode cell whose code its symbology cannot carry (a
    // wrong check digit, a character the code has no pattern for): its
    // index and code.
    bool uncodableBarcode(Long& oCell, Text& oCode);
    // Page printing: the print list entry of the page, and that entry
    // wrapped into a main record with the background picture.
    Text printListEntry(bool iFrames);
    Text wrapEntry(vlkGen::kefPrinter& iPrinter, const Text& iEntry);
    void printToList(Text& ioMode, const Text& iJobWord, Text iEntry, vlkGen::kefPrinter& iPrinter);
    void printDirect(platform::Currency iScale, const Text& iJobWord, const Text& iEntry, bool iFrames);
    // The picture file of a web address or pictogram address (iKeep comes
    // back true for a pictogram, whose file stays).
    Text webPictureFile(const Text& iAddress, bool& oKeep);
    // Addresses of the pictogram service, and their files in the temporary
    // folder, fetched through the data library when missing.
    bool isPictogramAddress(const Text& iAddress);
    Text pictogramFile(const Text& iAddress, const Text& iLogin);
    // The address's MD5 digest in Base64 with "_" for "/": no part of an
    // address ever reaches the file system.
    Text addressDigest(const Text& iAddress);
    // A web address fetched into a new file; "" when it could not be made.
    Text fetchWebPicture(const Text& iAddress, const Text& iFile);
    static bool isWebAddress(TextView iPath);

    // Pictograms: the cells with their numbers, in the model's order; a
    // picture into a picture box of the panel; the progress window.
    void forEachPictogramCell(const std::function<void(Long, Long)>& action);
    void loadPictogramPicture(platform::forms::Control& iBox, const Text& iAddress);
    void hidePictureList();


    // The page's cells built from a page record: reset from the kept
    // template when LoadFromFile found the same template again, else read
    // anew (and kept when a template file was read).
    void buildCells(Text& iText, const Text& iFileName);

    IEditorControl& editor_;
    DocumentHost& host_;
    DocumentView& view_;
    LibraryServices services_;
    // The template file read last, with its page as first built from it.
    struct KeptTemplate;
    std::shared_ptr<KeptTemplate> keptTemplate_;
    // While LoadFromFile reads a file: its bytes, and whether the page is
    // reset from the kept template.
    Text fileBytes_;
    bool resetFromKept_ = false;
    std::shared_ptr<vlkData::kefDataGrid> featureFiller_;
    struct PictureCache;
    std::unique_ptr<PictureCache> pictureCache_;  // product pictures, made on first use
    std::shared_ptr<vlkGen::__kefPrinter> printerEvents_;
    // The preview and the export draw the page through PrintPage; the
    // export has already decided whether the page may go out.
    bool drawingOnly_ = false;
    std::shared_ptr<clsPictograms> pictograms_;
    // The feature grid: where the last press was (0, 0 after the release)
    // and the row it picked, from which Shift picks a range.
    platform::Single featureDragStartX_ = 0, featureDragStartY_ = 0;
    Long featureAnchorRow_ = -1;
};

}  // namespace vlkCellEd
