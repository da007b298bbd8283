#include "src/shell/skin/KitErrors.h"

#include "src/common/Component.h"

namespace JUX::detail {

platform::Text KitErrorSource(platform::TextView suffix) {
    platform::Text source(vlk::common::componentName());
    source += u'.';
    source += suffix;
    return source;
}

}  // namespace JUX::detail
