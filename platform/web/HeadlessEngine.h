#pragma once
// The headless engine of the web browser control: pages are fetched and
// parsed, never rendered, and no script runs (a page's script actions come
// from the test driver, BrowserTesting.h).
#include "platform/base/Api.h"

#include <memory>

#include "platform/base/Text.h"

PLATFORM_API_BEGIN

namespace platform::forms {
class BrowserEngine;
class WebBrowser;
}  // namespace platform::forms

namespace platform::web {

std::unique_ptr<forms::BrowserEngine> makeHeadlessEngine(forms::WebBrowser& control);

// The folder "res://<program>/<page>" addresses are served from: by default
// the folder "pages" beside the program. An empty text restores it.
void setPageFolder(const Text& folder);
Text pageFolder();

}  // namespace platform::web

PLATFORM_API_END
