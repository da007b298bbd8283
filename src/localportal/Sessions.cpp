#include "src/localportal/Sessions.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace vlk::localportal {

namespace {

// Compared in a time that tells nothing of where two texts differ.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string newID() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("sessions: no random bytes");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 15];
    }
    return id;
}

}  // namespace

Sessions::Sessions(std::string user, std::string password, std::function<Clock::time_point()> now)
    : user_(std::move(user)), password_(std::move(password)), now_(std::move(now)) {}

void Sessions::dropIdle(Clock::time_point now) {
    std::erase_if(sessions_, [&](const Session& s) { return now - s.used > kIdleLimit; });
}

Sessions::SignIn Sessions::signIn(std::string_view user, std::string_view password) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    if (now < lockedUntil_) return {Outcome::Throttled, {}};
    // Both compared whole, so that the time taken tells neither apart.
    const bool userMatches = sameText(user, user_);
    if (!(sameText(password, password_) && userMatches) || password_.empty()) {
        if (++failures_ > kFreeFailures) {
            const int doublings = std::min(failures_ - kFreeFailures - 1, 6);
            lockedUntil_ = now + std::min<Clock::duration>(kFirstLock * (1 << doublings), kLongestLock);
        }
        return {Outcome::Refused, {}};
    }
    failures_ = 0;
    dropIdle(now);
    if (sessions_.size() >= kMaxSessions) return {Outcome::Full, {}};
    sessions_.push_back({newID(), now});
    return {Outcome::SignedIn, sessions_.back().id};
}

bool Sessions::valid(const std::string& id) {
    if (id.empty()) return false;
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    dropIdle(now);
    const auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const Session& s) { return s.id == id; });
    if (it == sessions_.end()) return false;
    it->used = now;
    return true;
}

void Sessions::end(const std::string& id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [&](const Session& s) { return s.id == id; });
}

}  // namespace vlk::localportal
