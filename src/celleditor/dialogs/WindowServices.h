#pragma once
// The generic library's window and user-interaction objects as the dialogs
// use them: the library's own when a factory made them, else one for the
// call.
#include <memory>

namespace vlkGen {
class kefWindow;
class kefUserInteraction;
}  // namespace vlkGen

namespace vlkCellEd {

std::shared_ptr<vlkGen::kefWindow> windowServices();
std::shared_ptr<vlkGen::kefUserInteraction> userInteractionServices();

}  // namespace vlkCellEd
