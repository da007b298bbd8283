// The page model: cells, their properties and geometry, and the events.
#include "tests/celleditor/model/CellModelSupport.h"
