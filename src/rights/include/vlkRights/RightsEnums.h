#pragma once
// The access bits and the action numbers of the user rights, for the whole
// system: a caller asks for an action on a resource with the access it needs.
#include "vlkRights/Api.h"

namespace vlkRights {

// The bits of an access mask; the lower 28 bits carry no meaning. Values
// combine with "|" (read and write: AccessRead | AccessWrite).
enum AccessRights : Long {
    AccessRead = static_cast<Long>(0x80000000u),
    AccessWrite = 0x40000000,
    AccessDelete = 0x20000000,
    AccessRename = 0x10000000,
};

// The actions the system asks for; each is asked with resource 0.
enum UserRightActions : Long {
    // Starting the label editor (read; this or RightCellEditorPlugIn grants
    // it) and saving to the server (write).
    RightCellEditPlugIn = 10100,
    // Starting the label editor (read), saving labels (write), deleting saved
    // labels (delete).
    RightCellEditorPlugIn = 10109,
    // Saving label templates, also to files (write).
    RightSaveLabelTemplates = 10200,
    // Changing the editor's own prices (write).
    RightChangeOwnPrice = 10311,
    // Importing and deleting clip-art pictures (write).
    RightManageClipArts = 10313,
    // Switching the label editor to layout mode (read).
    RightLayoutMode = 11000,
};

}  // namespace vlkRights
