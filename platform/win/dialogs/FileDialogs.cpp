// The common file dialogs over the dialog user: the request names the
// dialog's settings in its details, the answer is the buffer the classic
// dialog would have filled.
#include "platform/win/dialogs/FileDialogs.h"

#include "platform/base/conversion/Digits.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/CommonDialogsInternal.h"
#include "platform/win/dialogs/Dialogs.h"

namespace platform::win {

namespace {

thread_local DWORD lastDialogError = 0;

bool isPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Where the first name starts: after the folder's NUL in the multi-name
// form, after the folder's blank in the old-style one, else after the last
// separator of the path.
size_t firstNameOffset(const Text& buffer, DWORD flags) {
    const size_t nul = buffer.find(u'\0');
    if (nul != Text::npos) return nul + 1;
    if ((flags & OFN_ALLOWMULTISELECT) && !(flags & OFN_EXPLORER)) {
        const size_t blank = buffer.find(u' ');
        if (blank != Text::npos) return blank + 1;
    }
    for (size_t i = buffer.size(); i > 0; --i)
        if (isPathSeparator(buffer[i - 1])) return i;
    return 0;
}

bool showFileDialog(const Text& kind, OPENFILENAME& ofn) {
    DialogRequest request;
    request.kind = kind;
    request.owner = ofn.hwndOwner;
    request.caption = ofn.lpstrTitle;
    request.style = ofn.Flags;
    request.defaultResult = IDCANCEL;
    request.defaultValue = ofn.lpstrFile.substr(0, ofn.lpstrFile.find(u'\0'));
    request.details = {{u"Filter", ofn.lpstrFilter},
                       {u"FilterIndex", decimal(ofn.nFilterIndex)},
                       {u"InitialDir", ofn.lpstrInitialDir},
                       {u"DefExt", ofn.lpstrDefExt}};
    const DialogAnswer answer = ShowDialog(request);
    lastDialogError = 0;
    if (answer.result != IDOK || answer.value.empty()) return false;
    Text buffer = answer.value;
    // The terminator (the double NUL after several names) must fit as well.
    const size_t needed = buffer.size() + (buffer.find(u'\0') == Text::npos ? 1 : 2);
    if (needed > ofn.nMaxFile) {
        lastDialogError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    const size_t offset = firstNameOffset(buffer, ofn.Flags);
    const bool oldStyleList = (ofn.Flags & OFN_ALLOWMULTISELECT) && !(ofn.Flags & OFN_EXPLORER);
    size_t nameEnd = buffer.find_first_of(oldStyleList ? Text(u"\0 ", 2) : Text(u"\0", 1), offset);
    if (nameEnd == Text::npos) nameEnd = buffer.size();
    const Text name = buffer.substr(offset, nameEnd - offset);
    const size_t dot = name.rfind(u'.');
    ofn.nFileOffset = static_cast<WORD>(offset);
    ofn.nFileExtension = dot == Text::npos ? 0 : static_cast<WORD>(offset + dot + 1);
    if (ofn.nMaxFileTitle > 0) ofn.lpstrFileTitle = name.substr(0, ofn.nMaxFileTitle - 1);
    buffer.resize(ofn.nMaxFile, u'\0');
    ofn.lpstrFile = std::move(buffer);
    return true;
}

}  // namespace

bool GetOpenFileName(OPENFILENAME& ofn) { return showFileDialog(u"GetOpenFileName", ofn); }
bool GetSaveFileName(OPENFILENAME& ofn) { return showFileDialog(u"GetSaveFileName", ofn); }
DWORD CommDlgExtendedError() { return lastDialogError; }

namespace detail {
// The print, font and colour dialogs report through the same error.
void setCommDlgError(DWORD code) { lastDialogError = code; }
}  // namespace detail

}  // namespace platform::win
