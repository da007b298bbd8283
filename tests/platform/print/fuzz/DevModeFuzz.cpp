// Settings blocks come from stored records and from other programs: any
// bytes must decode (or be refused as too short) without harm, re-encode to
// exactly the bytes read, and translate into IPP terms that name only what
// IPP knows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/print/DevMode.h"

using namespace platform::print;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto block = decodeDevMode(std::span(data, size));
    check(bool(block) == (size >= DEVMODE_PUBLIC_SIZE));
    if (!block) return 0;
    platform::Bytes again = encodeDevMode(*block);
    check(again.size() == size && std::equal(again.begin(), again.end(), data));
    for (const auto& option : ippJobOptions(block->dm)) check(!option.name.empty() && !option.value.empty());
    if (auto media = requestedMedia(block->dm)) check(media->width > 0 && media->length > 0);
    check(deviceName(block->dm).size() <= CCHDEVICENAME && formName(block->dm).size() <= CCHFORMNAME);
    return 0;
}
