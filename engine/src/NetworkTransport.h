// SPDX-License-Identifier: MIT
#pragma once
// What HttpClient and Downloader (Network.cpp) share with the transport that moves their bytes:
// libcurl on worker threads natively (NetworkCurl.cpp), the browser's fetch on the main thread
// in a web page (NetworkFetch.cpp). The clients own the rules and the reports; a transport
// runs one GET at a time per transfer and says how it ended.

#include "engine/Network.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine::net {

// Runs the destructor's function even when the code before it throws: a callback or a
// transfer, so that activity counts and ends stay right.
template <typename F> class OnExit {
public:
    explicit OnExit(F fn) : fn_(std::move(fn)) {}
    ~OnExit() { fn_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    F fn_;
};

// How a transfer ended, numbered as libcurl numbers its results, so that
// DownloadError::curlCode means the same whichever transport ran it.
constexpr int kTransferOk = 0;
constexpr int kUnsupportedProtocol = 1;
constexpr int kFailedInit = 2;
constexpr int kCouldNotConnect = 7;
constexpr int kHttpReturnedError = 22;
constexpr int kWriteError = 23;
constexpr int kTimedOut = 28;
constexpr int kAbortedByCallback = 42;
constexpr int kFileSizeExceeded = 63;

// Transfers a client may run at once: enough to overlap a slow one with another.
constexpr std::size_t kConcurrentTransfers = 2;

struct Outcome {
    int code = kTransferOk;
    long status = 0;
    bool http = false; // the last response came over HTTP(S), so `status` decides
    std::string error;

    bool succeeded() const {
        return code == kTransferOk && error.empty() && (!http || (status >= 200 && status < 300));
    }
};

// Why the URL must not be fetched under these limits, or empty when it may be.
std::string refusal(const std::string& url, const TransferLimits& limits);
std::string lowercase(std::string text);
// The error of a body over the limit.
std::string tooLarge(std::size_t maxBytes);
// The error of a response whose status is not 2xx.
std::string statusError(long status);

// One GET as a transport runs it. The transport calls these on its own thread (a worker, or
// the main thread in a web page): prepare() when the transfer is about to start, then, unless
// it failed, receive() with the body as it arrives and progress() now and then; finish()
// exactly once for every transfer that was prepared, also when the transport is stopping.
class Transfer {
public:
    Transfer(std::string url, TransferLimits limits)
        : url_(std::move(url)), limits_(std::move(limits)) {}
    virtual ~Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const std::string& url() const { return url_; }
    const TransferLimits& limits() const { return limits_; }

    // An outcome that ends the transfer before any request is made, or nothing.
    virtual std::optional<Outcome> prepare() { return std::nullopt; }
    // False when the body cannot be kept: the transfer then stops.
    virtual bool receive(const char* data, std::size_t size) = 0;
    // `total` is what the server announced (0 when it did not), `now` what arrived so far.
    virtual void progress(double /*total*/, double /*now*/) {}
    virtual void finish(Outcome outcome) = 0;

private:
    const std::string url_;
    const TransferLimits limits_;
};

// A client's transfers: queued, at most kConcurrentTransfers running at once. While held, they
// wait and nothing reaches the network (libcurl is not even opened).
class Transport {
public:
    Transport();
    // Stops.
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Any thread (natively). Throws when the transfer cannot be queued.
    void submit(std::unique_ptr<Transfer> transfer);
    void hold();
    void release();
    // Drops the queued transfers and ends the running ones, whose finish() sees stopping().
    // Returns once no call into a transfer can come any more.
    void stop();
    bool stopping() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::net
