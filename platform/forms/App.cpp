#include "platform/forms/App.h"

#include <atomic>

namespace platform::forms::App {

namespace {
std::atomic<bool> gTaskVisible{true};
}

bool TaskVisible() { return gTaskVisible.load(); }
void TaskVisible(bool visible) { gTaskVisible.store(visible); }

}  // namespace platform::forms::App
