// The record of the documents' calls that tests follow (test builds only).
#include "src/celleditor/documents/LabelDocuments.h"


namespace vlkCellEd {


void LabelDocuments::pending([[maybe_unused]] const Text& iCall) {
#ifdef VLK_TESTING
    if (recordPending) recordPending(iCall);
#endif
}


}  // namespace vlkCellEd
