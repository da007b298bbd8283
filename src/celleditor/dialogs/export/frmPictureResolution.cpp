// The picture export dialog on the forms toolkit, with its export profiles
// in the editor's settings key through the generic library's registry
// accessor.
#include "src/celleditor/dialogs/export/frmPictureResolution.h"

#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/files/Files.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/imaging/XpmPicture.h"
#include "platform/win/Constants.h"
#include "src/celleditor/dialogs/parts/DialogLayout.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/model/EditorSettings.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGlobal.h"

#include "data/resources/pictures/export_display.xpm"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;

namespace {

constexpr char16_t ListSetting[] = u"DFSettings";
constexpr char16_t LastSetting[] = u"LastDFSetting";
constexpr char16_t Separator[] = u"|@|";
constexpr char16_t Original[] = u"original";
constexpr char16_t Standard[] = u"Standard";
constexpr char16_t ResolutionCrLf[] = u"\r\n";
// The message of a profile named like a setting of the editor.
constexpr Long kProfileNameTaken = 4754;
constexpr gdi::OLE_COLOR Grey = 0x00E0E0E0;
constexpr Long TypedLimit = 5000;
constexpr Integer Backspace = 8;

Label& label(Form& form, const Text& name, Single left, Single top, Single width, const Text& caption) {
    Label& l = placed(form.add<Label>(name), left, top, width, 195, caption);
    l.BackColor(Grey);
    return l;
}

ComboBox& combo(Form& form, const Text& name, Integer style) {
    ComboBox& box = form.add<ComboBox>(name);
    box.Style(style);
    return box;
}

vlk::common::Operation resolutionOperation(TextView procedure) {
    return vlk::common::Operation(u"frmPictureResolution", procedure);
}

std::vector<Text> split(const Text& text, TextView separator) {
    std::vector<Text> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == Text::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

Text join(const std::vector<Text>& parts, TextView separator) {
    Text out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

Text readSetting(TextView name) { return GenRegistry()->Value(name, {}, CellEdKey); }

void writeSetting(TextView name, const Text& value) {
    GenRegistry()->LetValue(name, {}, CellEdKey, vlk::VLKREGISTRYWRITEBACK::Std, vlk::VLKREGISTRYMAINKEYS::Std, nullptr,
                            nullptr, value);
}

// The whole number a text of digits stands for; false when it is none or
// does not fit a 16-bit integer.
bool wholeNumber(const Text& text, Long& out) {
    if (text.empty() || text.size() > 5) return false;
    Long v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    if (v > 32767) return false;
    out = v;
    return true;
}

// A path the system cannot even look up: characters no Windows path holds,
// or a colon other than a drive's.
bool malformedPath(const Text& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const char16_t c = path[i];
        if (c < 32 || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|') return true;
        if (c == u':' && i != 1) return true;
    }
    return false;
}

}  // namespace

frmPictureResolution::frmPictureResolution(ObjectRef language)
    : Form(u"frmPictureResolution"),
      Image1(placed(add<PictureBox>(u"Image1"), 0, 0, 2280, 4080)),
      lblProfile(label(*this, u"lblProfile", 2400, 120, 3000, u"Export-Profil")),
      cmbTargetDevice(placed(combo(*this, u"cmbTargetDevice", vbComboDropdown), 2400, 330, 4200, 315)),
      btnSave(placed(add<CommandButton>(u"btnSave"), 6720, 315, 1275, 345, u"speichern")),
      btnDelete(placed(add<CommandButton>(u"btnDelete"), 8100, 315, 1275, 345, u"l\u00F6schen")),
      lblPath(label(*this, u"lblPath", 2400, 780, 3000, u"Pfad ausw\u00E4hlen")),
      txtPath(placed(add<TextBox>(u"txtPath"), 2400, 990, 5595, 315)),
      btnPath(placed(add<CommandButton>(u"btnPath"), 8100, 975, 1275, 345, u"ausw\u00E4hlen")),
      lblPictureName(label(*this, u"lblPictureName", 2400, 1440, 3000, u"Dateiname")),
      txtPictureName(placed(add<TextBox>(u"txtPictureName"), 2400, 1650, 6975, 315)),
      lblAspectRatio(label(*this, u"lblAspectRatio", 2400, 2100, 3000, u"Seitenverh\u00E4ltnis")),
      cmbAspectRatio(placed(combo(*this, u"cmbAspectRatio", vbComboDropdown), 2400, 2310, 2115, 315)),
      cmbOptions(placed(combo(*this, u"cmbOptions", vbComboDropdown), 4635, 2310, 4740, 315)),
      lblResolution(label(*this, u"lblResolution", 2400, 2760, 3000, u"Aufl\u00F6sung")),
      cmbResolution(placed(combo(*this, u"cmbResolution", vbComboDropdownList), 2400, 2970, 2115, 315)),
      txtResX(placed(add<TextBox>(u"txtResX"), 4635, 2970, 1095, 315)),
      lblX(label(*this, u"lblX", 5820, 3030, 195, u"X")),
      txtResY(placed(add<TextBox>(u"txtResY"), 6105, 2970, 1095, 315)),
      lblPixel(label(*this, u"lblPixel", 7320, 3030, 600, u"Pixel")),
      chkRotate(placed(add<CheckBox>(u"chkRotate"), 2400, 3480, 4200, 255, u"Hochkant-Schild drehen")),
      // From the picture's right edge across the rest of the window: the
      // picture reaches below the line, and a line over it would cut
      // through the display's foot.
      linSeparator(placed(add<Frame>(u"linSeparator"), 2280, 3900, 9615 - 2280, 30)),
      btnOk(placed(add<CommandButton>(u"btnOk"), 6720, 4020, 1275, 375, u"exportieren")),
      btnCancel(placed(add<CommandButton>(u"btnCancel"), 8100, 4020, 1275, 375, u"abbrechen")),
      language_(std::move(language)) {
    Caption(u"Digitales Preisschild");
    BorderStyle(vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(vbStartUpOwner);
    BackColor(Grey);
    Move(0, 0, 9615, 4920);
    chkRotate.BackColor(Grey);
    cmbTargetDevice.Sorted(true);
    btnSave.Enabled(false);
    btnDelete.Enabled(false);
    cmbOptions.Visible(false);
    chkRotate.Visible(false);
    linSeparator.BorderStyle(1);
    linSeparator.TabStop(false);
    btnCancel.Cancel(true);
    Image1.BorderStyle(0);
    Image1.TabStop(false);
}

frmPictureResolution::~frmPictureResolution() { unloadAtEnd(*this); }

void frmPictureResolution::Form_Load() {
    auto op = resolutionOperation(u"Form_Load");
    valid_ = false;
    guard_ = true;
    op.step([&] {
        if (auto global = GenGlobal())
            if (auto manager = global->ContClass()) {
                manager->AddAll(shared_from_this());
                registered_ = true;
            }
    });
    op.step([&] { Image1.Picture(imaging::PictureFromXpm(xpm_export_display)); });
    op.step([&] { InitAspectRatio(); });
    op.step([&] { InitResolution(); });
    op.step([&] { InitOptions(); });
    op.step([&] { InitSettings(); });
}

void frmPictureResolution::Form_Unload(Integer&) {
    auto op = resolutionOperation(u"Form_Unload");
    op.step([&] {
        if (!registered_) return;
        registered_ = false;
        // Unloaded by its destructor, the window can no longer be named.
        const auto self = weak_from_this().lock();
        if (!self) return;
        if (auto global = GenGlobal())
            if (auto manager = global->ContClass()) manager->RemoveAllInput(self);
    });
}

void frmPictureResolution::InitAspectRatio() {
    cmbAspectRatio.Clear();
    for (const char16_t* r : {u"original", u"3:2", u"4:3", u"5:3", u"15:9", u"16:9", u"16:10", u"18:10"})
        cmbAspectRatio.AddItem(r);
    cmbAspectRatio.ListIndex(0);
}

void frmPictureResolution::InitResolution() {
    cmbResolution.Clear();
    cmbResolution.AddItem(Standard);
    cmbResolution.AddItem(u"benutzerdefiniert");
    cmbResolution.ListIndex(0);
    resolutionPicked();
}

void frmPictureResolution::InitOptions() {
    cmbOptions.Clear();
    cmbOptions.AddItem(u"Hintergrund Schwarz");
    cmbOptions.AddItem(u"Hintergrund wei\u00DF");
    cmbOptions.AddItem(u"an Seitenverh\u00E4ltnis anpassen");
    cmbOptions.ListIndex(0);
}

void frmPictureResolution::InitSettings() {
    for (const Text& name : split(readSetting(ListSetting), Separator))
        if (!name.empty()) cmbTargetDevice.AddItem(name);
}

std::vector<Text> frmPictureResolution::GetSetting(const Text& iName) {
    std::vector<Text> fields = split(readSetting(iName), Separator);
    if (fields.size() == 5) {
        fields.push_back(Standard);
        fields.push_back({});
        fields.push_back({});
    }
    if (fields.size() != 8) fields.assign(8, Text());
    return fields;
}

void frmPictureResolution::UpdateSettingGUI(const Text& iName) {
    const std::vector<Text> f = GetSetting(iName);
    txtPath.Text_(f[1]);
    for (Integer i = 0; i < cmbAspectRatio.ListCount(); ++i)
        if (cmbAspectRatio.List(i) == f[2]) {
            cmbAspectRatio.ListIndex(i);
            break;
        }
    for (Integer i = 0; i < cmbOptions.ListCount(); ++i)
        if (cmbOptions.List(i) == f[3]) {
            cmbOptions.ListIndex(i);
            break;
        }
    chkRotate.Value(f[4] == u"1" ? vbChecked : vbUnchecked);
    if (!f[5].empty())
        for (Integer i = 0; i < cmbResolution.ListCount(); ++i)
            if (cmbResolution.List(i) == f[5]) {
                cmbResolution.ListIndex(i);
                break;
            }
    txtResX.Text_(f[6]);
    txtResY.Text_(f[7]);
}

bool frmPictureResolution::refusedProfileName(const Text& iName) {
    const Text lower = LCase(iName);
    for (const char16_t* setting : kEditorSettingNames) {
        if (lower != LCase(Text(setting))) continue;
        Text message = languageText(language_, kProfileNameTaken,
                                    u"Der Name \"[*]\" geh\u00F6rt einer Einstellung des Editors und kann kein "
                                    u"Export-Profil sein.");
        const size_t at = message.find(u"[*]");
        if (at != Text::npos) message.replace(at, 3, iName);
        vlk::common::host::messageBox(message, u"Export-Profil", win::MB_OK | win::MB_ICONEXCLAMATION);
        return true;
    }
    return false;
}

void frmPictureResolution::SaveSetting() {
    const Text name = cmbTargetDevice.Text_();
    if (name.empty() || refusedProfileName(name)) return;
    const std::vector<Text> fields{name,
                                   txtPath.Text_(),
                                   cmbAspectRatio.Text_(),
                                   cmbOptions.Text_(),
                                   chkRotate.Value() == vbChecked ? Text(u"1") : Text(u"0"),
                                   cmbResolution.Text_(),
                                   txtResX.Text_(),
                                   txtResY.Text_()};
    writeSetting(name, join(fields, Separator));
    writeSetting(LastSetting, name);
    const Text list = readSetting(ListSetting);
    // Whole items are compared: a name that begins a listed one is its own.
    for (const Text& item : split(list, Separator))
        if (LCase(item) == LCase(name)) return;
    writeSetting(ListSetting, list + Separator + name);
}

void frmPictureResolution::DeleteSetting() {
    const Text name = cmbTargetDevice.Text_();
    if (name.empty() || refusedProfileName(name)) return;
    GenRegistry()->ValueDelete(name, CellEdKey);
    for (Integer i = 0; i < cmbTargetDevice.ListCount(); ++i)
        if (cmbTargetDevice.List(i) == name) {
            cmbTargetDevice.RemoveItem(i);
            break;
        }
    std::vector<Text> items = split(readSetting(ListSetting), Separator);
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].empty() && LCase(items[i]) == LCase(name)) {
            items.erase(items.begin() + long(i));
            writeSetting(ListSetting, join(items, Separator));
            break;
        }
    txtPath.Text_({});
    chkRotate.Value(vbUnchecked);
}

Text frmPictureResolution::GetLastSetting() {
    Text last;
    auto op = resolutionOperation(u"GetLastSetting");
    op.step([&] { last = GenRegistry()->Value(LastSetting, {}, CellEdKey, vlk::VLKREGISTRYWRITEBACK::DontWrite); });
    return last;
}

void frmPictureResolution::SetFilename(const Text& iName) {
    pictureName_ = iName;
    txtPictureName.Text_(iName);
}

void frmPictureResolution::SetPortraitMode(bool iPortrait) {
    portrait_ = iPortrait;
    chkRotate.Visible(iPortrait);
}

void frmPictureResolution::SetDimensions(Integer iWidth, Integer iHeight) {
    dimW_ = iWidth;
    dimH_ = iHeight;
}

Text frmPictureResolution::GetFileName() { return services_.files().PathName(folder_, pictureName_); }

void frmPictureResolution::GetAspectRatio(Integer& oX, Integer& oY) const {
    oX = portrait_ ? ratioB_ : ratioA_;
    oY = portrait_ ? ratioA_ : ratioB_;
}

Long frmPictureResolution::GetOptions() const {
    const Text option = cmbOptions.Text_();
    if (option == u"Hintergrund wei\u00DF") return 1;
    if (option == u"an Seitenverh\u00E4ltnis anpassen") return 2;
    return 0;
}

void frmPictureResolution::GetUserResolution(Long& oX, Long& oY) const {
    Long x = 0, y = 0;
    // A width without a height is no size yet.
    if (wholeNumber(txtResX.Text_(), x) && wholeNumber(txtResY.Text_(), y)) {
        oX = x;
        oY = y;
    } else {
        oX = 0;
        oY = 0;
    }
}

Text frmPictureResolution::CleanFileName(const Text& iName) {
    Text out;
    for (char16_t c : iName) {
        if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|')
            continue;
        out += c;
    }
    return out;
}

Text frmPictureResolution::Validate() {
    Text messages;
    const auto add = [&](const Text& sentence) { messages += u" " + sentence + ResolutionCrLf; };
    const Text path = txtPath.Text_();
    if (path.empty()) {
        add(u"Der Pfad f\u00FCr den Bild-Export muss angegeben werden.");
    } else if (malformedPath(path)) {
        add(u"Der Pfad f\u00FCr den Bilder-Export ist nicht g\u00FCltig.");
        return messages;
    } else if (!files::folderExists(path)) {
        add(u"Der Pfad f\u00FCr den Bilder-Export ist nicht g\u00FCltig.");
    }
    // A name of nothing but forbidden characters would name the folder itself.
    if (Trim(CleanFileName(txtPictureName.Text_())).empty()) add(u"Der Name des Bildes muss angebeben werden.");
    const Text ratio = cmbAspectRatio.Text_();
    if (ratio == Original) {
        ratioA_ = 0;
        ratioB_ = 0;
    } else {
        const std::vector<Text> parts = split(ratio, u":");
        Long a = 0, b = 0;
        if (parts.size() == 2 && wholeNumber(parts[0], a) && wholeNumber(parts[1], b)) {
            ratioA_ = Integer(a);
            ratioB_ = Integer(b);
        } else {
            add(u"Das Seitenverh\u00E4ltnis muss im Format Wert:Wert angegeben werden.");
        }
    }
    if (cmbResolution.Text_() != Standard && txtResX.Text_().empty())
        add(u"Bitte stellen Sie zuerst die gew\u00FCnschte Aufl\u00F6sung ein.");
    return messages;
}

void frmPictureResolution::resolutionPicked() {
    const bool custom = cmbResolution.ListIndex() > 0;
    for (Control* c : std::initializer_list<Control*>{&txtResX, &txtResY, &lblX, &lblPixel}) c->Visible(custom);
    if (!custom) {
        txtResX.Text_({});
        txtResY.Text_({});
    }
}

void frmPictureResolution::enableSaveWhileNamed() {
    if (!cmbTargetDevice.Text_().empty()) btnSave.Enabled(true);
}

bool frmPictureResolution::pickedFromList(const ComboBox& box) {
    const Integer at = box.ListIndex();
    return at >= 0 && box.List(at) == box.Text_();
}

bool frmPictureResolution::proportion(double& oHeightPart, double& oWidthPart) const {
    // The proportion of the picture's height to its width: a to b (w to h)
    // for an unturned portrait label, b to a (h to w) otherwise.
    const bool upright = portrait_ && chkRotate.Value() != vbChecked;
    const Text ratio = cmbAspectRatio.Text_();
    double a = 0, b = 0;
    if (ratio == Original) {
        a = dimW_;
        b = dimH_;
    } else {
        // Only two numbers above 0 around one colon make a ratio; the user
        // may still be typing it.
        const std::vector<Text> parts = split(ratio, u":");
        Long x = 0, y = 0;
        if (parts.size() != 2 || !wholeNumber(parts[0], x) || !wholeNumber(parts[1], y)) return false;
        a = x;
        b = y;
    }
    if (a <= 0 || b <= 0) return false;
    oHeightPart = upright ? a : b;
    oWidthPart = upright ? b : a;
    return true;
}

void frmPictureResolution::sizeChanged(bool iWidth) {
    TextBox& box = iWidth ? txtResX : txtResY;
    TextBox& other = iWidth ? txtResY : txtResX;
    if (!guard_ || box.Text_().empty()) return;
    auto op = resolutionOperation(iWidth ? u"txtResX_Change" : u"txtResY_Change");
    guard_ = false;
    op.step([&] {
        const double typed = CDbl(Variant(box.Text_()));
        if (typed > TypedLimit) {
            box.Text_(iWidth ? lastWidth_ : lastHeight_);
            return;
        }
        double heightPart = 0, widthPart = 0;
        if (!proportion(heightPart, widthPart)) return;
        const double result = std::nearbyint(iWidth ? typed * heightPart / widthPart : typed * widthPart / heightPart);
        // A size beyond 16 bits is left for the user to correct.
        if (!(result <= 32767)) return;
        other.Text_(CStr(Long(result)));
        lastWidth_ = txtResX.Text_();
        lastHeight_ = txtResY.Text_();
    });
    guard_ = true;
}

void frmPictureResolution::Control_Click(Control& sender) {
    if (&sender == &cmbTargetDevice) {
        auto op = resolutionOperation(u"cmbTargetDevice_Click");
        op.step([&] { UpdateSettingGUI(cmbTargetDevice.Text_()); });
        op.step([&] { btnDelete.Enabled(!cmbTargetDevice.Text_().empty()); });
    } else if (&sender == &cmbAspectRatio) {
        auto op = resolutionOperation(u"cmbAspectRatio_Click");
        op.step([&] { cmbOptions.Visible(cmbAspectRatio.Text_() != Original); });
        op.step([&] {
            if (!txtResX.Text_().empty()) sizeChanged(true);
        });
    } else if (&sender == &cmbResolution) {
        auto op = resolutionOperation(u"cmbResolution_Click");
        op.step([&] { resolutionPicked(); });
    } else if (&sender == &chkRotate) {
        auto op = resolutionOperation(u"chkRotate_Click");
        op.step([&] { enableSaveWhileNamed(); });
        op.step([&] {
            if (!txtResX.Text_().empty()) txtResX.Text_(txtResY.Text_());
        });
    } else if (&sender == &btnSave) {
        auto op = resolutionOperation(u"btnSave_Click");
        op.step([&] { SaveSetting(); });
    } else if (&sender == &btnDelete) {
        auto op = resolutionOperation(u"btnDelete_Click");
        op.step([&] { DeleteSetting(); });
    } else if (&sender == &btnPath) {
        auto op = resolutionOperation(u"btnPath_Click");
        op.step([&] {
            const Text chosen =
                services_.files().DialogBrowseForFolder(u"Ordner ausw\u00E4hlen f\u00FCr den Bild-Export", 0, 0, 0, {});
            if (chosen.empty()) {
                folder_ = txtPath.Text_();
            } else {
                folder_ = chosen;
                txtPath.Text_(chosen);
            }
        });
    } else if (&sender == &btnOk) {
        auto op = resolutionOperation(u"btnOk_Click");
        op.step([&] {
            const Text messages = Validate();
            if (!messages.empty() && silent_) {
                failedCheck_ = messages;
                Hide();
                return;
            }
            if (!messages.empty()) {
                vlk::common::host::messageBox(messages, u"Angaben fehlen", win::MB_OK);
                return;
            }
            folder_ = txtPath.Text_();
            pictureName_ = CleanFileName(txtPictureName.Text_());
            rotate_ = chkRotate.Value() == vbChecked;
            valid_ = true;
            Hide();
        });
    } else if (&sender == &btnCancel) {
        Hide();
    }
}

void frmPictureResolution::Control_Change(Control& sender) {
    if (&sender == &cmbTargetDevice) {
        if (!pickedFromList(cmbTargetDevice)) btnSave.Enabled(true);
    } else if (&sender == &txtPath) {
        enableSaveWhileNamed();
    } else if (&sender == &cmbAspectRatio) {
        if (pickedFromList(cmbAspectRatio)) return;  // the Click that follows handles it
        auto op = resolutionOperation(u"cmbAspectRatio_Change");
        op.step([&] { enableSaveWhileNamed(); });
        op.step([&] {
            if (!txtResX.Text_().empty()) sizeChanged(true);
        });
    } else if (&sender == &txtResX || &sender == &txtResY) {
        sizeChanged(&sender == &txtResX);
    }
}

void frmPictureResolution::Control_KeyPress(Control& sender, Integer& keyAscii) {
    if (&sender == &cmbAspectRatio) {
        // Backspace too, so a mistyped ratio can be corrected.
        const bool ok = (keyAscii >= u'0' && keyAscii <= u'9') || keyAscii == u':' || keyAscii == Backspace;
        if (!ok) keyAscii = 0;
    } else if (&sender == &cmbOptions) {
        keyAscii = 0;
    } else if (&sender == &txtResX || &sender == &txtResY) {
        const bool digit = keyAscii >= u'0' && keyAscii <= u'9';
        if (keyAscii == Backspace) return;
        if (!digit || static_cast<TextBox&>(sender).Text_().size() >= 4) keyAscii = 0;
    }
}

}  // namespace vlkCellEd
