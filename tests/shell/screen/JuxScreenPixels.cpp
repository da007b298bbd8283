// What the main window shows wrong, compiled optimised whatever the test
// code's options (tests/shell/screen/CMakeLists.txt): the tests ask it at
// each look of their waits, and each asking counts the window's pixels
// several times through a test of each pixel.
#include <functional>
#include <string>
#include <vector>

#include "tests/shell/screen/JuxScreen.h"

namespace juxscreen {

std::vector<std::string> mainWindowFaults(const Image& image, int x, int y, int width, int height) {
    std::vector<std::string> faults;
    const auto share = [&](Box b, const std::function<bool(uint32_t)>& test) {
        const Box at{x + b.left, y + b.top, x + b.right, y + b.bottom};
        const int area = (b.right - b.left) * (b.bottom - b.top);
        return double(countPixels(image, at, test)) / area;
    };
    const auto count = [&](Box b, const std::function<bool(uint32_t)>& test) {
        return countPixels(image, {x + b.left, y + b.top, x + b.right, y + b.bottom}, test);
    };
    const int right = width - 3;
    if (share({40, 3, 880, kCaption - 3}, bluish) < 0.6) faults.push_back("the caption is not in the skin's blue");
    if (count({30, 3, 220, kCaption - 3}, light) < 30) faults.push_back("the caption shows no title");
    const char* buttons[] = {"minimise", "maximise", "close"};
    for (int i = 0; i < 3; ++i) {
        const Box button{right - 70 + 24 * i, 2, right - 50 + 24 * i, kCaption - 2};
        if (count(button, bluish) < 100 || count(button, light) < 4)
            faults.push_back(std::string("the caption's ") + buttons[i] + " button is missing");
    }
    if (share({kBorder + 6, kCaption + 2, right - 6, kCaption + 36}, bluish) < 0.6)
        faults.push_back("the toolbar page is missing");
    if (count({kBorder, kCaption + 40, right, height - 30}, [](uint32_t p) { return near(p, 0x2c4a6e, 40); }) < 120)
        faults.push_back("the portal area does not show the \"not reachable\" page");
    if (share({kBorder + 6, height - kBorder - 20, right - 40, height - kBorder - 3}, paleGrey) < 0.6)
        faults.push_back("the status-bar page is missing");
    // The grip: its picture's grey dots on the window colour, in the client
    // area's bottom right corner (the frame leaves a pixel more than its
    // borders there), in front of the status bar's page.
    const Box grip{right - 1 - 18, height - kBorder - 1 - 18, right - 1, height - kBorder - 1};
    if (share(grip, light) < 0.7 || count(grip, [](uint32_t p) { return !light(p) && near(p, 0xA0A0A0, 60); }) < 15)
        faults.push_back("the resize grip is missing");
    return faults;
}

}  // namespace juxscreen
