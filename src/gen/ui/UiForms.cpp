#include "src/gen/ui/UiForms.h"

#include "platform/com/ThreadModule.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "src/gen/ui/interaction/frmMessageIncremental.h"
#include "src/gen/ui/windows/frmControlContainer.h"

namespace vlkGen {

UiForms& uiForms() { return platform::com::threadModule<UiForms>("vlkGen.forms"); }

}  // namespace vlkGen
