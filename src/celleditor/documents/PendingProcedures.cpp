// Procedures of document roads that are not built yet. Each records its call
// (test builds) and answers as PendingAnswers says; when its road is built,
// the body moves to the road's own file and leaves this one.
#include "src/celleditor/documents/LabelDocuments.h"


namespace vlkCellEd {


void LabelDocuments::pending([[maybe_unused]] const Text& iCall) {
#ifdef VLK_TESTING
    if (recordPending) recordPending(iCall);
#endif
}

void LabelDocuments::ClearFeatureGrid() { pending(u"ClearFeatureGrid()"); }

}  // namespace vlkCellEd
