#include "platform/base/SystemMessage.h"

#include <string_view>

namespace platform {

namespace {

struct Message {
    Long code;
    std::string_view text;
};

// Sorted by code; the texts are ours, worded for a settings store that keeps
// the registry in databases.
constexpr Message kMessages[] = {
    {0, "The operation completed."},
    {2, "The item was not found."},
    {5, "Access is denied."},
    {6, "The handle is not valid."},
    {13, "The data is not valid."},
    {87, "A parameter is not valid."},
    {234, "More data is available than the buffer holds."},
    {259, "There are no more items."},
    {1009, "The settings database is damaged."},
    {1010, "The settings key is not valid."},
    {1011, "The settings key cannot be opened."},
    {1012, "The settings key cannot be read."},
    {1013, "The settings key cannot be written."},
    {1014, "A settings database had to be recovered from its journal; the recovery succeeded."},
    {1015, "The settings database is damaged beyond recovery."},
    {1018, "The settings key has been deleted."},
};

}  // namespace

Text systemMessageText(Long code) {
    for (const Message& m : kMessages) {
        if (m.code == code) return fromUtf8(m.text) + u"\r\n";
    }
    return {};
}

}  // namespace platform
