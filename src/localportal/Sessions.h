#pragma once
// The portal's sign-in sessions: made when the demo user signs in, ended
// when the shell logs out; ids are random GUIDs (the shell hands on a
// session id only when it is a number or a GUID). Kept in memory only.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace vlk::localportal {

class Sessions {
public:
    static constexpr size_t kMaxSessions = 64;

    // A new session; the oldest goes when there are too many.
    std::string begin();
    bool valid(const std::string& id) const;
    void end(const std::string& id);

private:
    mutable std::mutex mutex_;
    std::deque<std::string> ids_;
};

}  // namespace vlk::localportal
