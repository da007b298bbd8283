#include "platform/web/gtk/extension/Wire.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vlkwire {

namespace {

void put32(std::string& out, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

uint32_t get32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

bool fits(const Message& m) {
    size_t size = 5;
    for (const std::string& f : m.fields) {
        if (f.size() > MaxFrame) return false;
        size += 4 + f.size();
    }
    return size <= MaxFrame;
}

std::string encode(const Message& m) {
    std::string body;
    body.push_back(char(m.kind));
    put32(body, m.seq);
    for (const std::string& f : m.fields) {
        put32(body, uint32_t(f.size()));
        body += f;
    }
    std::string frame;
    put32(frame, uint32_t(body.size()));
    return frame + body;
}

bool Reader::next(Message* out) {
    if (bad_ || buffer_.size() < 4) return false;
    const uint32_t size = get32(buffer_.data());
    if (size < 5 || size > MaxFrame) {
        bad_ = true;
        return false;
    }
    if (buffer_.size() < 4 + size_t(size)) return false;
    const char* p = buffer_.data() + 4;
    const char* end = p + size;
    Message m;
    m.kind = uint8_t(*p++);
    m.seq = get32(p);
    p += 4;
    while (p < end) {
        if (end - p < 4) {
            bad_ = true;
            return false;
        }
        const uint32_t length = get32(p);
        p += 4;
        if (length > size_t(end - p)) {
            bad_ = true;
            return false;
        }
        m.fields.emplace_back(p, length);
        p += length;
    }
    buffer_.erase(0, 4 + size_t(size));
    *out = std::move(m);
    return true;
}

bool send(int fd, const Message& m, int limitMs) {
    if (!fits(m)) return false;
    const std::string frame = encode(m);
    const long long end = limitMs < 0 ? 0 : nowMs() + limitMs;
    size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int wait = -1;
            if (limitMs >= 0) {
                const long long left = end - nowMs();
                if (left <= 0) return false;
                wait = int(left);
            }
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, wait) < 0 && errno != EINTR) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool receive(int fd, Reader& reader, bool block) {
    if (block) {
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0)
            if (errno != EINTR) return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            reader.feed(buffer, size_t(n));
            if (size_t(n) < sizeof buffer) return true;
        } else if (n == 0) {
            return false;
        } else if (errno == EINTR) {
            continue;
        } else {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
}

std::string number(uint64_t v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

uint64_t idOf(const std::string& text) {
    uint64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace vlkwire
