// kefFiles.FileCopyInstall: replaces an installed file with a newer one,
// asking the user first for the kinds of files the caller names.
#include "platform/base/text/Strings.h"
#include "src/common/modError.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/MessageBoxes.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/values/Printf.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen {

namespace {

Text fill(Long textId, std::vector<Variant> values) { return FormatPlaceholders(LanguageText(textId), values); }

// The category of the file for the question, from the first asked-about
// kind that is set; empty when the file is not of that kind.
Text category(const kefFiles& files, const Text& source, Long ask) {
    const Text name = detail::OnlyName(source);
    const Text ending = platform::Right(name, 4);
    auto listed = [&](TextView list) { return platform::InStr(list, ending) > 0; };
    if (ask & auiSystemFiles) {
        auto system = SystemOrNew();
        const Text folder = detail::OnlyPath(source);
        const bool inSystem =
            platform::equalsNoCase(folder, system->WinDir) || platform::equalsNoCase(folder, system->SysDir);
        return inSystem ? Text(u"eine Systemdatei") : Text();
    }
    if (ask & auiProgramFiles) return listed(u".exe.com.dll.vbx.ocx") ? LanguageText(3519) : Text();
    if (ask & auiConfiguration) return listed(u".ini.inf.reg") ? LanguageText(3520) : Text();
    if (ask & auiDataBases) return listed(u".mdb.mda") ? LanguageText(3521) : Text();
    if (ask & auiCriticalFiles)
        return platform::InStr(files.CriticalFiles(), name + u"\r\n") > 0 ? LanguageText(3522) : Text();
    return {};
}

}  // namespace

bool kefFiles::FileCopyInstall(const Text& pSourceFile, Text& pTargetDir, Long pAskUserIfReplace,
                               bool pIgnoreVersion) {
    if (!pTargetDir.empty() && detail::isPathSeparator(pTargetDir.back()))
        pTargetDir = detail::PathName(pTargetDir, detail::OnlyName(pSourceFile));
    const Text& target = pTargetDir;
    if (!kefFiles::FileExist(target)) return false;

    if (!pIgnoreVersion) {
        const Text sourceVersion = kefFiles::FileVersion(pSourceFile, fvifileVersion);
        const Text targetVersion = kefFiles::FileVersion(target, fvifileVersion);
        bool newer = false;
        if (sourceVersion != targetVersion) {
            newer = !sourceVersion.empty() && sourceVersion > targetVersion;
        } else {
            platform::Date sourceSaved, targetSaved;
            kefFiles::FileLookUp(pSourceFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &sourceSaved);
            kefFiles::FileLookUp(target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &targetSaved);
            newer = sourceSaved >= targetSaved;
        }
        if (!newer) return false;
    }

    if (pAskUserIfReplace > 0) {
        const Text message = fill(3523, {Variant(detail::OnlyName(pSourceFile)),
                                         Variant(category(*this, pSourceFile, pAskUserIfReplace))}) +
                             u"\r\n" + LanguageText(3524);
        const Long answer = messageBoxes().Ask(message, msgYesNo, LanguageText(3525));
        // Only a yes replaces the file: a closed or timed-out question must
        // not overwrite an installed file.
        if (answer != msgResultYes) return false;
    }
    kefFiles::FileKill(target);

    if (kefFiles::FileCopy(pSourceFile, target, false, false)) return true;
    vlk::common::ReportError(9999,
                             fill(3526, {Variant(detail::OnlyName(pSourceFile)), Variant(detail::OnlyPath(pSourceFile)),
                                         Variant(detail::OnlyPath(target))}),
                             0, 0, LanguageText(3527), u"kefFiles", u"FileCopyInstall");
    return false;
}

}  // namespace vlkGen
