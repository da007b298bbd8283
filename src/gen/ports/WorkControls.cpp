#include "src/gen/ports/WorkControls.h"

#include <atomic>

#include "platform/base/errors/Error.h"

namespace vlkGen {

namespace {
std::atomic<WorkControlsSource> source{nullptr};
}  // namespace

void SetWorkControlsSource(WorkControlsSource given) { source.store(given); }

std::shared_ptr<WorkControls> workControls() {
    const WorkControlsSource give = source.load();
    if (!give) platform::raise(91, u"vlkGen");
    return give();
}

}  // namespace vlkGen
