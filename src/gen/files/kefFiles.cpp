#include "vlkGen/kefFiles.h"

namespace vlkGen {

kefFiles::kefFiles() = default;
kefFiles::~kefFiles() = default;

Text kefFiles::ClassVersion() const { return Text(StdClassVersion); }

Variant kefFiles::FileUNCName(Args) { unfinishedMember(ClassName); }
Variant kefFiles::RegisterCOMServerDLL(Args) { unfinishedMember(ClassName); }
Variant kefFiles::StringFile(Args) { unfinishedMember(ClassName); }
Variant kefFiles::ByteFile(Args) { unfinishedMember(ClassName); }
void kefFiles::let_StringFile(Args) { unfinishedMember(ClassName); }
void kefFiles::let_ByteFile(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileDeleteNextWinStart(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileMoveNextWinStart(Args) { unfinishedMember(ClassName); }
Variant kefFiles::GraphicFormat(Args) { unfinishedMember(ClassName); }
Variant kefFiles::OnlyName(Args) { unfinishedMember(ClassName); }
Variant kefFiles::DialogSave(Args) { unfinishedMember(ClassName); }
Variant kefFiles::OnlyPath(Args) { unfinishedMember(ClassName); }
Variant kefFiles::PathName(Args) { unfinishedMember(ClassName); }
Variant kefFiles::DialogOpen(Args) { unfinishedMember(ClassName); }
Variant kefFiles::SystemFolderPath(Args) { unfinishedMember(ClassName); }
Variant kefFiles::ShellLinkCreate(Args) { unfinishedMember(ClassName); }
Variant kefFiles::ShellLinkInfo(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileCopyInstall(Args) { unfinishedMember(ClassName); }
Variant kefFiles::SystemTempFile(Args) { unfinishedMember(ClassName); }
Variant kefFiles::SystemTempDirectory(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileVersion(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileExist(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileLookUp(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileSearch(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileShortName(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileLongName(Args) { unfinishedMember(ClassName); }
Variant kefFiles::DialogBrowseForFolder(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileCopy(Args) { unfinishedMember(ClassName); }
Variant kefFiles::ExecuteShell(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileKillToRecycled(Args) { unfinishedMember(ClassName); }
Variant kefFiles::FileKill(Args) { unfinishedMember(ClassName); }
Variant kefFiles::Makedir(Args) { unfinishedMember(ClassName); }

const platform::com::DispatchTable* kefFiles::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefFiles;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator; }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator = a[0].toText(); }, 1},
        {u"ClassVersion", VbMethod, [](C& c) { return c.ClassVersion(); }},
    });
    return &table;
}

}  // namespace vlkGen
