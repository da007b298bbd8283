// kefFiles: the common file dialogs and the folder dialog (answered by the
// window core's dialog user), shell links as freedesktop desktop entries,
// opening files through the shell and the changes at the next start.
#include <charconv>

#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Process.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/dialogs/FileDialogs.h"
#include "platform/win/dialogs/FolderBrowser.h"
#include "platform/win/messages/Message.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/values/NulTerminated.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefSystem.h"

namespace vlkGen {

namespace files = platform::files;
namespace win = platform::win;
using platform::TextView;

namespace {

// The file dialogs' buffer: the mask and 250 NUL characters, offered with a
// maximum of 255.
constexpr win::DWORD FileBufferSize = 255;

win::OPENFILENAME fileDialogRequest(Long owner, const Text& filter, const Text& folder, const Text& mask,
                                    const Text& title, Integer index, Long flags) {
    win::OPENFILENAME ofn;
    ofn.hwndOwner = static_cast<win::HWND>(owner);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = static_cast<win::DWORD>(index);
    ofn.lpstrFile = mask + Text(250, u'\0');
    ofn.nMaxFile = FileBufferSize;
    ofn.nMaxFileTitle = FileBufferSize;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = title;
    ofn.Flags = static_cast<win::DWORD>(flags);
    const size_t dot = mask.rfind(u'.');
    ofn.lpstrDefExt = dot == Text::npos ? mask : mask.substr(dot + 1);
    return ofn;
}

using platform::decimal;

std::optional<Long> number(TextView text) {
    const std::string ascii = platform::toUtf8(text);
    Long value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

bool writeWhole(const Text& path, const std::string& bytes) {
    files::File file;
    if (!file.open(path, files::GENERIC_WRITE, 0, files::CREATE_ALWAYS)) return false;
    size_t done = 0;
    return file.write(bytes.data(), bytes.size(), done) && done == bytes.size() && file.close();
}

std::optional<std::string> readWhole(const Text& path) {
    files::File file;
    if (!file.openRead(path)) return std::nullopt;
    std::string bytes(static_cast<size_t>(std::max<files::Long64>(file.size(), 0)), '\0');
    size_t done = 0;
    if (!file.read(bytes.data(), bytes.size(), done)) return std::nullopt;
    bytes.resize(done);
    return bytes;
}

}  // namespace

Text kefFiles::DialogOpen(Long pfrmMyForm, Long&, const Text& pFilter, const Text& pIDir, const Text& pFileMask,
                          const Text& pTitle, Integer& pIndex, Long pofnFlags) {
    win::OPENFILENAME ofn = fileDialogRequest(pfrmMyForm, pFilter, pIDir, pFileMask, pTitle, pIndex, pofnFlags);
    if (!win::GetOpenFileName(ofn) || ofn.nFileOffset == 0) return {};
    const Text& buffer = ofn.lpstrFile;
    const size_t separator = ofn.nFileOffset - 1u;
    const Text folder = buffer.substr(0, separator);
    Text names = buffer.substr(separator);
    static const Text DoubleNul(2, u'\0');
    if (pofnFlags & ofnALLOWMULTISELECT) {
        if (!(pofnFlags & ofnEXPLORER)) std::replace(names.begin(), names.end(), u' ', u'\0');
        names = names.substr(0, names.find(DoubleNul));
    } else {
        names = names.substr(0, names.find(u'\0', 1));
    }
    if (!names.empty() && names.front() == u'\0') names.erase(0, 1);
    Text result;
    for (const Text& name : platform::Split(names, Text(1, u'\0'))) {
        if (!result.empty()) result += u'\0';
        result += detail::PathName(folder, name);
    }
    pIndex = static_cast<Integer>(ofn.nFilterIndex);
    return result;
}

Text kefFiles::DialogSave(Long pfrmMyForm, Long& pFError, const Text& pFilter, const Text& pIDir,
                          const Text& pFileMask, const Text& pTitle, Integer& pIndex, Long pofnFlags) {
    pFError = 0;
    win::OPENFILENAME ofn = fileDialogRequest(pfrmMyForm, pFilter, pIDir, pFileMask, pTitle, pIndex, pofnFlags);
    if (!win::GetSaveFileName(ofn)) return {};
    pIndex = static_cast<Integer>(ofn.nFilterIndex);
    return TrimAtNul(ofn.lpstrFile);
}

Text kefFiles::DialogBrowseForFolder(const Text& sPrompt, Long pBrowseFor, Long pRoot, Long hWndOwner,
                                     const Text& pPreSelectedPath) {
    win::BROWSEINFO info;
    info.hwndOwner = static_cast<win::HWND>(hWndOwner);
    info.root = pRoot;
    info.lpszTitle = sPrompt;
    info.ulFlags = static_cast<win::UINT>(pBrowseFor);
    if (!pPreSelectedPath.empty()) {
        info.lpfn = [&pPreSelectedPath](win::HWND dialog, win::UINT message, win::LPARAM, win::LPARAM) {
            if (message == win::BFFM_INITIALIZED)
                win::SendMessage(dialog, win::BFFM_SETSELECTIONW, 1,
                                 reinterpret_cast<win::LPARAM>(pPreSelectedPath.c_str()));
            return 0;
        };
    }
    // A virtual item (the computer, the network) has no path: empty.
    Text path;
    return win::SHBrowseForFolder(info, path) ? path : Text();
}

Long kefFiles::ShellLinkCreate(const Text& pLnkFile, const Text& pExeFile, const Text& pWorkDir,
                               const Text& pExeArgs, const Text& pIconFile, Long pIconIdx, Long pShowCmd) {
    if (pLnkFile.empty() || pExeFile.empty()) return 0;
    try {
        // A link resolves to an existing target, as the shell's link does.
        const Text target = files::localPath(pExeFile);
        if (target.empty() || files::getFileAttributes(target) == files::INVALID_FILE_ATTRIBUTES) return 0;
        std::vector<Text> argv{target};
        if (!pExeArgs.empty())
            for (const Text& arg : platform::system::splitCommandLine(pExeArgs)) argv.push_back(arg);
        const Text exec = files::execLine(argv);
        Text name = detail::OnlyName(pLnkFile);
        if (const size_t dot = name.rfind(u'.'); dot != Text::npos && dot > 0) name.resize(dot);
        Text entry = u"[Desktop Entry]\nType=Application\nName=" + files::escapeValue(name) +
                     u"\nComment=by Veltmark\nExec=" + files::escapeValue(exec) + u"\n";
        if (!pWorkDir.empty()) entry += u"Path=" + files::escapeValue(pWorkDir) + u"\n";
        if (!pIconFile.empty())
            entry += u"Icon=" + files::escapeValue(pIconFile) + u"\nX-Veltmark-IconIndex=" + decimal(pIconIdx) + u"\n";
        entry += u"X-Veltmark-ShowCmd=" + decimal(pShowCmd) + u"\n";
        return writeWhole(pLnkFile, platform::toUtf8(entry)) ? -1 : 0;
    } catch (const platform::Error&) {
        return 0;
    }
}

Long kefFiles::ShellLinkInfo(Text& pLnkFile, Text& pExeFile, Text& pWorkDir, Text& pExeArgs, Text& pIconFile,
                             Long& pIconIdx, Long& pShowCmd) {
    if (pLnkFile.empty()) return 0;
    try {
        const auto bytes = readWhole(pLnkFile);
        if (!bytes) return 0;
        bool inEntry = false;
        std::optional<Text> exec;
        Text folder, icon;
        Long iconIndex = 0;
        Long show = platform::win::SW_SHOWNORMAL;
        for (Text line : platform::Split(platform::fromUtf8(*bytes), u"\n")) {
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            if (line.starts_with(u'[')) {
                inEntry = line == u"[Desktop Entry]";
                continue;
            }
            const size_t eq = line.find(u'=');
            if (!inEntry || eq == Text::npos) continue;
            const Text key = platform::Trim(TextView(line).substr(0, eq));
            const Text value = files::unescapeValue(platform::Trim(TextView(line).substr(eq + 1)));
            if (key == u"Exec") exec = value;
            else if (key == u"Path") folder = value;
            else if (key == u"Icon") icon = value;
            else if (key == u"X-Veltmark-IconIndex") iconIndex = number(value).value_or(0);
            else if (key == u"X-Veltmark-ShowCmd") show = number(value).value_or(show);
        }
        if (!exec) return 0;
        const std::vector<Text> args = files::splitExec(*exec);
        if (args.empty()) return 0;
        pExeFile = args.front();
        pWorkDir = folder;
        pExeArgs = platform::system::joinCommandLine(std::vector<Text>(args.begin() + 1, args.end()));
        pIconFile = icon;
        pIconIdx = iconIndex;
        pShowCmd = show;
        return -1;
    } catch (const platform::Error&) {
        return 0;
    }
}

bool kefFiles::ExecuteShell(Long, const Text& pFileToOpen, const Text& pDirectory) {
    return platform::system::shellExecute(u"open", pFileToOpen, {}, pDirectory) > 32;
}

void kefFiles::FileDeleteNextWinStart(const Text& pSource) { SystemOrNew()->NextWinStartDeleteFile(pSource); }

void kefFiles::FileMoveNextWinStart(const Text& pSource, const Text& pDest) {
    SystemOrNew()->NextWinStartMoveFile(pSource, pDest);
}

}  // namespace vlkGen
