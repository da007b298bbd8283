#pragma once
// The document side of the label editor: the procedures that load, write,
// fill and convert the label of one editor control, working on the
// control's state and page model through IEditorControl. One object per
// editor control. Each road lives in its own source file (the label
// document text here in LabelDocumentText.cpp); procedures whose road is not
// built yet are members already and only record their calls
// (PendingProcedures.cpp) until the road's own file replaces them.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/base/Values.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace platform {
class VArray;
}

namespace platform::richtext {
class TextControl;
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
class vlkCacheCollection;

class VLKCELLED_TEST_VISIBLE LabelDocuments {
public:
    explicit LabelDocuments(IEditorControl& editor);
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

    // Label files, templates and data paths (LabelFiles.cpp).
    // Opens what a label address names: a label file, a server label, a page
    // command in angle brackets; an empty text asks the template chooser and
    // comes back as its answer. iDifferentTemplate goes to the server loader.
    void LoadLable(Text& ioText, bool iDifferentTemplate);
    // Loads a label file; empty or "false" asks for one in the open dialog,
    // a bare name is taken from the template folder. A missing file is passed
    // over.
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
    // Page printing and print lists (PagePrinting.cpp).
    // The page as output: iToList sends it to the print list (ioMode
    // "print": ioMode comes back as the list's error text, empty when the
    // label was added), or, with ioMode "updprintjob", replaces the stored
    // print job iJobWord; otherwise the printer object draws it at iScale
    // (iJobWord "lumivane": without the print dialog).
    void PrintPage(platform::Currency iScale, bool iToList, Text& ioMode, const Text& iJobWord);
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

    // Procedures of roads not built yet: each records its call and answers
    // as the pending answers say.
    // Cell patterns and scripts.
    void ExecuteVBScript(Long& ioIndex, bool& ioValidate, Text& ioScript, ObjectRef& ioEngine, bool& ioStop);
    // The feature grid's rows of goods-group heading, colour and warranty.
    void AddSpecialRows(const Text& iHeadOfWGr, const Text& iNameOfColor, const Text& iWarranty);
    // The product's pictograms into the panel; their cells on the label.
    void LoadPictograms(const Text& iEAN);
    void UpdatePictogramsInLabel();
    // Server label store and the save road.
    void LoadFromDB(Text& ioText, bool iDifferentTemplate, const Text& iReplaceTemplate);
    void SaveLable(Text& ioText, bool& ioAsTemplate);
    // Pictograms: the page's list (its count), the panel, the pictogram cells.
    platform::Integer PictogramCount();
    // The path of the selected pictogram iIndex (0-based) of the product.
    Text SelectedPicture(Long iIndex);
    // False when the pictogram cells name pictograms inconsistently.
    bool PictogramMacrosOK();
    void PictoGramsClear();
    bool PictogramsInLabel();
    void UpdatesPictogramsFromLable();
    // The feature grid back to its one row.
    void ClearFeatureGrid();
    // The end of a drag over the page: cell frames and text controls shown
    // again as the cells use them.
    void grdFeature_OLECompleteDrag(Long& ioEffect);

#ifdef VLK_TESTING
    // Test seams of the pending procedures: where they record their calls
    // ("Name(arg,...)", flags as True/False), and what they answer.
    struct PendingAnswers {
        platform::Integer pictogramCount = 0;
        bool pictogramsInLabel = false;
        std::set<Long> scriptStops;  // ExecuteVBScript sets Stop for these script indices
        bool pictogramMacrosOK = true;
        std::vector<Text> selectedPictures;  // SelectedPicture by index; "" beyond
        // FillWithProduct only records its call (the reader's tests).
        bool recordProductFill = true;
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
    // A message in the plain system box captioned "Veltmark Brindlet";
    // none in silent mode, which answers 0.
    Long plainMessage(const Text& iText, Long iStyle = 0);
    // A label file's text, decompressed when it is no structured record;
    // empty for a web address, which is never opened as a file, and for a
    // missing file.
    bool labelFileExists(const Text& iPath);
    Text labelFileText(const Text& iPath);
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
    // A text control's format setting, read (TCM_GETFORMAT) or given back.
    static Long sendFormat(platform::richtext::TextControl& control, unsigned iMessage, Long iSetting);
    // The product record's price and currency cells take Price and CurrencyID.
    void keepProductRecordInStep();
    // Every price cell rendered again from the page price.
    void renderPriceCells();
    // Every text cell's position in the model with its text control.
    void forEachTextCell(const std::function<void(Long, platform::richtext::TextControl&)>& action);

    // The feature grid filled by the data library's grid filler.
    void fillFeatureGrid(const Text& iEAN, Long iCountry, const Text& iWGrID, const Text& iFGrID);
    // One feature line at the insertion point, with the cell's bullet when
    // its bullet word is "true"; the insertion point goes behind it.
    void placeFeatureLine(platform::richtext::TextControl& control, Long iCellIndex, const Text& iText,
                          const Text& iBullet);

    // Page printing: the print list entry of the page, and that entry
    // wrapped into a main record with the background picture.
    Text printListEntry(bool iFrames);
    Text wrapEntry(vlkGen::kefPrinter& iPrinter, const Text& iEntry);
    void printToList(Text& ioMode, const Text& iJobWord, Text iEntry, vlkGen::kefPrinter& iPrinter);
    void printDirect(platform::Currency iScale, const Text& iJobWord, const Text& iEntry, bool iFrames);
    // The picture file of a web address or pictogram address (iKeep comes
    // back true for a pictogram, whose file stays).
    Text webPictureFile(const Text& iAddress, bool& oKeep);


    IEditorControl& editor_;
    LibraryServices services_;
    std::shared_ptr<vlkData::kefDataGrid> featureFiller_;
    struct PictureCache;
    std::unique_ptr<PictureCache> pictureCache_;  // product pictures, made on first use
    std::shared_ptr<vlkGen::__kefPrinter> printerEvents_;
};

}  // namespace vlkCellEd
