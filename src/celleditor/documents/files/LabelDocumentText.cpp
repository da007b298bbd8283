// The label document: its writer, its reader with the page format, and the
// small operations that create, empty and name a page.
#include "src/celleditor/documents/LabelDocuments.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/base/text/Strings.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/vlkCacheCollection.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace rec = records;
using platform::CStr;
using vlk::common::Operation;

namespace {

constexpr TextView CrLf = u"\r\n";
constexpr char16_t Page[] = u"Page";
// Script indices of the page scripts marked "always".
constexpr Long PageScriptStartAlways = -3, PageScriptEndAlways = -4;

// A new page: A4 in tenths of a millimetre.
constexpr Long A4Width = 2100, A4Height = 2970;

constexpr TextView NoPictogramsMessage =
    u"Zu dem ausgewählten Produkt sind keine Piktogramme hinterlegt, die in die aktuelle Vorlage übernommen "
    u"werden können. Möchten Sie eine andere Vorlage verwenden, brechen Sie die Preisschild-Erstellung ab und "
    u"klicken dann auf 'Vorlage wählen'.";

// The frame-zone inset of a page: round((width + height) x 0.00233) x 10,
// halves to even (120 for A4).
Long frameInset(Long width, Long height) { return platform::CLng((width + height) * 0.00233) * 10; }

// The EAN of a product record: row 0 of its column "ean", else its field
// "ean".
Text productEAN(vlkGen::zofStruc& codec, Text& productRecord) {
    Text ean = rec::firstRowCell(codec, productRecord, u"ean");
    if (ean.empty()) ean = rec::field(codec, productRecord, u"ean");
    return ean;
}

// Every element at the top level of a record text is closed, so nothing of
// the document was cut off; blanks and line ends may follow the last one.
bool completeRecord(const Text& text) {
    const Text lower = platform::LCase(text);
    size_t at = 0;
    bool any = false;
    for (;;) {
        at = lower.find_first_not_of(u" \t\r\n", at);
        if (at == Text::npos) return any;
        if (lower[at] != u'<') return false;
        const size_t nameEnd = lower.find_first_of(u" \t\r\n>", at + 1);
        if (nameEnd == Text::npos) return false;
        const Text name = lower.substr(at + 1, nameEnd - at - 1);
        if (name.empty() || name[0] == u'/') return false;
        const size_t close = lower.find(u"</" + name + u">", nameEnd);
        if (close == Text::npos) return false;
        at = close + name.size() + 3;
        any = true;
    }
}

}  // namespace

Text LabelDocuments::GetCompleteCell(bool iTemplateOnly, bool iWithEAN, bool iClearPatternValues) {
    Text doc;
    Operation op = operation(u"GetCompleteCell");
    op.step([&] {
        EditorState& s = editor_.State();
        PageRecord& r = s.PageRec;
        vlkGen::zofStruc& codec = services_.struc();
        vlkGen::kefGeneric& gen = services_.generic();
        doc.clear();
        // The element is made as a coded field first, so its start tag
        // carries the coding; its value becomes the cells below.
        rec::writeField(codec, doc, Page, u"0");
        auto prop = [&](TextView name, const Text& value) { rec::writeProperty(codec, doc, Page, name, value); };
        prop(u"page Caption", r.Caption);
        prop(u"Picture", CStr(editor_.ButtonIsPressed(u"AddPictureBox")));
        prop(u"GridWidth", CStr(s.GridWidth));
        prop(u"Width", gen.CorrectValue(CStr(r.Width / 10.0)));
        prop(u"Height", gen.CorrectValue(CStr(r.Height / 10.0)));
        prop(u"Frame", CStr(s.PageFrame));
        prop(u"Portrait", CStr(s.Portrait));
        prop(u"Author", r.Author);
        prop(u"DateOfChange", gen.GDate(Variant(platform::Now())));
        if (r.HasBorderZone != 0) {
            rec::writeField(codec, doc, u"BorderZone", Text());
            rec::writeProperty(codec, doc, u"BorderZone", u"Left", CStr(r.BorderZoneLeft));
            rec::writeProperty(codec, doc, u"BorderZone", u"Top", CStr(r.BorderZoneTop));
            rec::writeProperty(codec, doc, u"BorderZone", u"Right", CStr(r.BorderZoneRight));
            rec::writeProperty(codec, doc, u"BorderZone", u"Bottom", CStr(r.BorderZoneBottom));
        }
        if (!iTemplateOnly) {
            if (iWithEAN) prop(u"EAN", rec::firstRowCell(codec, r.Product.ProductRecord, u"ean"));
            prop(u"Price", CStr(r.Product.Price));
            prop(u"Currency", CStr(r.Product.CurrencyID));
            prop(u"Template", r.TemplatePath);
            prop(u"TemplateName", r.TemplatePath);
            prop(u"CustomerProductCode", r.Product.CustomerProductCode);
        }
        rec::writeField(codec, doc, u"CellVersion", u"1");
        Text none;
        rec::writeStruc(codec, doc, Page, editor_.PageCell().Serialize(none, -1, 3, iClearPatternValues));
        if (!r.Parameters) r.Parameters = std::make_shared<vlkCacheCollection>();
        rec::writeStruc(codec, doc, u"Parameters", SerializeCacheCollection(*r.Parameters));
    });
    return doc;
}

void LabelDocuments::LoadFromString(Text& ioText, bool iKeepLabelID, bool iKeepContent, bool& ioKeepProduct,
                                    bool& ioNoProductQuestion, const Text& iFileName) {
    if (ioText.empty()) return;
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    Operation op = operation(u"LoadFromString");
    vlkGen::zofStruc& codec = services_.struc();
    vlkGen::kefGeneric& gen = services_.generic();
    vlk::common::BusyPointer busy{std::defer_lock};
    // Ends the road early: the busy count down again, the page no longer
    // marked as being built.
    auto release = [&] {
        busy.stop();
        s.PageBeingBuilt = false;
    };

    op.step([&] {
        host_.privSenderObjectStatus(text(3009));
        s.PageBeingBuilt = true;
        view_.PageVisible(false);
        busy.start();
    });
    op.step([&] {
        if (gen.IsStrucString(ioText)) return;
        platform::Currency size;
        services_.crypt().DecompressString(ioText, size, vlkGen::deflate, vlkGen::base64);
    });
    op.step([&] {
        if (!resetFromKept_) editor_.cellsDeleteAll();
    });
    op.step([&] {
        // A label file carries the price, currency and customer code it was
        // saved with; the product fill keeps them as the label's own. (The
        // server loader takes them from the store's answer; a template or an
        // older label has no "Price" and keeps the page's.)
        const Text price = rec::property(codec, ioText, Page, u"Price");
        if (iFileName.empty() || platform::Trim(price).empty()) return;
        r.Product.Price = gen.CorrectCur(price, -1);
        r.Product.CurrencyID = platform::CLng(gen.CorrectDBL(rec::property(codec, ioText, Page, u"Currency")));
        r.Product.CustomerProductCode = rec::property(codec, ioText, Page, u"CustomerProductCode");
    });
    op.step([&] {
        const Text ean = rec::property(codec, ioText, Page, u"EAN");
        if (gen.CorrectDBL(ean) > 0) {
            FillWithProduct(ean, iKeepLabelID, true, iKeepContent, true, false);
            return;
        }
        const Text templ = rec::property(codec, ioText, Page, u"template");
        if (templ.empty()) {
            r.TemplatePath = r.SourcePath;
            return;
        }
        // A template that cannot be found here stays as stored, so that the
        // label names it again when it is written.
        const Text resolved = ReplaceDataPath(templ, false);
        r.TemplatePath = resolved.empty() ? templ : resolved;
    });
    op.step([&] {
        s.TemplateText.clear();
        s.TemplateText = labelFileText(r.TemplatePath);
    });
    bool refused = false;
    op.step([&] {
        // A document that did not decompress, was cut short or is no label
        // of this version fails: its page must not go on to be printed,
        // exported or stored as if it were the label.
        if (!isLabelDocument(ioText)) {
            refused = true;
            return;
        }
        BuildPageFormat1(ioText, iFileName);
        s.LoadFailed = false;
        s.UnknownProduct.clear();
        if (editor_.PageCell().CellCount() == 0) {
            ioKeepProduct = true;
            ioNoProductQuestion = true;
            // A host's series has no label to go on with.
            if (s.Silent) refuse(kTextLabelEmpty, {}, false);
        }
        if (r.NegativeLabelID) return;
        if (!r.Parameters) r.Parameters = std::make_shared<vlkCacheCollection>();
        Text parameters = rec::struc(codec, ioText, u"Parameters");
        DeSerializeCacheCollection(*r.Parameters, parameters);
    });
    if (refused) {
        s.LoadFailed = true;
        refuse(kTextLabelRefused, {}, false);
        plainMessage(text(4708));
        release();
        view_.PageVisible(true);
        return;
    }
    op.step([&] {
        const bool design = editor_.DesignMode();
        forEachTextCell([&](Long, platform::richtext::TextControl& control) { control.setEnabled(!design); });
        editor_.DesignMode(design);
        ObjectRef none;
        editor_.Action(u"zoom page", none, Text());
        s.PageBeingBuilt = false;
        editor_.SwapToCtl(nullptr);
        view_.ToolbarRepaint();
        s.Ruler = true;
        view_.privDrawRuler(-1);
        view_.privDrawPageSettings();
    });
    op.step([&] {
        if (!iKeepContent || r.LabelID >= 0) return;
        const Text ean = productEAN(codec, r.Product.ProductRecord);
        if (ean.empty()) return;
        bool retain = false;
        bool question = !ioNoProductQuestion;
        if (!s.Silent) {
            retain = ioKeepProduct ||
                     host_.AskMessageBox(text(3010) + Text(CrLf) + Text(CrLf) + text(3011),
                                         vlkGen::msgQuestion | vlkGen::msgYesNo | vlkGen::msgDefaultOkYesIgnore,
                                         text(3166)) == vlkGen::msgResultYes;
        } else {
            // Nobody can be asked: the product the document itself names
            // stays, as the fill above put it on the page with the label's
            // own price (a product question would fill it again with the
            // server's price).
            const double named = gen.CorrectDBL(rec::property(codec, ioText, Page, u"EAN"));
            retain = named > 0 && named == gen.CorrectDBL(ean);
            question = false;
        }
        if (retain) {
            s.ProductQuestion = ean;
            rec::writeField(codec, s.ProductQuestion, u"EAN", ean);
            rec::writeField(codec, s.ProductQuestion, u"via", u"menu");
            if (question) {
                Text question = u"dontshowsavedlables " + s.ProductQuestion;
                editor_.StartQuestion(question);
            }
            rec::writeProperty(codec, ioText, Page, u"EAN", ean);
        } else {
            ClearFeatureGrid();
            PictoGramsClear();
            s.ProductQuestion.clear();
            ClearCurrentPageProduct();
        }
    });
    op.step([&] {
        if (!iKeepContent || r.LabelID < 0) return;
        bool skipScripts = true;
        privReplaceWithPattern(false, true, true, skipScripts);
    });
    op.step([&] {
        if (iKeepContent) return;
        FillWithProduct(rec::firstRowCell(codec, r.Product.ProductRecord, u"ean"), true, false, true, false, false);
    });
    op.step([&] {
        if (gen.CorrectDBL(rec::property(codec, ioText, Page, u"EAN")) == 0 &&
            rec::property(codec, ioText, Page, u"CustomerProductCode").empty()) {
            ClearCurrentPageProduct();
        }
    });
    op.step([&] {
        const bool repair = editor_.SearchWindowExists() && s.FormatChanged;
        forEachTextCell([&](Long cellIndex, platform::richtext::TextControl& control) {
            control.setVisible(true);
            control.refresh();
            if (repair) editor_.ReplaceBulletsEnd(control.text(), cellIndex);
        });
    });
    op.step([&] {
        view_.PageVisible(true);
        editor_.PageCell().Changed(false);
    });
    if (s.HostCallsOff) {
        release();
        return;
    }
    op.step([&] { host_.privSenderObjectStatus(text(3012)); });
    op.step([&] {
        kefCell& cells = editor_.PageCell();
        if (cells.CellCount() == 0) return;
        if (rec::property(codec, ioText, Page, u"ExternalModifiedBy") == u"DataService") {
            bool stop = false;
            platform::Currency price = r.Product.Price;
            Long currency = r.Product.CurrencyID;
            SetPrice(price, currency, true, stop);
            if (stop) return;
            privReplaceWithPattern(false, true, false, stop);
            if (stop) return;
            ObjectRef none;
            editor_.Action(u"executescripts", none, Text());
        } else if (!r.NegativeLabelID) {
            for (Long index : {PageScriptStartAlways, PageScriptEndAlways}) {
                bool validate = false, stop = false;
                Text script;
                ObjectRef engine;
                ExecuteVBScript(index, validate, script, engine, stop);
            }
        } else {
            bool skipScripts = false;
            privReplaceWithPattern(false, true, true, skipScripts);
        }
    });
    op.step([&] {
        if (PictogramCount() != 0) {
            UpdatesPictogramsFromLable();
            return;
        }
        view_.FeatureButtonHidden(u"Marketing", true);
        if (!r.Product.ProductRecord.empty() && PictogramsInLabel()) plainMessage(Text(NoPictogramsMessage));
    });
    op.step([&] {
        release();
        platform::win::SetMousePointer(platform::win::vbDefault);
        view_.MousePointer(platform::win::vbDefault);
    });
    // A step the user left: the count and the mark must not stay behind.
    if (op.left()) release();
}

bool LabelDocuments::isLabelDocument(const Text& iText) {
    vlkGen::zofStruc& codec = services_.struc();
    vlkGen::kefGeneric& gen = services_.generic();
    Text text = iText;
    return !text.empty() && gen.IsStrucString(text) && completeRecord(text) &&
           gen.CorrectValue(rec::field(codec, text, u"CellVersion")) == u"1";
}

void LabelDocuments::BuildPageFormat1(Text& iText, const Text& iFileName) {
    Operation op = operation(u"BuildPageFormat1");
    op.step([&] {
        EditorState& s = editor_.State();
        PageRecord& r = s.PageRec;
        vlkGen::zofStruc& codec = services_.struc();
        kefCell& cells = editor_.PageCell();
        s.GridWidth = platform::CLng(rec::propertyNumber(codec, iText, u"PAGE", u"GridWidth"));
        s.Portrait = rec::propertyBool(codec, iText, u"PAGE", u"Portrait");
        Text caption = rec::property(codec, iText, u"PAGE", u"Caption");
        cellsInputDescription(caption);
        s.Ruler = rec::propertyBool(codec, iText, u"PAGE", u"Ruler");
        editor_.pageSetup(platform::CLng(rec::propertyNumber(codec, iText, u"PAGE", u"Width") * 10),
                          platform::CLng(rec::propertyNumber(codec, iText, u"PAGE", u"Height") * 10),
                          rec::propertyBool(codec, iText, u"PAGE", u"Frame"));
        view_.PageVisible(false);
        cells.Creator = rec::property(codec, iText, u"PAGE", u"caption");
        buildCells(iText, iFileName);
        view_.HidePageFormatDialog();
        view_.PageCls();
        r.BorderZoneLeft = 0;
        r.BorderZoneTop = 0;
        r.BorderZoneRight = r.Width;
        r.BorderZoneBottom = r.Height;
        r.HasBorderZone = rec::fieldExists(codec, iText, u"BorderZone") ? -1 : 0;
        if (r.HasBorderZone == 0) return;
        auto edge = [&](TextView name) {
            return platform::CLng(rec::propertyNumber(codec, iText, u"BorderZone", name));
        };
        r.BorderZoneLeft = edge(u"Left");
        r.BorderZoneTop = edge(u"Top");
        r.BorderZoneRight = edge(u"Right");
        r.BorderZoneBottom = edge(u"Bottom");
    });
}

void LabelDocuments::NewPage(bool iFromTemplate) {
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    Operation op = operation(u"NewPage");
    s.PageBeingCreated = true;
    s.LoadFailed = false;
    s.UnknownProduct.clear();
    op.step([&] {
        if (r.Product.ProductRecord.empty() || s.Silent) return;
        if (host_.AskMessageBox(text(4709), vlkGen::msgQuestion | vlkGen::msgYesNo, {}) == vlkGen::msgResultYes) {
            Text target;
            bool asTemplate = false;
            SaveLable(target, asTemplate);
        }
    });
    op.step([&] {
        editor_.cellsDeleteAll();
        editor_.PageCell().BackGroundPicture.clear();
        r.LabelID = -1;
        r.LoadedLabelID = 0;
        r.NegativeLabelID = false;
    });
    op.step([&] {
        if (!iFromTemplate) {
            r = PageRecord{};
            r.Width = A4Width;
            r.Height = A4Height;
            r.HasBorderZone = 1;
            const Long inset = frameInset(r.Width, r.Height);
            r.BorderZoneLeft = inset;
            r.BorderZoneTop = inset;
            r.BorderZoneRight = r.Width - inset;
            r.BorderZoneBottom = r.Height - inset;
            editor_.pageSetup(A4Width, A4Height, true);
            Text caption = text(3037);
            cellsInputDescription(caption);
            s.TemplateText.clear();
        } else if (!r.TemplatePath.empty()) {
            Text label = labelFileExists(r.TemplatePath) ? r.TemplatePath : Text();
            LoadLable(label, false);
        } else {
            r = PageRecord{};
            editor_.pageSetup(A4Width, A4Height, false);
            Text label = GenRegistry()->Value(u"stdcell", {}, u".\\vlkCellEd", vlk::VLKREGISTRYWRITEBACK::DontWrite);
            LoadLable(label, false);
        }
    });
    s.PageBeingCreated = false;
}

void LabelDocuments::ResetPage() {
    Operation op = operation(u"ResetPage");
    op.step([&] {
        editor_.State().UnknownProduct.clear();
        PageRecord& r = editor_.State().PageRec;
        const PageRecord kept = r;
        r = PageRecord{};
        r.FormatName = kept.FormatName;
        r.TemplatePath = kept.TemplatePath;
        r.Width = kept.Width;
        r.Height = kept.Height;
        r.Author = kept.Author;
        r.HasBorderZone = kept.HasBorderZone;
        r.BorderZoneLeft = kept.BorderZoneLeft;
        r.BorderZoneTop = kept.BorderZoneTop;
        r.BorderZoneRight = kept.BorderZoneRight;
        r.BorderZoneBottom = kept.BorderZoneBottom;
        r.LabelID = 0;
    });
}

Text LabelDocuments::TemplateCaption(const Text& iPath) {
    Text result = iPath;
    Operation op = operation(u"TemplateCaption");
    op.step([&] {
        if (!services_.generic().IsPath(iPath)) return;
        Text doc = labelFileText(ReplaceDataPath(iPath, false));
        result = rec::property(services_.struc(), doc, u"page", u"caption");
    });
    return result;
}

void LabelDocuments::cellsInputDescription(Text& ioCaption) {
    Operation op = operation(u"cellsInputDescription");
    op.step([&] {
        PageRecord& r = editor_.State().PageRec;
        if (ioCaption.empty()) ioCaption = text(3034);
        r.Caption = ioCaption == text(3035) ? Text() : ioCaption;
        view_.TitleText(r.Caption.empty() ? text(3036)
                                          : host_.privSenderObjectLanguageTranslateString(r.Caption, u"vlklngde"));
    });
}

}  // namespace vlkCellEd
