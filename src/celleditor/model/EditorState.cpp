#include "src/celleditor/model/EditorState.h"

#include "platform/base/conversion/Conversions.h"

#include "src/celleditor/model/kefCellEdModule.h"
#include "src/gen/registry/vlkRegistry.h"

namespace vlkCellEd {

namespace {

using vlk::VLKREGISTRYWRITEBACK::DontWrite;

Long hostLong(TextView name, Long fallback) {
    return GenRegistry()->ValueLong(name, fallback, vlk::kStdKeyPath, DontWrite);
}

Text hostText(TextView name) { return GenRegistry()->Value(name, {}, vlk::kStdKeyPath, DontWrite); }

}  // namespace

Long EditorState::CustomerID() const { return hostLong(kCustomerIDSetting, 0); }
Long EditorState::DefaultCountryID() { return hostLong(kDefaultCountryIDSetting, 1); }
Text EditorState::StockInfoCodes() const { return hostText(kStockInfoCodesSetting); }
Text EditorState::StockSymbolMediaID() const { return hostText(kStockSymbolMediaIDSetting); }
Text EditorState::PictogramHost() const { return hostText(kPictogramHostSetting); }

Text EditorState::RefusalList() const {
    Text list;
    for (const Refusal& r : SeriesRefusals) {
        if (!list.empty()) list += u"\r\n";
        list += platform::CStr(r.TextID) + u" " + r.Message;
    }
    return list;
}

}  // namespace vlkCellEd
