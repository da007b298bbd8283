#include "src/celleditor/model/LibraryServices.h"

#include "src/celleditor/model/kefCellEdModule.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace {

// The library's object when a factory made it, else the owner's own.
template <class Service, class Own>
Service& sharedOrOwn(const std::shared_ptr<Service>& shared, std::shared_ptr<Own>& own) {
    if (shared) return *shared;
    if (!own) own = std::make_shared<Own>();
    return *own;
}

}  // namespace

LibraryServices::LibraryServices() = default;
LibraryServices::~LibraryServices() = default;

vlkGen::zofStruc& LibraryServices::struc() { return sharedOrOwn(library().Struc, struc_); }
vlkGen::IkefFiles& LibraryServices::files() { return sharedOrOwn(library().Files, files_); }
vlkGen::kefCrypt& LibraryServices::crypt() { return sharedOrOwn(library().Crypt, crypt_); }
vlkGen::kefGeneric& LibraryServices::generic() { return sharedOrOwn(library().Generic, generic_); }
vlkGen::kefUserInteraction& LibraryServices::userInteraction() {
    return sharedOrOwn(library().UserInteraction, userInteraction_);
}

}  // namespace vlkCellEd
