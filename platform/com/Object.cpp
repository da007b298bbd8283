#include "platform/com/Object.h"

#include "platform/com/Dispatch.h"

namespace platform::com {

Object::~Object() = default;

const DispatchTable* Object::dispatchTable() const noexcept { return nullptr; }

Text Object::typeName() const {
    if (const DispatchTable* table = dispatchTable()) {
        return Text(table->className());
    }
    return u"Object";
}

}  // namespace platform::com
