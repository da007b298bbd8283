#pragma once
// The generic library's service objects as one object of this library uses
// them: the shared ones the plug-in factories made (CellEdLibrary), or, where
// no factory has made them (a page model or the documents of an editor made
// outside a plug-in setup), the owner's own, made on first use and kept as
// long as the owner.
#include <memory>

namespace vlkGen {
class IkefFiles;
class kefCrypt;
class kefFiles;
class kefGeneric;
class kefUserInteraction;
class zofStruc;
}  // namespace vlkGen

namespace vlkCellEd {

class LibraryServices {
public:
    LibraryServices();
    ~LibraryServices();
    LibraryServices(const LibraryServices&) = delete;
    LibraryServices& operator=(const LibraryServices&) = delete;

    vlkGen::zofStruc& struc();
    vlkGen::IkefFiles& files();
    vlkGen::kefCrypt& crypt();
    vlkGen::kefGeneric& generic();
    vlkGen::kefUserInteraction& userInteraction();

private:
    std::shared_ptr<vlkGen::zofStruc> struc_;
    std::shared_ptr<vlkGen::kefFiles> files_;
    std::shared_ptr<vlkGen::kefCrypt> crypt_;
    std::shared_ptr<vlkGen::kefGeneric> generic_;
    std::shared_ptr<vlkGen::kefUserInteraction> userInteraction_;
};

}  // namespace vlkCellEd
