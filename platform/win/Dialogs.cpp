// The modal dialogs' answerer and the standard message box.
#include "platform/win/Dialogs.h"

#include <algorithm>
#include <deque>

#include "platform/base/Error.h"
#include "platform/win/Constants.h"

namespace platform::win {

namespace {

struct ScriptEntry {
    Text kind;
    DialogAnswer answer;
    Text captionContains;
    Text textContains;
};

struct DialogState {
    std::deque<ScriptEntry> script;
    std::vector<ShownDialog> shown;
    std::shared_ptr<DialogUser> user;  // none: the script, then the default
};

DialogState& ds() {
    static DialogState* state = new DialogState;
    return *state;
}

bool contains(const Text& haystack, const Text& part) {
    return part.empty() || haystack.find(part) != Text::npos;
}

struct ButtonSet {
    int count;
    int buttons[3];
};

// The buttons of each MB_ type, in their order on the box.
constexpr ButtonSet buttonSets[] = {
    {1, {IDOK, 0, 0}},                   // MB_OK
    {2, {IDOK, IDCANCEL, 0}},            // MB_OKCANCEL
    {3, {IDABORT, IDRETRY, IDIGNORE}},   // MB_ABORTRETRYIGNORE
    {3, {IDYES, IDNO, IDCANCEL}},        // MB_YESNOCANCEL
    {2, {IDYES, IDNO, 0}},               // MB_YESNO
    {2, {IDRETRY, IDCANCEL, 0}},         // MB_RETRYCANCEL
};
static_assert(std::size(buttonSets) == MB_RETRYCANCEL + 1);

}  // namespace

namespace detail {
void resetDialogs() {
    auto& s = ds();
    s.script.clear();
    s.shown.clear();
    s.user = nullptr;
}
}  // namespace detail

DialogAnswer ShowDialog(const DialogRequest& request) {
    auto& s = ds();
    ShownDialog record{request, {request.defaultResult, request.defaultValue}, false};
    if (s.user) {
        auto user = s.user;  // the answer may replace the user
        record.answer = user->answer(request);
        record.scripted = true;
    } else {
        auto it = std::find_if(s.script.begin(), s.script.end(), [&](const ScriptEntry& e) {
            return e.kind == request.kind && contains(request.caption, e.captionContains) &&
                   contains(request.text, e.textContains);
        });
        if (it != s.script.end()) {
            record.answer = it->answer;
            record.scripted = true;
            s.script.erase(it);
        }
    }
    s.shown.push_back(record);
    return record.answer;
}

void SetDialogUser(std::shared_ptr<DialogUser> user) { ds().user = std::move(user); }

void ScriptDialogAnswer(const Text& kind, DialogAnswer answer, const Text& captionContains,
                        const Text& textContains) {
    ds().script.push_back({kind, std::move(answer), captionContains, textContains});
}

void ScriptMessageBoxAnswer(int result, const Text& captionContains, const Text& textContains) {
    ScriptDialogAnswer(u"MessageBox", {result, {}}, captionContains, textContains);
}

void ClearDialogScript() { ds().script.clear(); }
int PendingDialogScript() { return static_cast<int>(ds().script.size()); }
std::vector<ShownDialog> ShownDialogs() { return ds().shown; }
void ClearShownDialogs() { ds().shown.clear(); }

int MessageBoxDefaultResult(UINT style) {
    UINT type = style & MB_TYPEMASK;
    if (type >= std::size(buttonSets)) return 0;
    const auto& set = buttonSets[type];
    int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    return set.buttons[index < set.count ? index : 0];
}

int MessageBox(HWND owner, const Text& text, const Text& caption, UINT style) {
    UINT type = style & MB_TYPEMASK;
    if (type >= std::size(buttonSets)) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DialogRequest request;
    request.kind = u"MessageBox";
    request.owner = owner;
    request.caption = caption;
    request.text = text;
    request.style = style;
    request.defaultResult = MessageBoxDefaultResult(style);
    DialogAnswer answer = ShowDialog(request);
    const auto& set = buttonSets[type];
    if (std::find(set.buttons, set.buttons + set.count, answer.result) == set.buttons + set.count)
        raise(err::InvalidProcedureCall, u"platform.win.MessageBox",
              u"The answer is not one of the message box's buttons");
    return answer.result;
}

}  // namespace platform::win
