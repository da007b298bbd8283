#pragma once
// The value names the editor reads under its settings key ".\vlkCellEd".
// The picture export's profiles are values of the same key: a profile of
// one of these names (compared without regard to case) would overwrite or
// delete that setting, so the export dialog refuses it.
namespace vlkCellEd {

inline constexpr const char16_t* kEditorSettingNames[] = {
    u"DFSettings",       u"LastDFSetting",       u"stdcell",           u"KeepOrigEuro",    u"PicCacheCount",
    u"ShowGUITranspCol", u"ClipArtGallery",      u"LablesProcessedPath", u"StockServicesHost", u"StockPortalHost",
};

}  // namespace vlkCellEd
