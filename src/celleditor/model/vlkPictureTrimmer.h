#pragma once
// Makes the parts of a picture window that show one colour see-through: the
// window gets a clip region of its other pixels (and, on request, of its
// border), and can have it taken away again. The region itself comes from
// the generic library's clip-region service.
#include <cstdint>
#include <vector>

#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

// The pixels of a picture object's persistent image, row by row.
struct BitmapPixels {
    Long width = 0;
    Long height = 0;
    std::vector<uint32_t> values;  // width × height, row after row
    uint32_t at(Long row, Long column) const { return values[size_t(row) * size_t(width) + size_t(column)]; }
};

class VLKCELLED_TEST_VISIBLE vlkPictureTrimmer {
public:
    static constexpr TextView ClassName = u"vlkPictureTrimmer";

    // The picture object is a picture box or anything else that answers
    // hwnd, hDC, Image and Picture by name. Colours are Windows colour values.
    void TrimPicture(const ObjectRef& iPicObject, Long iTransparenceColor, bool iKeepBorder);
    void UnTrimPicture(const ObjectRef& iPicObject);
    // The colour the object's context really shows for iColor; its pixel at
    // (0, 0) is put back.
    Long ProbeColor(const ObjectRef& iPicBox, Long& iColor);
    // At 32 bits the values are as the bitmap stores them (blue lowest) and
    // iColor is swapped to match; at other depths each value is the
    // context's colour and iColor its probed colour. Returns the bits per
    // pixel.
    Long GetBitmapPixels(const ObjectRef& iPicObject, BitmapPixels& oPixels, Long& iColor);
};

}  // namespace vlkCellEd
