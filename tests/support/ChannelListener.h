#pragma once
// The process that listens on a runtime folder's channel socket ("jux.sock"),
// from its credentials: the tests end a program a creation started.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

inline pid_t channelListener(const std::filesystem::path& runtime) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (runtime / "jux.sock").string();
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    pid_t pid = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) pid = peer.pid;
    }
    ::close(fd);
    return pid;
}
