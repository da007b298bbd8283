#include "src/localportal/Sessions.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace vlk::localportal {

std::string Sessions::begin() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("sessions: no random bytes");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 15];
    }
    std::lock_guard lock(mutex_);
    if (ids_.size() >= kMaxSessions) ids_.pop_front();
    ids_.push_back(id);
    return id;
}

bool Sessions::valid(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return !id.empty() && std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void Sessions::end(const std::string& id) {
    std::lock_guard lock(mutex_);
    ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end());
}

}  // namespace vlk::localportal
