#include "platform/com/Object.h"

namespace platform::com {

Object::~Object() = default;

}  // namespace platform::com
