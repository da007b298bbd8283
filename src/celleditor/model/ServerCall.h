#pragma once
// The server question of the label editor's roads and script objects: asked
// through the data library's one server object, which holds the session.
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

// The reply to a question (no file, no object, no file generation); empty
// when nothing came back.
VLKCELLED_TEST_VISIBLE Text callDataServer(const Text& iQuestion);
// A folder of the installation by its name, as the data library knows it
// (its one server object's PathByName); empty when not configured.
Text dataLibraryFolder(TextView name);

}  // namespace vlkCellEd
