#pragma once
// Users of a test's own, made with useradd as root and removed again: for
// the tests of another account (su, files of another user). Made once per
// test suite; without root or the tools the reason comes back instead.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace vlk::testsupport {

struct ThrowAwayUser {
    std::string name;
    std::string password;
    uid_t uid = 0;
    gid_t gid = 0;
};

class ThrowAwayUsers {
public:
    // Makes count users whose names begin with prefix (at most five
    // letters); empty when made, else why not.
    std::string make(const std::string& prefix, int count) {
        if (::geteuid() != 0) return "not root: no throw-away users";
        for (const char* tool : {"/usr/sbin/useradd", "/usr/sbin/chpasswd", "/usr/sbin/userdel", "/usr/bin/setpriv"})
            if (::access(tool, X_OK) != 0) return std::string("missing ") + tool;
        if (::access("/usr/bin/su", X_OK) != 0 && ::access("/bin/su", X_OK) != 0) return "no su";
        std::random_device random;
        const std::string tag = std::to_string(random() % 1000000);
        for (int i = 0; i < count; ++i) {
            ThrowAwayUser user{prefix + std::to_string(i) + "x" + tag, "Pw-" + tag + "-" + std::to_string(i)};
            const std::string add = "/usr/sbin/useradd -M -s /bin/sh " + user.name;
            const std::string pass = "echo '" + user.name + ":" + user.password + "' | /usr/sbin/chpasswd";
            if (std::system(add.c_str()) != 0) return "useradd failed";
            users_.push_back(user);
            if (std::system(pass.c_str()) != 0) return "chpasswd failed";
            const passwd* entry = ::getpwnam(user.name.c_str());
            if (!entry) return "user not found after useradd";
            users_.back().uid = entry->pw_uid;
            users_.back().gid = entry->pw_gid;
        }
        return {};
    }
    void removeAll() {
        for (const ThrowAwayUser& user : users_) std::system(("/usr/sbin/userdel " + user.name).c_str());
        users_.clear();
    }
    const ThrowAwayUser& operator[](size_t i) const { return users_[i]; }
    size_t size() const { return users_.size(); }

private:
    std::vector<ThrowAwayUser> users_;
};

}  // namespace vlk::testsupport
