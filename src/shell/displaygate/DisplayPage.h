#pragma once
// The display's page is noVNC's own (vnc.html) with one module of ours:
// the display follows the browser's size, but never below the main
// window's design size; below that the view is scaled down in the browser.
#include <string>
#include <string_view>

namespace JUX::displaygate {

// The main window's design size in pixels (14475 by 10155 twips).
inline constexpr int kLeastWidth = 965;
inline constexpr int kLeastHeight = 677;

// The module's path below the page's folder, and its text.
inline constexpr std::string_view kModulePath = "jux-display.js";
std::string displayModule();

// noVNC's page with the module loaded before noVNC's own user interface.
std::string withDisplayModule(std::string page);

}  // namespace JUX::displaygate
