#pragma once
// Rewrites of a cell's rich text that the document roads make on the text
// itself: euro signs drawn in the symbol font, and font sizes fitted to
// another cell's height; and the lines a text cell's height holds.
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd::rtf {

// Every euro sign ("\'80") of a text with a font table becomes the letter
// "e" in the symbol font "Veltmark", whose "e" is the euro sign. A table
// that has no such font gets it as font 0 (every other font number goes up
// by one); one that has it keeps its numbers and the font is used as it is.
VLKCELLED_TEST_VISIBLE Text withEuroFont(const Text& rtf);

// Every font size ("\fs" and its digits) divided by factor, halves to even;
// other control words that begin with "fs" stay.
VLKCELLED_TEST_VISIBLE Text scaledFontSizes(const Text& rtf, double factor);

// The whole lines of height lineMeasure at zoom percent that a height
// holds, as the editor and a document alone count them; raises 11
// (division by zero) for a measure or zoom of 0 and 6 (overflow) for more
// lines than an Integer holds, with source as the error's source.
VLKCELLED_TEST_VISIBLE platform::Integer linesInHeight(Long height, platform::Integer lineMeasure,
                                                       platform::Integer zoom, const Text& source);

}  // namespace vlkCellEd::rtf
