// The imaging filter class: the control does the picture work; this class
// chooses the target box, scales, centres, and turns load failures into the
// Error event.
#include "vlkGF001/kefGFLead.h"

#include <cmath>
#include <cstdint>

#include "platform/base/conversion/Digits.h"
#include "platform/base/errors/Error.h"
#include "platform/com/Factory.h"
#include "platform/forms/controls/ImagingControl.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/gen/struc/StrucText.h"
#include "src/imagingfilter/FormatTable.h"
#include "src/imagingfilter/frmGraphFilter.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefGlobal.h"

namespace vlkGF001 {

using namespace platform;
using platform::forms::ImagingControl;
using platform::forms::PictureBox;

namespace {

constexpr TextView Component = u"kefGFLEAD";
constexpr Long ScalingSetting = 56;
constexpr Long ControlNotRegistered = 339;

// One copy for every instance of the library.
struct Library {
    int instances = 0;
    bool imagingUnavailable = false;
    bool controlMissing = false;  // test switches
    bool controlRefuses = false;
    ObjectRef generic;            // generic services
    ObjectRef struc;              // structured records
};

Library& library() {
    static Library l;
    return l;
}

Long roundEven(double v) { return Long(std::lrint(v)); }

using platform::decimal;

std::shared_ptr<vlkGen::kefGlobal> genGlobal() {
    try {
        return com::queryInterface<vlkGen::kefGlobal>(com::applicationObject(u"vlkGen.kefGlobal"));
    } catch (const Error&) {
        return {};
    }
}

std::shared_ptr<PictureBox> boxOf(const ObjectRef& o) { return std::dynamic_pointer_cast<PictureBox>(o); }

void loadIntoControl(ImagingControl& lead, const Text& file) {
    if (library().controlRefuses) raise(err::InvalidPicture);
    lead.LoadFile(file);
}

}  // namespace

kefGFLead::kefGFLead() {
    Library& lib = library();
    ++lib.instances;
    std::shared_ptr<vlkGen::kefGlobal> global = genGlobal();
    try {
        if (global) global->INITkefGENERIC();
        if (!lib.generic || !lib.struc) {
            auto creator = com::queryInterface<vlkGen::kefCreator>(com::applicationObject(u"vlkGen.kefCreator"));
            Long generic = vlkGen::OTA_GEN, struc = vlkGen::OTA_STRUC;
            if (creator && !lib.generic) lib.generic = creator->GetNewObject(generic);
            if (creator && !lib.struc) lib.struc = creator->GetNewObject(struc);
        }
    } catch (const Error&) {  // the filter works without them
    }
    form_ = std::make_unique<frmGraphFilter>();
    if (!lib.imagingUnavailable) {
        try {
            if (lib.controlMissing) raise(ControlNotRegistered);
            form_->Load();
        } catch (const Error&) {
            lib.imagingUnavailable = true;
            form_.reset();
            win::MessageBox(0, u"Problem mit der Initialisierung der Bildformat-Unterstützung.", {}, 0);
        }
    } else {
        // Without the control nothing on the form can load a picture.
        form_.reset();
    }
    formats_ = DecodeFormatTable(StoredFormatText());
    actions_ = ActionTable();
}

kefGFLead::~kefGFLead() { release(); }

void kefGFLead::release() {
    if (released_) return;
    released_ = true;
    picture_.reset();
    optionFrame_.reset();
    Library& lib = library();
    // Other living instances still use the shared objects.
    if (--lib.instances == 0) {
        lib.generic.reset();
        lib.struc.reset();
    }
    form_.reset();
}

void kefGFLead::Terminate() { release(); }

Text kefGFLead::LibName() { return u"LEAD-Filter"; }

bool kefGFLead::CanLoad(Text& pFileName) {
    if (library().imagingUnavailable) return false;
    if (pFileName.empty()) return true;
    return DecideByPattern(formats_, pFileName, u"CanLoad");
}

bool kefGFLead::CanSave(Text& pFileName) { return DecideByPattern(formats_, pFileName, u"CanSave"); }

void kefGFLead::raiseLoadError(Long number, const Text& text) {
    Long code = GraphFilterLoadFail;
    Text description;
    try {
        if (auto global = genGlobal()) description = global->ErrorMessage(GraphFilterLoadFail);
    } catch (const Error&) {  // no language library: the number and its text still tell
    }
    description += u"\r\n#" + decimal(number) + u" " + text;
    events_.raise(&__kefGFLead::Error, code, description);
}

ObjectRef kefGFLead::LoadPicture(Text& pFileName, Long* /*pHWnd*/) {
    if (pFileName.empty()) return {};
    try {
        if (!form_) raise(err::ObjectVariableNotSet);
        form_->LEAD1.Bitmap(nullptr);
        loadIntoControl(form_->LEAD1, pFileName);
    } catch (const Error& e) {
        if (form_) form_->LEAD1.Bitmap(nullptr);
        raiseLoadError(e.number(), e.description());
        return {};
    }
    ObjectRef picture = form_->LEAD1.PictureObject();
    form_->LEAD1.Bitmap(nullptr);
    return picture;
}

Long kefGFLead::LoadPictureBox(Text& pFileName, ObjectRef pPicture, Long* /*pHWnd*/) {
    return loadIntoBox(pFileName, pPicture, centred_);
}

Long kefGFLead::LoadPictureBoxCentered(Text& pFileName, ObjectRef pPicture, Long* /*pHWnd*/) {
    centred_ = true;
    return loadIntoBox(pFileName, pPicture, true);
}

Long kefGFLead::loadIntoBox(Text& fileName, ObjectRef& target, bool centred) {
    if (!target) {
        if (!picture_ && form_) picture_ = form_->picOriginal.shared_from_this();
        target = picture_;
    } else {
        picture_ = target;
    }
    std::shared_ptr<PictureBox> box = boxOf(target);
    if (box) {
        box->Picture(ObjectRef());
        box->Cls();
    }
    Long errorNumber = 0;
    Text errorText;
    if (!form_) {
        errorNumber = err::ObjectVariableNotSet;
    } else {
        ImagingControl& lead = form_->LEAD1;
        try {
            loadIntoControl(lead, fileName);
        } catch (const Error&) {
            // The system loader reads some files the control refuses.
            try {
                if (!ImagingControl::IsRegularFile(fileName)) raise(err::FileNotFound);
                ObjectRef fallback = imaging::MakePicture(imaging::LoadPicture(fileName));
                if (Integer rc = lead.SetPictureObject(fallback)) raise(rc);
            } catch (const Error& e) {
                errorNumber = e.number();
                errorText = e.description();
            }
        }
    }
    if (errorNumber == 0 && autoResize_ && box) {
        ImagingControl& lead = form_->LEAD1;
        lead.DisplaySetting(ScalingSetting, Variant(Integer(3)));
        Long w = roundEven(box->ScaleWidth()), h = roundEven(box->ScaleHeight());
        if (fixRatio_) {
            box->ScaleMode(forms::vbPixels);
            const double bw = lead.BitmapWidth(), bh = lead.BitmapHeight();
            double rx = bw != 0 ? w / bw : 1, ry = bh != 0 ? h / bh : 1;
            double r = std::min(rx, ry);
            w = roundEven(bw * r);
            h = roundEven(bh * r);
        }
        try {
            lead.Size(std::abs(w), std::abs(h), 1);
        } catch (const Error&) {  // the bitmap keeps its size
        }
    }
    if (errorNumber != 0 || !box) {
        if (errorNumber == 0) errorNumber = err::ObjectVariableNotSet;
        raiseLoadError(errorNumber, errorText);
        if (form_) form_->LEAD1.Bitmap(nullptr);
        return GraphFilterLoadFail;
    }
    ImagingControl& lead = form_->LEAD1;
    bool drawn = false;
    if (centred) {
        const gdi::SIZE inner = box->clientSize();
        gdi::HDC dc = box->hDC();
        gdi::RECT all{0, 0, inner.cx, inner.cy};
        gdi::HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
        gdi::FillRect(dc, &all, white);
        gdi::DeleteObject(white);
        const Long bw = lead.BitmapWidth(), bh = lead.BitmapHeight();
        const Long x = roundEven((inner.cx - bw) / 2.0), y = roundEven((inner.cy - bh) / 2.0);
        drawn = gdi::BitBlt(dc, x, y, bw, bh, lead.GetBitmapDC(), 0, 0, gdi::SRCCOPY);
        lead.ReleaseBitmapDC();
        box->Refresh();
    } else {
        box->Picture(lead.PictureObject());
    }
    lead.Bitmap(nullptr);
    // A centred load draws on the box's surface and leaves its picture
    // empty; what was drawn counts.
    const imaging::StdPicture* shown = imaging::PictureOf(box->Picture());
    return drawn || (shown && shown->Handle() != 0) ? GraphFilterOK : GraphFilterLoadFail;
}

Long kefGFLead::PrintToDC(Long pDC, Long pX1, Long pY1, Long pDX, Long pDY, ObjectRef pPic) {
    if (!form_) return 0;
    try {
        ImagingControl& lead = form_->LEAD1;
        ObjectRef handOver;
        bool hand = true;
        if (!pPic) {
            if (auto box = boxOf(picture_)) handOver = box->Picture();
        } else if (auto box = boxOf(pPic)) {
            handOver = box->Picture();
        } else if (std::dynamic_pointer_cast<imaging::StdPicture>(pPic)) {
            handOver = pPic;
        } else {
            hand = false;
        }
        if (hand && lead.SetPictureObject(handOver) != 0) return 0;
        if (vlk::CreateLibraryRegistry()->ValueBoolean(u"Skip LEAD while printing", false, u"[_Std]")) return 0;
        return lead.Render(gdi::dcFromHandle(pDC), pX1, pY1, pDX, pDY) == 0 ? GraphFilterOK : 0;
    } catch (const Error&) {
        return 0;
    }
}

Text kefGFLead::tableEntry(const std::vector<Text>& table, Long index, TextView procedure) {
    Text answer;
    vlk::common::Operation op(Component, procedure, [this] { events_.raise(&__kefGFLead::PleaseTerminate); });
    op.step([&] {
        if (index < 0) raise(err::SubscriptOutOfRange);
        if (size_t(index) < table.size()) answer = table[size_t(index)];
    });
    return answer;
}

Text kefGFLead::FilterSupportedFormats(Long& pIndex) { return tableEntry(formats_, pIndex, u"FilterSupportedFormats"); }

Text kefGFLead::FilterSupportedActions(Long& pIndex) { return tableEntry(actions_, pIndex, u"FilterSupportedActions"); }

Text kefGFLead::FilterApply(Text& pFilterDescription) {
    Text answer;
    vlk::common::Operation op(Component, u"FilterApply", [this] { events_.raise(&__kefGFLead::PleaseTerminate); });
    op.step([&] {
        if (!form_) raise(err::ObjectVariableNotSet);
        frmGraphFilter& form = *form_;
        for (forms::Frame* f : form.Frame1) f->Visible(false);
        auto prepare = [&](int i) {
            optionFrame_ = form.Frame1[i]->shared_from_this();
            form.Frame1[i]->Visible(true);
        };
        const Text show = RecordField(pFilterDescription, u"ShowFrame");
        if (show == u"load" || show == u"save") {
            prepare(1);
            form.cmbFileTyp.Clear();
            const TextView flag = show == u"load" ? TextView(u"CanLoad") : TextView(u"CanSave");
            for (const Text& record : formats_) {
                if (!RecordFlag(record, flag)) continue;
                form.cmbFileTyp.AddItem(RecordField(record, u"LongName") + u" (" + RecordField(record, u"ShowFilter") +
                                        u")");
            }
            if (form.cmbFileTyp.ListCount() > 0) form.cmbFileTyp.ListIndex(0);
            return;
        }
        answer = pFilterDescription;
        WriteRecordField(answer, u"Library", LibName());
        if (RecordField(pFilterDescription, u"Action") == u"load") {
            Text name(u"Filename");
            if (!vlkGen::detail::FieldExists(pFilterDescription, name)) {
                prepare(1);
            } else {
                form.cmbFilename.Text_(RecordField(pFilterDescription, u"Filename"));
            }
            const Text file = form.cmbFilename.Text_();
            WriteRecordField(answer, u"FileName", file);
            imaging::Picture check = imaging::LoadPicture(file);
            imaging::DeletePicture(check);
            return;
        }
        answer.clear();
        WriteRecordField(answer, u"ErrorDescription", u"Filter unknown");
        WriteRecordField(answer, u"return-msg", u"error");
        WriteRecordField(answer, u"return-code", u"false");
    });
    return answer;
}

#ifdef VLK_TESTING
void setImagingControlMissing(bool missing) { library().controlMissing = missing; }
void setControlRefusesFiles(bool refuses) { library().controlRefuses = refuses; }
void resetImagingUnavailable() { library().imagingUnavailable = false; }
#endif

}  // namespace vlkGF001

VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
    r.add(u"kefGFLead", [] { return platform::ObjectRef(std::make_shared<vlkGF001::kefGFLead>()); },
          platform::com::Instancing::Creatable);
}
