#pragma once
// The file service over the server-file cache: reads, existence tests and
// searches answer from the server; most other members do nothing.
#include <memory>

#include "platform/com/Events.h"
#include "vlkData/Api.h"
#include "vlkGen/kefFiles.h"

namespace vlkData {

class vlkCachedServerFiles;

class VLKDATA_API __vlkFileByDB {
public:
    virtual ~__vlkFileByDB() = default;
    virtual void PleaseTerminate() {}
};

class VLKDATA_API vlkFileByDB : public platform::com::Object, public vlkGen::IkefFiles {
public:
    static constexpr TextView ClassName = u"vlkFileByDB";

    vlkFileByDB();
    ~vlkFileByDB() override;

    // Stored nowhere: a get answers the empty value.
    bool StopSearch() const override { return false; }
    void StopSearch(bool) override {}
    Text CriticalFiles() const override { return {}; }
    void CriticalFiles(const Text&) override {}
    Text BackUpPath() const override { return {}; }
    void BackUpPath(const Text&) override {}
    Text Creator() const override { return {}; }
    void Creator(const Text&) override {}

    // Server paths are no drive paths: the path comes back as given.
    Text FileUNCName(const Text& pPath) override { return pPath; }
    bool RegisterCOMServerDLL(const Text&, bool = false) override { return false; }
    // The server file's content, from character pStart (when above 1), at
    // most pLength characters (when 0 or more); a file only found locally
    // is uploaded first, as FileExist does. The arguments are not written
    // back.
    Text StringFile(const Text& pFileName, Long& pStart, Long& pLength, bool iMessageIfNoSuccess = false) override;
    using IkefFiles::StringFile;
    platform::Bytes ByteFile(const Text&, Long&, Long&) override { return {}; }
    // Writes nothing, locally or on the server.
    void StringFile(const Text&, Long&, Long&, bool, const Text&) override {}
    void ByteFile(const Text&, Long&, Long&, const platform::Bytes&) override {}
    void FileDeleteNextWinStart(const Text&) override {}
    void FileMoveNextWinStart(const Text&, const Text& = u"NUL") override {}
    vlkGen::kefKnownGraphicFormats GraphicFormat(const Text&) override { return vlkGen::Unknown; }
    Text OnlyName(const Text& pPathName) override;
    Text DialogSave(Long, Long&, const Text&, const Text&, const Text&, const Text&, platform::Integer&,
                    Long) override {
        return {};
    }
    Text OnlyPath(const Text& pPathName) override;
    Text PathName(const Text& pPath, const Text& pFileName) override;
    Text DialogOpen(Long, Long&, const Text&, const Text&, const Text&, const Text&, platform::Integer&,
                    Long) override {
        return {};
    }
    Text ClassVersion() const override { return {}; }
    Text SystemFolderPath(Long, Long) override { return {}; }
    Long ShellLinkCreate(const Text&, const Text&, const Text&, const Text&, const Text&, Long, Long) override {
        return 0;
    }
    Long ShellLinkInfo(Text&, Text&, Text&, Text&, Text&, Long&, Long&) override { return 0; }
    bool FileCopyInstall(const Text&, Text&, Long = 0, bool = false) override { return false; }
    Text SystemTempFile(const Text& pPrefix) override;
    Text SystemTempDirectory() override;
    Text FileVersion(const Text&, Long) override { return {}; }
    // True when the server lists the path. A file the server lacks but that
    // exists locally inside the data folder or the library's folder is
    // uploaded first; other local files are never sent.
    bool FileExist(const Text& pFilePath) override;
    bool FileLookUp(const Text&, Long* = nullptr, Long* = nullptr, Text* = nullptr, Text* = nullptr,
                    platform::Date* = nullptr, platform::Date* = nullptr, platform::Date* = nullptr) override {
        return false;
    }
    // The server's list of pDirectory joined with pPattern (a table text:
    // rows end with character 3, fields with character 2). When the server
    // lists nothing, the local matches are offered for upload (AddItem) and
    // the server is asked again. With a result control, the second field
    // of every row goes to its AddItem. pDirectory is not written back.
    Text FileSearch(Text& pDirectory, const Text& pPattern, bool pInclSubFolders, ObjectRef bResultCtl = {},
                    ObjectRef bStatusLabel = {}, bool pExcludeHidden = false, bool pExcludeSystem = false,
                    bool pSearchDirs = false, bool pDontBlock = false) override;
    Text FileShortName(const Text&) override { return {}; }
    Text FileLongName(const Text&) override { return {}; }
    Text DialogBrowseForFolder(const Text&, Long = 0, Long = vlkGen::csidl_DESKTOP, Long = 0,
                               const Text& = {}) override {
        return {};
    }
    bool FileCopy(const Text&, const Text&, bool = false, bool = false) override { return false; }
    bool ExecuteShell(Long, const Text&, const Text&) override { return false; }
    bool FileKillToRecycled(const Text&, bool = false) override { return false; }
    bool FileKill(const Text&, bool = false) override { return false; }
    vlkGen::bkCodes Makedir(const Text&) override { return vlkGen::bkCodes{}; }

    // The result control of the local search: each match is tested (and
    // so uploaded when the server lacks it).
    void AddItem(Text& iNew);

    platform::com::EventSource<__vlkFileByDB>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    void pleaseTerminate();
    // A member handed to the local file service, under the error handler.
    template <class Body>
    Text passed(TextView procedure, Body&& body);

    std::shared_ptr<vlkGen::kefFiles> local_;
    std::shared_ptr<vlkCachedServerFiles> cache_;
    platform::com::EventSource<__vlkFileByDB> events_;
};

}  // namespace vlkData
