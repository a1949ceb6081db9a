// SPDX-License-Identifier: MIT
// The web page's transport: the browser's fetch through Emscripten's Fetch API, asynchronous on
// the main thread (a page has no threads). Each transfer is one emscripten_fetch, loaded into
// memory; its callbacks come from the browser between frames, and the clients (Network.cpp)
// post the reports, which reach the game at the start of the next frame as natively.
//
// What the browser does not let a page see or steer, and how the limits are kept instead:
// - No connection step: the connect timeout bounds the wait for the response's headers.
// - Timeouts and the low-speed rule are kept by a watchdog timer of the transfer's own; the
//   total timeout is also the request's own timeout, should the page's timers be slowed down.
// - The body arrives whole: its size is checked as it comes (progress) and at the end.
// - Redirects are the browser's: it follows them (up to its own limit, only to http and https),
//   so maxRedirects is not kept; the address the answer came from must still have an allowed
//   scheme.
// - A refused cross-origin read (CORS), a refused connection and an unknown host all look the
//   same to a page: status 0 and no body.

#include "NetworkTransport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

namespace {

// The two below find the request behind a fetch where Emscripten's library keeps it: in an
// array from index 1 in this version, in a handle table in later ones.
//
// emscripten_fetch_close frees a fetch but leaves its request running, whose handlers would
// later write into the freed memory: a request that has not ended is aborted first, which ends
// it at once (its ready state becomes DONE) and leaves nothing of it to come.
EM_JS(void, abortFetchRequest, (unsigned id), {
    var all = typeof Fetch == "undefined" ? null : Fetch.xhrs;
    var request = !all ? null : typeof all.get == "function" ? all.get(id) : all[id - 1];
    if (request && request.readyState > 0 && request.readyState < 4)
        request.abort();
});

// The scheme of the address the response came from, after the browser's redirects, lowercase
// and without its ":" ("" before the headers).
EM_JS(void, fetchResponseScheme, (unsigned id, char* out, int size), {
    var all = typeof Fetch == "undefined" ? null : Fetch.xhrs;
    var request = !all ? null : typeof all.get == "function" ? all.get(id) : all[id - 1];
    var address = request && request.responseURL ? request.responseURL : "";
    var colon = address.indexOf(":");
    stringToUTF8(colon > 0 ? address.substring(0, colon).toLowerCase() : "", out, size);
});

constexpr unsigned short kHeadersReceived = 2; // XMLHttpRequest's ready states
constexpr unsigned short kDone = 4;
constexpr double kWatchdogMs = 250;

std::string seconds(double value) {
    const double rounded = std::round(value * 10) / 10;
    std::string text = std::to_string(rounded);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text + (rounded == 1 ? " second" : " seconds");
}

} // namespace

struct Transport::Impl {
    struct Running {
        Impl* owner = nullptr;
        std::unique_ptr<Transfer> transfer;
        emscripten_fetch_t* fetch = nullptr;
        bool ended = false;
        double started = 0; // emscripten_get_now's milliseconds
        double loaded = 0;  // body bytes so far
        long status = 0;    // the response's, once its headers came
        double checkedAt = 0;
        double loadedAtCheck = 0;
        double slowSince = -1; // when the rate fell below the low-speed limit
        long watchdog = 0;
    };

    void pump();
    void start(std::unique_ptr<Transfer> transfer);
    // Ends `running` with `outcome`: its request is let go (`fetch`, the one the browser
    // reported on, may not be stored yet), its transfer finished and its memory freed later.
    void end(Running* running, emscripten_fetch_t* fetch, Outcome outcome);

    static Running* runningOf(emscripten_fetch_t* fetch) {
        return static_cast<Running*>(fetch->userData);
    }
    static void onHeaders(emscripten_fetch_t* fetch);
    static void onProgress(emscripten_fetch_t* fetch);
    static void onSuccess(emscripten_fetch_t* fetch);
    static void onError(emscripten_fetch_t* fetch);
    static void onWatchdog(void* user);
    static void release(void* user);

    std::deque<std::unique_ptr<Transfer>> queued;
    std::vector<Running*> running;
    bool held = false;
    bool stopping = false;
    bool pumping = false;
};

namespace {

Outcome failure(int code, long status, std::string error) {
    return Outcome{code, status, status != 0, std::move(error)};
}

// Why the answer's address may not be read under `limits`, or empty.
std::string redirectRefusal(emscripten_fetch_t* fetch, const TransferLimits& limits) {
    char scheme[32] = {};
    fetchResponseScheme(fetch->id, scheme, sizeof scheme);
    if (scheme[0] == '\0')
        return {};
    for (const auto& allowed : limits.schemes)
        if (lowercase(allowed) == scheme)
            return {};
    return std::string("redirected to a scheme not allowed: ") + scheme;
}

} // namespace

Transport::Transport() : impl_(std::make_unique<Impl>()) {}

Transport::~Transport() {
    stop();
}

void Transport::submit(std::unique_ptr<Transfer> transfer) {
    if (impl_->stopping)
        return;
    impl_->queued.push_back(std::move(transfer));
    impl_->pump();
}

void Transport::hold() {
    impl_->held = true;
}

void Transport::release() {
    impl_->held = false;
    impl_->pump();
}

void Transport::stop() {
    impl_->stopping = true;
    impl_->queued.clear();
    while (!impl_->running.empty()) {
        Impl::Running* running = impl_->running.back();
        impl_->end(running, running->fetch, failure(kAbortedByCallback, 0, "cancelled"));
    }
}

bool Transport::stopping() const {
    return impl_->stopping;
}

void Transport::Impl::pump() {
    if (pumping)
        return; // a transfer that ended while starting: the loop below goes on
    pumping = true;
    while (!held && !stopping && !queued.empty() && running.size() < kConcurrentTransfers) {
        auto next = std::move(queued.front());
        queued.pop_front();
        start(std::move(next));
    }
    pumping = false;
}

void Transport::Impl::start(std::unique_ptr<Transfer> transfer) {
    auto* entry = new Running;
    entry->owner = this;
    entry->transfer = std::move(transfer);
    running.push_back(entry);
    if (auto early = entry->transfer->prepare()) {
        end(entry, nullptr, std::move(*early));
        return;
    }
    const TransferLimits& limits = entry->transfer->limits();
    if (std::string why = refusal(entry->transfer->url(), limits); !why.empty()) {
        end(entry, nullptr, failure(kUnsupportedProtocol, 0, std::move(why)));
        return;
    }

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    // Into memory, and never through Emscripten's IndexedDB cache.
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    const double total = limits.totalTimeout > 0 ? std::ceil(limits.totalTimeout * 1000) : 0;
    attributes.timeoutMSecs = static_cast<unsigned long>(
        std::min(total, static_cast<double>(std::numeric_limits<unsigned long>::max())));
    attributes.userData = entry;
    attributes.onsuccess = onSuccess;
    attributes.onerror = onError;
    attributes.onprogress = onProgress;
    attributes.onreadystatechange = onHeaders;
    entry->started = entry->checkedAt = emscripten_get_now();
    // A request the browser refuses at once is reported (and ended) within this call.
    emscripten_fetch_t* fetch = emscripten_fetch(&attributes, entry->transfer->url().c_str());
    if (entry->ended)
        return;
    if (!fetch) {
        end(entry, nullptr, failure(kFailedInit, 0, "cannot start a transfer"));
        return;
    }
    entry->fetch = fetch;
    entry->watchdog = emscripten_set_timeout(onWatchdog, kWatchdogMs, entry);
}

void Transport::Impl::end(Running* entry, emscripten_fetch_t* fetch, Outcome outcome) {
    if (entry->ended)
        return;
    entry->ended = true;
    std::erase(running, entry);
    if (entry->watchdog)
        emscripten_clear_timeout(entry->watchdog);
    if (!fetch)
        fetch = entry->fetch;
    if (fetch) {
        // Whatever the browser still says of it finds no transfer.
        fetch->userData = nullptr;
        if (fetch->readyState != kDone)
            abortFetchRequest(fetch->id);
    }
    entry->fetch = fetch;
    entry->transfer->finish(std::move(outcome));
    entry->transfer.reset();
    // Closed once the browser's call that ended it has returned: it may still be on the stack.
    emscripten_set_timeout(release, 0, entry);
    pump();
}

void Transport::Impl::release(void* user) {
    auto* entry = static_cast<Running*>(user);
    if (entry->fetch)
        emscripten_fetch_close(entry->fetch);
    delete entry;
}

void Transport::Impl::onHeaders(emscripten_fetch_t* fetch) {
    Running* entry = runningOf(fetch);
    if (!entry || fetch->readyState < kHeadersReceived)
        return;
    if (fetch->status != 0) // a request that failed after its headers reads 0 at the end
        entry->status = fetch->status;
    if (std::string why = redirectRefusal(fetch, entry->transfer->limits()); !why.empty())
        entry->owner->end(entry, fetch, failure(kUnsupportedProtocol, fetch->status, why));
}

void Transport::Impl::onProgress(emscripten_fetch_t* fetch) {
    Running* entry = runningOf(fetch);
    if (!entry)
        return;
    const auto announced = static_cast<double>(fetch->totalBytes);
    entry->loaded = static_cast<double>(fetch->dataOffset + fetch->numBytes);
    const double maxBytes = static_cast<double>(entry->transfer->limits().maxBytes);
    if (entry->loaded > maxBytes || announced > maxBytes) {
        entry->owner->end(entry, fetch,
                          failure(kFileSizeExceeded, fetch->status,
                                  tooLarge(entry->transfer->limits().maxBytes)));
        return;
    }
    entry->transfer->progress(announced, entry->loaded);
}

void Transport::Impl::onSuccess(emscripten_fetch_t* fetch) {
    Running* entry = runningOf(fetch);
    if (!entry)
        return;
    const TransferLimits& limits = entry->transfer->limits();
    const long status = fetch->status;
    if (std::string why = redirectRefusal(fetch, limits); !why.empty()) {
        entry->owner->end(entry, fetch, failure(kUnsupportedProtocol, status, why));
        return;
    }
    if (fetch->numBytes > limits.maxBytes) {
        entry->owner->end(entry, fetch,
                          failure(kFileSizeExceeded, status, tooLarge(limits.maxBytes)));
        return;
    }
    const auto size = static_cast<std::size_t>(fetch->numBytes);
    if (size > 0 && !entry->transfer->receive(fetch->data, size)) {
        entry->owner->end(entry, fetch, failure(kWriteError, status, "cannot store the body"));
        return;
    }
    entry->owner->end(entry, fetch, Outcome{kTransferOk, status, true, {}});
}

void Transport::Impl::onError(emscripten_fetch_t* fetch) {
    Running* entry = runningOf(fetch);
    if (!entry)
        return;
    const TransferLimits& limits = entry->transfer->limits();
    const double elapsed = emscripten_get_now() - entry->started;
    const long status = fetch->status;
    Impl& owner = *entry->owner;
    // The request's own timeout, which leaves the status as it last was.
    if (limits.totalTimeout > 0 && elapsed >= limits.totalTimeout * 1000 - 50) {
        owner.end(entry, fetch,
                  failure(kTimedOut, entry->status,
                          "timed out after " + seconds(limits.totalTimeout) + " with " +
                              std::to_string(static_cast<long long>(entry->loaded)) +
                              " bytes received"));
        return;
    }
    if (status == 0 || (status >= 200 && status < 300)) {
        owner.end(entry, fetch,
                  failure(kCouldNotConnect, 0,
                          "no response from " + entry->transfer->url() +
                              " (the server cannot be reached, or it does not let this page "
                              "read its answer: CORS)"));
        return;
    }
    // An answer with an error status: its body is read as natively, within the limit.
    const auto size = static_cast<std::size_t>(fetch->numBytes);
    if (fetch->data && size > 0 && fetch->numBytes <= limits.maxBytes)
        entry->transfer->receive(fetch->data, size);
    owner.end(entry, fetch, Outcome{kTransferOk, status, true, statusError(status)});
}

void Transport::Impl::onWatchdog(void* user) {
    auto* entry = static_cast<Running*>(user);
    entry->watchdog = 0;
    const TransferLimits& limits = entry->transfer->limits();
    const double now = emscripten_get_now();
    const double elapsed = now - entry->started;
    const auto fail = [entry](std::string why) {
        entry->owner->end(entry, nullptr, failure(kTimedOut, entry->status, std::move(why)));
    };
    if (limits.totalTimeout > 0 && elapsed >= limits.totalTimeout * 1000)
        return fail("timed out after " + seconds(limits.totalTimeout) + " with " +
                    std::to_string(static_cast<long long>(entry->loaded)) + " bytes received");
    if (limits.connectTimeout > 0 && entry->fetch->readyState < kHeadersReceived &&
        elapsed >= limits.connectTimeout * 1000)
        return fail("no response within " + seconds(limits.connectTimeout));
    if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedSeconds > 0) {
        const double rate =
            (entry->loaded - entry->loadedAtCheck) * 1000 / (now - entry->checkedAt);
        if (rate >= static_cast<double>(limits.lowSpeedBytesPerSecond))
            entry->slowSince = -1;
        else if (entry->slowSince < 0)
            entry->slowSince = entry->checkedAt;
        if (entry->slowSince >= 0 &&
            now - entry->slowSince >= static_cast<double>(limits.lowSpeedSeconds) * 1000)
            return fail("slower than " + std::to_string(limits.lowSpeedBytesPerSecond) +
                        " bytes a second for " +
                        seconds(static_cast<double>(limits.lowSpeedSeconds)));
    }
    entry->checkedAt = now;
    entry->loadedAtCheck = entry->loaded;
    entry->watchdog = emscripten_set_timeout(onWatchdog, kWatchdogMs, entry);
}

} // namespace engine::net
