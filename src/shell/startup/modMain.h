#pragma once
// The start module's helpers that the whole shell uses: the program's URL
// codec, HTTP clients that mark every GET with a request identifier, URL
// parameters and the older computer identity.
#include <memory>
#include <vector>

#include "platform/base/Text.h"

namespace vlkData {
class IVLKCode;
}
namespace vlk::data {
class vlkHTTP;
}

namespace JUX {

using platform::Text;
using platform::TextView;

// The program's one URL codec, made on first use.
vlkData::IVLKCode& URLCodec();

// A new HTTP client whose request-identifier provider is a new vlkGUID.
std::shared_ptr<vlk::data::vlkHTTP> NewHTTP();

// The address with "name=value" parameters appended, "?" before the first
// when the address has none, "&" otherwise; values URL-coded (ANSI) and cut
// at a second "=".
Text AddURLParameter(TextView iURL, const std::vector<Text>& iParameters);

// The older identity, asked of the generic library's system object; empty
// when any step fails (this system's library does not implement it).
Text gLegacyCID();

}  // namespace JUX
