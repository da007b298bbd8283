#pragma once
// What the save road hands the save dialog and reads back from it: the
// fields as the road fills them before the dialog is shown, and as the user
// left them once it is closed.
#include <vector>

#include "platform/base/values/Values.h"

namespace vlkCellEd {

using platform::Long;
using platform::Text;

struct SaveDialogFields {
    // Filled by the road.
    Text name;                  // the name box; empty when the name is the format
    Text format;
    Text author;                // hidden, carried for the road
    Text priceText;             // hidden: the page price as text
    Text currentProductName;    // shown while "current product" is ticked
    Text productName;           // the product name box
    bool currentProduct = false;         // ticked and enabled exactly with a product EAN
    Text ownPriceCaption;
    bool ownPriceEnabled = false;
    bool ownPrice = false;               // read back: ticked (the dialog ticks it by the customer's default)
    Long currencyID = 0;                 // the own-price input's currency
    platform::Currency ownPriceAmount;   // its value: the page price in, the typed one back
    Text customerCode;
    bool clearPools = false;             // a pool label: every pool box unticked
    Long loadedLabelID = 0;              // whose pools are offered

    // Read back after the dialog was closed.
    Text tag;                   // the name, "" or "<abort>"
    bool saveCustomerCode = false;
    std::vector<Text> poolIDs;  // the tags of the ticked pool boxes
};

}  // namespace vlkCellEd
