#pragma once
// The portal's sign-ins and sessions: a session is made when the demo user
// signs in with the installation's password, and ends only by its own
// sign-out or when it has not been used for kIdleLimit; ids are random GUIDs
// (the shell hands on a session id only when it is a number or a GUID).
// Failed sign-ins are throttled: after kFreeFailures in a row each further
// one shuts the sign-in for a while, doubling up to kLongestLock, whoever
// asks. Kept in memory only.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vlk::localportal {

class Sessions {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMaxSessions = 64;
    static constexpr auto kIdleLimit = std::chrono::hours(12);
    static constexpr int kFreeFailures = 5;
    static constexpr auto kFirstLock = std::chrono::seconds(1);
    static constexpr auto kLongestLock = std::chrono::seconds(60);

    // `now` stands in for the clock (tests).
    Sessions(std::string user, std::string password, std::function<Clock::time_point()> now = &Clock::now);

    enum class Outcome {
        SignedIn,  // `id` holds the new session
        Refused,   // another user or password
        Throttled, // too many failures just now: not even looked at
        Full,      // kMaxSessions in use: none of them is dropped for a new one
    };
    struct SignIn {
        Outcome outcome = Outcome::Refused;
        std::string id;
    };
    SignIn signIn(std::string_view user, std::string_view password);
    // A session that is there; using it keeps it.
    bool valid(const std::string& id);
    void end(const std::string& id);

private:
    struct Session {
        std::string id;
        Clock::time_point used;
    };
    std::string user_, password_;
    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::vector<Session> sessions_;
    int failures_ = 0;
    Clock::time_point lockedUntil_{};

    void dropIdle(Clock::time_point now);
};

}  // namespace vlk::localportal
