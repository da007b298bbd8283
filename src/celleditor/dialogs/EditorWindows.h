#pragma once
// The editor's dialog windows that are built, made by their form names:
// "dlgAbstand", "dlgPasswords", "frmLableAdmin". Null for any other name.
#include <memory>

#include "platform/base/Values.h"
#include "src/celleditor/model/TestVisible.h"

namespace platform::forms {
class Form;
}

namespace vlkCellEd {

VLKCELLED_TEST_VISIBLE std::shared_ptr<platform::forms::Form> NewEditorWindow(platform::TextView iName);

}  // namespace vlkCellEd
