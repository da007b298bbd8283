#pragma once
// The root of every object that crosses a component border or is handed out
// by reference. Lifetime is shared ownership: the count of references is the
// shared_ptr count, the empty reference is Nothing, and weak references
// detect a released object.
#include <memory>

namespace platform::com {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
};

}  // namespace platform::com
