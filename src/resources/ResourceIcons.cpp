#include "src/resources/ResourceIcons.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vlkR0000 {
namespace {

#include "data/resources/icons/ico_ZOZide_32_WHITE.xpm"
#include "data/resources/icons/ico_LED_DARK_32.xpm"
#include "data/resources/icons/ico_LED_DARK_16.xpm"
#include "data/resources/icons/ico_LED_GREEN_32.xpm"
#include "data/resources/icons/ico_LED_RED_32.xpm"
#include "data/resources/icons/ico_LED_RED_16.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_1.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_2.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_3.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_4.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_5.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_6.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_7.xpm"
#include "data/resources/icons/ico_EIGHT_STATES_8.xpm"
#include "data/resources/icons/ico_ZOZide_32_STANDARD.xpm"
#include "data/resources/icons/ico_ZOZide_16_STANDARD.xpm"
#include "data/resources/icons/ico_ZOZide_16_RED.xpm"
#include "data/resources/icons/ico_SVR_16_STANDARD.xpm"
#include "data/resources/icons/ico_SVR_16_GREEN.xpm"
#include "data/resources/icons/ico_SVR_16_YELLOW.xpm"
#include "data/resources/icons/ico_SVR_16_RED.xpm"

template <size_t N>
using Images = std::array<const char* const*, N>;

const Images<1> kWhite{xpm_ico_ZOZide_32_WHITE};
const Images<2> kLedDark{xpm_ico_LED_DARK_32, xpm_ico_LED_DARK_16};
const Images<1> kLedGreen{xpm_ico_LED_GREEN_32};
const Images<2> kLedRed{xpm_ico_LED_RED_32, xpm_ico_LED_RED_16};
const Images<1> kStates[8] = {{xpm_ico_EIGHT_STATES_1}, {xpm_ico_EIGHT_STATES_2}, {xpm_ico_EIGHT_STATES_3},
                              {xpm_ico_EIGHT_STATES_4}, {xpm_ico_EIGHT_STATES_5}, {xpm_ico_EIGHT_STATES_6},
                              {xpm_ico_EIGHT_STATES_7}, {xpm_ico_EIGHT_STATES_8}};
const Images<1> kStandard32{xpm_ico_ZOZide_32_STANDARD};
const Images<1> kStandard16{xpm_ico_ZOZide_16_STANDARD};
const Images<1> kRed16{xpm_ico_ZOZide_16_RED};
const Images<1> kSvr[4] = {{xpm_ico_SVR_16_STANDARD}, {xpm_ico_SVR_16_GREEN}, {xpm_ico_SVR_16_YELLOW},
                           {xpm_ico_SVR_16_RED}};

const IconGroup kGroups[] = {
    {ico_ZOZide_32_WHITE, kWhite},     {ico_LED_DARK, kLedDark},       {ico_LED_GREEN, kLedGreen},
    {ico_LED_RED, kLedRed},            {ico_EIGHT_STATES_1, kStates[0]}, {ico_EIGHT_STATES_2, kStates[1]},
    {ico_EIGHT_STATES_3, kStates[2]},  {ico_EIGHT_STATES_4, kStates[3]}, {ico_EIGHT_STATES_5, kStates[4]},
    {ico_EIGHT_STATES_6, kStates[5]},  {ico_EIGHT_STATES_7, kStates[6]}, {ico_EIGHT_STATES_8, kStates[7]},
    {ico_ZOZide_32_STANDARD, kStandard32}, {ico_ZOZide_16_STANDARD, kStandard16},
    {ico_ZOZide_16_RED, kRed16},       {ico_SVR_16_STANDARD, kSvr[0]},  {ico_SVR_16_GREEN, kSvr[1]},
    {ico_SVR_16_YELLOW, kSvr[2]},      {ico_SVR_16_RED, kSvr[3]},
};

}  // namespace

const IconGroup* findIconGroup(Long id) {
    for (const IconGroup& g : kGroups)
        if (g.id == id) return &g;
    return nullptr;
}

platform::gdi::HICON iconOf(const IconImage& image) {
    namespace gdi = platform::gdi;
    if (image.width <= 0 || image.height <= 0) return nullptr;
    // Mask rows are padded to 16 bits; a set bit lets the background show.
    const size_t maskStride = static_cast<size_t>(image.width + 15) / 16 * 2;
    std::vector<uint8_t> mask(maskStride * static_cast<size_t>(image.height), 0);
    std::vector<uint32_t> colours(image.argb.size(), 0);  // 0x00RRGGBB, black where transparent
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
            if ((image.argb[i] >> 24) == 0)
                mask[static_cast<size_t>(y) * maskStride + static_cast<size_t>(x >> 3)] |=
                    static_cast<uint8_t>(0x80 >> (x & 7));
            else
                colours[i] = image.argb[i] & 0xFFFFFFu;
        }
    }
    gdi::ICONINFO info;
    info.hbmMask = gdi::CreateBitmap(image.width, image.height, 1, 1, mask.data());
    info.hbmColor = gdi::CreateBitmap(image.width, image.height, 1, 32, colours.data());
    gdi::HICON icon = gdi::CreateIconIndirect(&info);
    gdi::DeleteObject(info.hbmMask);
    gdi::DeleteObject(info.hbmColor);
    return icon;
}

}  // namespace vlkR0000
