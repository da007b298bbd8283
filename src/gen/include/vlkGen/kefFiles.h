#pragma once
// OTA_FILE: file services (files, folders, search, dialogs and shell); also creatable by clients.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefFiles : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefFiles";

    kefFiles();
    ~kefFiles() override;

    // A running FileSearch ends when this is set; no member clears it.
    bool StopSearch = false;
    // File names, each followed by CR LF, that FileCopyInstall treats as critical.
    Text CriticalFiles;
    Text BackUpPath;
    Text Creator;

    Variant FileUNCName(Args args = {});
    Variant RegisterCOMServerDLL(Args args = {});
    Variant StringFile(Args args = {});
    Variant ByteFile(Args args = {});
    void let_StringFile(Args args);
    void let_ByteFile(Args args);
    Variant FileDeleteNextWinStart(Args args = {});
    Variant FileMoveNextWinStart(Args args = {});
    Variant GraphicFormat(Args args = {});
    Variant OnlyName(Args args = {});
    Variant DialogSave(Args args = {});
    Variant OnlyPath(Args args = {});
    Variant PathName(Args args = {});
    Variant DialogOpen(Args args = {});
    Text ClassVersion() const;
    Variant SystemFolderPath(Args args = {});
    Variant ShellLinkCreate(Args args = {});
    Variant ShellLinkInfo(Args args = {});
    Variant FileCopyInstall(Args args = {});
    Variant SystemTempFile(Args args = {});
    Variant SystemTempDirectory(Args args = {});
    Variant FileVersion(Args args = {});
    Variant FileExist(Args args = {});
    Variant FileLookUp(Args args = {});
    Variant FileSearch(Args args = {});
    Variant FileShortName(Args args = {});
    Variant FileLongName(Args args = {});
    Variant DialogBrowseForFolder(Args args = {});
    Variant FileCopy(Args args = {});
    Variant ExecuteShell(Args args = {});
    Variant FileKillToRecycled(Args args = {});
    Variant FileKill(Args args = {});
    Variant Makedir(Args args = {});

    // Created by identifier and called by name.
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }
};

}  // namespace vlkGen
