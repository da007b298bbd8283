#include "src/gen/ui/interaction/MessageWindow.h"

#include <cmath>

#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/gdi/text/StdFont.h"
#include "platform/win/Constants.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ui/XpmPicture.h"
#include "src/gen/ui/interaction/MessageLayout.h"
#include "src/gen/ui/interaction/MessageText.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

namespace forms = platform::forms;

namespace {

#include "data/resources/msgicons/msgicon_critical.xpm"
#include "data/resources/msgicons/msgicon_information.xpm"
#include "data/resources/msgicons/msgicon_question.xpm"
#include "data/resources/msgicons/msgicon_warning.xpm"

// Pictures 1 to 4 of the box's image list, by the style's icon number.
const char* const* const IconImages[] = {xpm_msgicon_critical, xpm_msgicon_warning, xpm_msgicon_question,
                                         xpm_msgicon_information};

constexpr char16_t NoInput[] = u"[-none-]";

enum CaptionSlot { WindowCaption, CheckCaption, OkCaption, RetryCaption, CancelCaption };
constexpr Long IgnoreCaptionId = 3580, YesCaptionId = 3581, NoCaptionId = 3582;

Long twips(platform::Single v) { return static_cast<Long>(v); }

}  // namespace

MessageWindow::MessageWindow(Text name, const Long (&captionIds)[5]) : Form(std::move(name)) {
    for (int i = 0; i < 5; ++i) captionIds_[i] = captionIds[i];
    MinButton(false);
    MaxButton(false);
    ControlBox(false);
    StartUpPosition(forms::vbStartUpOwner);
    auto& label = add<forms::Label>(u"lblMessage");
    auto font = std::make_shared<platform::gdi::StdFont>();
    font->Name(u"MS Sans Serif");
    font->Size(platform::Currency::fromRaw(97500));
    font->Bold(true);
    label.Font(font);
    label.AutoSize(true);
    label.Move(660, 60);
    add<forms::PictureBox>(u"icoMsgIcon").Move(60, 90, 675, 555);
    auto& input = add<forms::TextBox>(u"Text1");
    input.Visible(false);
    input.Height(285);
    add<forms::ProgressBar>(u"ProgressBar1").Height(135);
    auto& check = add<forms::CheckBox>(u"chkNextAgain");
    check.Visible(false);
    check.Height(255);
    add<forms::CommandButton>(u"btnOK").Move(0, 0, 1725, 375);
    add<forms::CommandButton>(u"btnRetry").Move(0, 0, 1725, 375);
    auto& cancel = add<forms::CommandButton>(u"btnCancel");
    cancel.Move(0, 0, 1575, 375);
    cancel.Cancel(true);
    auto& timeOut = add<forms::Timer>(u"Timer1");
    timeOut.Enabled(false);
    timeOut.Interval(500);

    icons_ = forms::ImageListControl::Create();
    icons_->ImageWidth(32);
    icons_->ImageHeight(32);
    for (const char* const* xpm : IconImages) {
        icons_->listImages()->Add(platform::Variant::missing(), platform::Variant::missing(),
                                  detail::pictureFromXpm(xpm));
    }
}

MessageWindow::~MessageWindow() = default;

void MessageWindow::Form_Load() {
    static constexpr const char16_t* Controls[] = {nullptr, u"chkNextAgain", u"btnOK", u"btnRetry", u"btnCancel"};
    for (int i = 0; i < 5; ++i) {
        loadedCaptions_[i] = LanguageText(captionIds_[i]);
        if (Controls[i]) control(Controls[i]).Caption(loadedCaptions_[i]);
    }
    Caption(loadedCaptions_[WindowCaption]);
}

void MessageWindow::innerSize(Long width, Long height) {
    // Whole pixels, rounded up: the box is never narrower than its layout.
    auto screen = forms::TheScreen();
    const double perX = screen->TwipsPerPixelX(), perY = screen->TwipsPerPixelY();
    const double frameX = Width() - ScaleWidth(), frameY = Height() - ScaleHeight();
    Width(static_cast<platform::Single>(std::ceil(width / perX) * perX + frameX));
    Height(static_cast<platform::Single>(std::ceil(height / perY) * perY + frameY));
    innerWidth_ = width;
}

void MessageWindow::Prepare(const MessageRequest& request) {
    request_ = request;
    Load();
    const Long style = request.style;
    Caption(request.title);
    auto& label = static_cast<forms::Label&>(control(u"lblMessage"));
    label.Alignment((style & 0x800) ? forms::vbCenter : forms::vbLeftJustify);
    label.Caption(request.text);

    auto& icon = static_cast<forms::PictureBox&>(control(u"icoMsgIcon"));
    const Long iconNumber = style & 7;
    icon.Visible(iconNumber != 0);
    icon.Picture(nullptr);
    if (iconNumber >= 1 && iconNumber <= icons_->listImages()->Count()) {
        icon.Picture(icons_->listImages()->Item(platform::Variant(iconNumber))->Picture());
    }

    auto& input = static_cast<forms::TextBox&>(control(u"Text1"));
    auto& bar = static_cast<forms::ProgressBar&>(control(u"ProgressBar1"));
    auto& check = static_cast<forms::CheckBox&>(control(u"chkNextAgain"));
    auto& ok = control(u"btnOK");
    auto& retry = control(u"btnRetry");
    auto& cancel = control(u"btnCancel");

    detail::MessageLayoutInput in;
    in.style = style;
    in.labelWidth = twips(label.Width());
    in.labelHeight = twips(label.Height());
    in.showInput = request.txtDefault != NoInput;
    in.inputHeight = twips(input.Height());
    in.showCheck = request.showCheck;
    in.checkHeight = twips(check.Height());
    in.barHeight = twips(bar.Height());
    in.okWidth = twips(ok.Width());
    in.retryWidth = twips(retry.Width());
    in.cancelWidth = twips(cancel.Width());
    in.buttonHeight = twips(cancel.Height());
    const detail::MessageLayout layout = detail::layoutMessage(in);
    label.Move(static_cast<platform::Single>(layout.labelLeft), 60);

    if (in.showInput) {
        input.Move(90, static_cast<platform::Single>(layout.inputTop),
                   static_cast<platform::Single>(layout.contentWidth));
        input.Text_(request.txtDefault);
        input.SelStart(0);
        input.SelLength(static_cast<Long>(request.txtDefault.size()));
        input.Visible(true);
    } else {
        input.Visible(false);
    }

    auto& timeOut = static_cast<forms::Timer&>(control(u"Timer1"));
    bar.Move(90, static_cast<platform::Single>(layout.barTop), static_cast<platform::Single>(layout.contentWidth));
    bar.Value(0);
    if (request.timeOut >= 1) {
        bar.Max(static_cast<platform::Single>(2 * request.timeOut));
        bar.Visible(true);
        timeOut.Enabled(false);  // a new request restarts the count
        timeOut.Enabled(true);
    } else {
        bar.Visible(false);
        timeOut.Enabled(false);
    }

    check.Move(90, static_cast<platform::Single>(layout.checkTop), static_cast<platform::Single>(layout.contentWidth));
    check.Visible(request.showCheck);

    innerSize(layout.innerWidth, layout.innerHeight);
    const auto top = static_cast<platform::Single>(layout.buttonTop);
    ok.Move(static_cast<platform::Single>(layout.okLeft), top);
    cancel.Move(static_cast<platform::Single>(layout.cancelLeft), top);
    retry.Move(static_cast<platform::Single>(layout.retryLeft), top);
    belowButtons_ = layout.belowButtons;
    applyButtons();
}

void MessageWindow::applyButtons() {
    const Long style = request_.style;
    auto& ok = static_cast<forms::CommandButton&>(control(u"btnOK"));
    auto& retry = static_cast<forms::CommandButton&>(control(u"btnRetry"));
    auto& cancel = static_cast<forms::CommandButton&>(control(u"btnCancel"));
    cancel.Visible((style & msgAbort) != 0);
    retry.Visible((style & (msgRetry | msgYesNo)) != 0);
    // Every request starts from the loaded captions, so a Yes/No message
    // leaves no "Yes" on the next plain one in the shared window.
    ok.Caption(loadedCaptions_[OkCaption]);
    retry.Caption(loadedCaptions_[RetryCaption]);
    if (style & msgIgnore) ok.Caption(LanguageText(IgnoreCaptionId));
    if (style & msgYesNo) {
        ok.Caption(LanguageText(YesCaptionId));
        retry.Caption(LanguageText(NoCaptionId));
        retry.Cancel(true);
    }
    if ((style & msgAbort) || !(style & msgYesNo)) cancel.Cancel(true);
    applyDefaultButton();
}

void MessageWindow::applyDefaultButton() {
    const char16_t* name = nullptr;
    switch (request_.style & msgDefaultRetryNo) {
        case msgDefaultOkYesIgnore: name = u"btnOK"; break;
        case msgDefaultAbort: name = u"btnCancel"; break;
        case msgDefaultRetryNo: name = u"btnRetry"; break;
        default: break;
    }
    if (name) {
        static_cast<forms::CommandButton&>(control(name)).Default(true);
    } else {
        for (const char16_t* button : {u"btnOK", u"btnRetry", u"btnCancel"}) {
            auto& b = static_cast<forms::CommandButton&>(control(button));
            if (b.Default()) b.Default(false);
        }
    }
}

void MessageWindow::Form_Activate() {
    if (request_.topMost && hWnd()) {
        auto window = WindowOrNew();
        window->WindowTopmost(static_cast<Long>(hWnd()), TopMostSystem);
    }
    // The OK default asks for the focus over the input field.
    forms::Control* focus = nullptr;
    if ((request_.style & msgDefaultRetryNo) == msgDefaultOkYesIgnore) focus = &control(u"btnOK");
    else if (inputShown()) focus = &control(u"Text1");
    if (focus && focus->showing() && focus->hWnd()) focus->SetFocus();
}

void MessageWindow::pressDefault() { press(detail::defaultAnswerWord(request_.style)); }

Text MessageWindow::inputText() const { return static_cast<forms::TextBox&>(control(u"Text1")).Text_(); }

bool MessageWindow::inputShown() const { return control(u"Text1").Visible(); }

bool MessageWindow::checkTicked() const {
    return static_cast<forms::CheckBox&>(control(u"chkNextAgain")).Value() == forms::vbChecked;
}

void MessageWindow::Control_Click(forms::Control& sender) {
    const Text name = sender.Name();
    if (name == u"btnOK") press(u"ok");
    else if (name == u"btnRetry") press(u"retry");
    else if (name == u"btnCancel") press(u"cancel");
}

void MessageWindow::Control_KeyPress(forms::Control& sender, Integer& KeyAscii) {
    // Only the form's own turn: with key preview it comes before the
    // control's, so a letter is never taken twice.
    if (&sender != this || inputShown()) return;
    Text word;
    switch (KeyAscii) {
        case u'j': case u'y': case u'o': word = u"ok"; break;
        case u'n': case u'a': word = u"cancel"; break;
        case u'w': case u'r': word = u"retry"; break;
        default: return;
    }
    KeyAscii = 0;
    press(word);
}

void MessageWindow::Timer_Timer(forms::Control& sender) {
    if (sender.Name() != u"Timer1") return;
    auto& bar = static_cast<forms::ProgressBar&>(control(u"ProgressBar1"));
    if (bar.Value() < bar.Max()) {
        bar.Value(bar.Value() + 1);
        return;
    }
    static_cast<forms::Timer&>(sender).Enabled(false);
    pressDefault();
}

bool MessageWindow::pressDefaultButton() {
    pressDefault();
    return true;
}

bool MessageWindow::pressCancelButton() {
    press(escapeWord());
    return true;
}

Text MessageWindow::escapeWord() const {
    const Long style = request_.style;
    return ((style & msgYesNo) && !(style & msgAbort)) ? Text(u"retry") : Text(u"cancel");
}

void MessageWindow::Control_KeyDown(forms::Control& sender, Integer& KeyCode, Integer /*Shift*/) {
    // A shown Escape button takes the key before this; a box without one
    // still answers it.
    if (&sender != this || KeyCode != platform::win::VK_ESCAPE) return;
    KeyCode = 0;
    press(escapeWord());
}

platform::win::DialogRequest MessageWindow::scriptRecord() const {
    platform::win::DialogRequest record;
    record.kind = u"MessageBox";
    record.caption = request_.title;
    record.text = request_.message;
    record.style = detail::messageBoxMbStyle(request_.style, request_.topMost);
    record.defaultResult = detail::resultIdForAnswerWord(detail::defaultAnswerWord(request_.style), request_.style);
    return record;
}

// ---------------------------------------------------------------- frmMessage

namespace {
constexpr Long MessageCaptions[5] = {3462, 3463, 3464, 3465, 3466};
}

frmMessage::frmMessage() : MessageWindow(u"frmMessage", MessageCaptions) {
    BorderStyle(forms::vbFixedDialog);
    ShowInTaskbar(false);
    KeyPreview(true);
    auto& ending = add<forms::Timer>(u"Timer2");
    ending.Interval(2000);
}

void frmMessage::press(const Text& word) {
    answer_ = word;
    static_cast<forms::Timer&>(control(u"Timer1")).Enabled(false);
    Hide();
}

void frmMessage::Control_GotFocus(forms::Control& sender) {
    if (&sender != this) return;
    forms::Control& input = control(u"Text1");
    if (input.showing() && input.hWnd()) input.SetFocus();
}

void frmMessage::Timer_Timer(forms::Control& sender) {
    if (sender.Name() == u"Timer2") {
        // The library is going: the box closes unanswered.
        if (gen().terminationFlag) Unload();
        return;
    }
    MessageWindow::Timer_Timer(sender);
}

}  // namespace vlkGen
