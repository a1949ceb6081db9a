// SPDX-License-Identifier: MIT
#pragma once
// Servers on 127.0.0.1 for network tests: a real HTTP server on a thread, and bare sockets
// for peers that refuse, never answer or never finish the handshake.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Register routes on server() before start(). Handlers that stream slowly should use pause()
// so that stop() does not wait for them.
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // httplib's stop() is lost if it comes before the listen loop has started.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void stop() {
        stopping_.store(true);
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Sleeps up to `duration`; false once the server is stopping.
    bool pause(std::chrono::milliseconds duration) const {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (!stopping_.load()) {
            if (std::chrono::steady_clock::now() >= end)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool stopping() const { return stopping_.load(); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
};

// A TCP socket on 127.0.0.1 that never accepts: bound only (connections are refused), or
// listening (the kernel completes handshakes up to the backlog, then drops further ones).
class RawSocket {
public:
    enum class Mode { BoundOnly, Listening };

    RawSocket(Mode mode, int backlog = 8) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (mode == Mode::Listening && ::listen(fd_, backlog) != 0)) {
            ::close(fd_);
            throw std::runtime_error("cannot set up a loopback socket");
        }
        port_ = ntohs(address.sin_port);
    }
    ~RawSocket() {
        for (int filler : fillers_)
            ::close(filler);
        ::close(fd_);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // True when a connection waits in the backlog (listening sockets only).
    bool connectionPending() const {
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
    }

    // Connects to the listener until a handshake no longer completes; from then on the kernel
    // drops new connection attempts, so a client's connect hangs until its time-out.
    void fillBacklog() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        for (int attempt = 0; attempt < 64; ++attempt) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (filler < 0)
                break;
            fillers_.push_back(filler);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            pollfd entry{filler, POLLOUT, 0};
            if (::poll(&entry, 1, 300) == 0)
                return;
        }
        throw std::runtime_error("the backlog never filled");
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

} // namespace testsupport
