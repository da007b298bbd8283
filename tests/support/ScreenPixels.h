#pragma once
// Pictures of the X screen for the screen tests, compiled optimised in a
// library of their own (vlkScreenPixels): the tests' code is built without
// optimisation, where a loop over a window's million pixels, made again at
// each look at what a press changed, cost the tests more than the program
// they drive. No Xlib here: its macros must not reach the program's headers.
#include <cstdint>
#include <functional>
#include <vector>

struct _XDisplay;

namespace testsupport {

// The pixels of a rectangle of the root window as 0xRRGGBB, row by row;
// empty when the rectangle is empty or the server gives no picture of it
// (a part of it off the screen).
std::vector<uint32_t> rootPixels(_XDisplay* d, int left, int top, int width, int height);

// Whether the root window shows there now what rootPixels gave: an empty
// picture matches one the server gives no pixels for. Nothing is kept of
// the new picture, so a look that only asks whether something changed
// costs no copy of it.
bool rootShows(_XDisplay* d, int left, int top, int width, int height, const std::vector<uint32_t>& px);

// A 32-bit picture (a window's surface, 0x..RRGGBB in the host's order)
// with its top-left corner at left,top on the screen.
struct PlacedPicture {
    const unsigned char* data = nullptr;
    int stride = 0, width = 0, height = 0;
    int left = 0, top = 0;
};

// Whether the pixels rootPixels gave of the rectangle at left,top, `width`
// wide, are the picture's at each point the picture covers; a point where
// they differ or the picture does not reach counts only when `excused`
// (called for no other point) passes it.
bool showsPicture(const std::vector<uint32_t>& px, int left, int top, int width, const PlacedPicture& picture,
                  const std::function<bool(int x, int y)>& excused);

}  // namespace testsupport
