#include "src/gen/ports/MessageBoxes.h"

#include <atomic>

#include "platform/base/errors/Error.h"

namespace vlkGen {

namespace {
std::atomic<MessageBoxes*> filled{nullptr};
}  // namespace

void SetMessageBoxes(MessageBoxes& boxes) { filled.store(&boxes); }

MessageBoxes& messageBoxes() {
    MessageBoxes* boxes = filled.load();
    if (!boxes) platform::raise(91, u"vlkGen");
    return *boxes;
}

}  // namespace vlkGen
