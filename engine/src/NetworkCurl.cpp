// SPDX-License-Identifier: MIT
// The native transport: libcurl's easy interface on a small pool of worker threads. A worker
// runs one blocking transfer at a time and hands its body and its end to the Transfer, on the
// worker's thread; the clients (Network.cpp) post the reports to the main thread.

#include "NetworkTransport.h"
#include "engine/SharedLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine::net {

namespace {

// The shared numbering is libcurl's.
static_assert(kTransferOk == CURLE_OK && kUnsupportedProtocol == CURLE_UNSUPPORTED_PROTOCOL &&
              kFailedInit == CURLE_FAILED_INIT && kCouldNotConnect == CURLE_COULDNT_CONNECT &&
              kHttpReturnedError == CURLE_HTTP_RETURNED_ERROR && kWriteError == CURLE_WRITE_ERROR &&
              kTimedOut == CURLE_OPERATION_TIMEDOUT &&
              kAbortedByCallback == CURLE_ABORTED_BY_CALLBACK &&
              kFileSizeExceeded == CURLE_FILESIZE_EXCEEDED);

// libcurl's functions, taken from the library when the first transfer starts: linked, it and
// the thirty libraries it needs would be loaded before every start, played online or not.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;

    // Every lookup must succeed before curl's global start is attempted; on failure `why` gets the
    // reason and the table must not be used, as some pointers may still be null.
    bool load(std::string& why) {
        // Static, so the library object outlives this call: the bound pointers are used by every
        // later transfer.
        static SharedLibrary library{"libcurl.so.4", "libcurl.so"};
        const bool bound = library.loaded() && library.bind(globalInit, "curl_global_init") &&
                           library.bind(easyInit, "curl_easy_init") &&
                           library.bind(easyCleanup, "curl_easy_cleanup") &&
                           library.bind(easySetopt, "curl_easy_setopt") &&
                           library.bind(easyPerform, "curl_easy_perform") &&
                           library.bind(easyGetinfo, "curl_easy_getinfo") &&
                           library.bind(easyStrerror, "curl_easy_strerror");
        if (bound && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK)
            return true;
        // Two failures are told apart here: all functions bound but the global start failed, or
        // the library or one of its functions was not found.
        why = "no HTTP: " + (bound ? library.name() + " did not start" : library.error());
        return false;
    }
};

// A fixed number of threads, started when work first arrives. stop() drops queued jobs and
// joins; running jobs notice through stopping() and return early. While held, jobs wait in the
// queue and no thread starts.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}
    ~WorkerPool() { stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The job is queued before threads are counted, so the count includes it. The lock is held
    // throughout, so if starting a thread throws, the job at the back is still this one and is
    // taken out again; the caller then knows it will not run.
    void submit(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        try {
            startThreadsForQueuedJobs();
        } catch (...) {
            jobs_.pop_back();
            throw;
        }
        wake_.notify_one();
    }

    // Only waiting workers and thread starts look at held_, so a job already running carries on.
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }

    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            startThreadsForQueuedJobs();
        }
        // All are woken, since several jobs may have gathered while held; submit() adds one job
        // and wakes one thread.
        wake_.notify_all();
    }

    // The threads are moved out under the lock but joined without it, because run() needs mutex_
    // to get out of its wait. A second call finds no threads to join, so the destructor may follow
    // an explicit stop(). Must not be called from a job, which would join its own thread.
    void stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            // Set under mutex_ although it is atomic: otherwise a worker that has just found
            // nothing to do, but is not yet asleep, could miss the wake-up below and join() would
            // hang.
            stopping_.store(true);
            // Dropped jobs are destroyed here with mutex_ held, so whatever they own must not call
            // back into the pool from its destructor.
            jobs_.clear();
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    const std::atomic<bool>& stopping() const { return stopping_; }

private:
    void run() {
        std::unique_lock lock(mutex_);
        // The lock is kept from here to the wait, so the thread passes from starting_ to idle_
        // without a moment when submit() could count it in neither.
        --starting_;
        for (;;) {
            ++idle_;
            // The condition is tested before sleeping, so a new thread finds the job that was
            // queued before it ran.
            wake_.wait(lock, [this] { return stopping_.load() || (!held_ && !jobs_.empty()); });
            --idle_;
            if (stopping_.load())
                return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            // Run without the lock so that others can submit, hold or take work meanwhile. An
            // exception leaving the job would end the program, as nothing above it on this thread
            // catches.
            job();
            lock.lock();
        }
    }

    // Under mutex_.
    void startThreadsForQueuedJobs() {
        // With two threads allowed: the first job starts a thread (1 > 0 + 0); a second one
        // submitted before that thread runs starts another (2 > 0 + 1); a third waits in the
        // queue.
        while (!held_ && jobs_.size() > idle_ + starting_ && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { run(); });
            // Counted only after the thread exists, so a failed start leaves the number right. The
            // new thread cannot lower it first, as it needs mutex_.
            ++starting_;
        }
    }

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t starting_ = 0; // threads started that have not yet reached their first wait
    bool held_ = false;
    // Atomic because the transfer callbacks read it without mutex_.
    std::atomic<bool> stopping_{false};
};

// Rounds up, so that a tiny limit such as 0.0004 s becomes 1 ms and not 0, which would lift the
// limit.
long milliseconds(double seconds) {
    // Written as a negation so that NaN also ends up here.
    if (!(seconds > 0))
        return 0; // curl's "no limit"
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= static_cast<double>(std::numeric_limits<long>::max())
               ? std::numeric_limits<long>::max()
               : static_cast<long>(ms);
}

// Lives for one perform() and is used on its thread alone. The flags keep the reason why onWrite
// stopped, which curl reports as the same write error in each case.
struct CallbackState {
    const std::atomic<bool>* stop = nullptr;
    Transfer* transfer = nullptr;
    std::size_t maxBytes = 0;
    std::size_t received = 0;
    bool capped = false;
    bool sinkFailed = false;
};

std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<CallbackState*>(user);
    const std::size_t length = size * count;
    if (state.stop->load())
        return 0;
    // curl's own file-size limit only works when the length is announced, so count here too.
    if (length > state.maxBytes - state.received) {
        state.capped = true;
        return 0;
    }
    // received never passes maxBytes, so the subtraction above cannot wrap. With a limit of 100
    // and 90 received, a block of 20 is refused whole (20 > 10) and none of it reaches the
    // transfer.
    state.received += length;
    if (!state.transfer->receive(data, length)) {
        state.sinkFailed = true;
        return 0;
    }
    return length;
}

// curl calls this also while no data arrives, so a stalled transfer still notices stop.
int onTransferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto& state = *static_cast<CallbackState*>(user);
    if (state.stop->load())
        return 1; // aborts with CURLE_ABORTED_BY_CALLBACK
    state.transfer->progress(static_cast<double>(dlTotal), static_cast<double>(dlNow));
    return 0;
}

std::string joinedSchemes(const TransferLimits& limits) {
    std::string joined;
    for (const auto& scheme : limits.schemes) {
        if (!joined.empty())
            joined += ',';
        joined += lowercase(scheme);
    }
    return joined;
}

// One blocking GET of `transfer`, on the calling (worker) thread.
Outcome perform(Transfer& transfer, const std::atomic<bool>& stop) {
    const std::string& url = transfer.url();
    const TransferLimits& limits = transfer.limits();
    Outcome outcome;
    // Checked before the library is loaded, so a refused URL costs no load.
    if (std::string why = refusal(url, limits); !why.empty()) {
        outcome.code = CURLE_UNSUPPORTED_PROTOCOL;
        outcome.error = std::move(why);
        return outcome;
    }

    const Curl* lib = loadOnce<Curl>(outcome.error);
    if (!lib) {
        outcome.code = CURLE_FAILED_INIT;
        return outcome;
    }
    CURL* curl = lib->easyInit();
    if (!curl) {
        outcome.code = CURLE_FAILED_INIT;
        outcome.error = "cannot start a transfer";
        return outcome;
    }
    OnExit cleanup([lib, curl] { lib->easyCleanup(curl); });

    CallbackState state;
    state.stop = &stop;
    state.transfer = &transfer;
    state.maxBytes = limits.maxBytes;

    char errorText[CURL_ERROR_SIZE] = {};
    const std::string schemes = joinedSchemes(limits);
    // 0 leaves curl's limit unset below, for a maximum that curl_off_t cannot hold or one of 0
    // bytes; onWrite enforces both.
    const curl_off_t maxFileSize =
        limits.maxBytes > static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())
            ? 0
            : static_cast<curl_off_t>(limits.maxBytes);

    // Every option matters for safety, so a transfer whose options do not all apply never runs.
    CURLcode setup = CURLE_OK;
    // Keeps the first failure; later successes do not overwrite it.
    auto set = [&setup](CURLcode result) {
        if (setup == CURLE_OK)
            setup = result;
    };
    set(lib->easySetopt(curl, CURLOPT_URL, url.c_str()));
    set(lib->easySetopt(curl, CURLOPT_ERRORBUFFER, errorText));
    set(lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, schemes.c_str()));
    set(lib->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, schemes.c_str()));
    set(lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    set(lib->easySetopt(curl, CURLOPT_MAXREDIRS, std::max(0L, limits.maxRedirects)));
    set(lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(limits.connectTimeout)));
    set(lib->easySetopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(limits.totalTimeout)));
    if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedSeconds > 0) {
        set(lib->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond));
        set(lib->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds));
    }
    if (maxFileSize > 0)
        set(lib->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, maxFileSize));
    set(lib->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(lib->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    set(lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, onWrite));
    set(lib->easySetopt(curl, CURLOPT_WRITEDATA, &state));
    set(lib->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferInfo));
    set(lib->easySetopt(curl, CURLOPT_XFERINFODATA, &state));
    set(lib->easySetopt(curl, CURLOPT_NOPROGRESS, 0L));
    if (setup != CURLE_OK) {
        outcome.code = static_cast<int>(setup);
        outcome.error = std::string("transfer options refused: ") + lib->easyStrerror(setup);
        return outcome;
    }

    outcome.code = static_cast<int>(lib->easyPerform(curl));
    // Read after failures too, so a transfer that broke off after its headers still reports its
    // status.
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    char* usedScheme = nullptr;
    if (lib->easyGetinfo(curl, CURLINFO_SCHEME, &usedScheme) == CURLE_OK && usedScheme) {
        const std::string used = lowercase(usedScheme);
        outcome.http = used == "http" || used == "https";
    }

    // The order matters: a write refused by onWrite comes back as a plain write error, so its own
    // flags are asked before curl's code. A stop overrides even a transfer that completed.
    if (state.capped) {
        outcome.code = CURLE_FILESIZE_EXCEEDED;
        outcome.error = tooLarge(limits.maxBytes);
    } else if (stop.load()) {
        outcome.code = CURLE_ABORTED_BY_CALLBACK;
        outcome.error = "cancelled";
    } else if (state.sinkFailed) {
        // The code stays the write error that curl returned for the refused block.
        outcome.error = "cannot store the body";
    } else if (outcome.code == CURLE_FILESIZE_EXCEEDED) {
        outcome.error = tooLarge(limits.maxBytes);
    } else if (outcome.code == CURLE_UNSUPPORTED_PROTOCOL) {
        outcome.error = std::string("scheme not allowed: ") + errorText;
    } else if (outcome.code != CURLE_OK) {
        outcome.error =
            errorText[0] ? errorText : lib->easyStrerror(static_cast<CURLcode>(outcome.code));
    } else if (outcome.http && (outcome.status < 200 || outcome.status >= 300)) {
        // The code stays CURLE_OK, for a 404 for instance: the text and the status make
        // succeeded() false, and the body has already been received.
        outcome.error = statusError(outcome.status);
    }
    return outcome;
}

} // namespace

struct Transport::Impl {
    WorkerPool pool{kConcurrentTransfers};
};

Transport::Transport() : impl_(std::make_unique<Impl>()) {}

Transport::~Transport() {
    // Joins the workers while impl_ is still intact, because running jobs reach the pool through
    // it.
    stop();
}

void Transport::submit(std::unique_ptr<Transfer> transfer) {
    // A pool's job is copied around, so the transfer is shared with it.
    std::shared_ptr<Transfer> job = std::move(transfer);
    // Capturing `this` relies on the destructor's stop(). A job dropped from the queue was never
    // prepared, so it gets no finish() either; its transfer is just destroyed.
    impl_->pool.submit([this, job] {
        if (auto early = job->prepare()) {
            job->finish(std::move(*early));
            return;
        }
        job->finish(perform(*job, impl_->pool.stopping()));
    });
}

void Transport::hold() {
    impl_->pool.hold();
}

void Transport::release() {
    impl_->pool.release();
}

void Transport::stop() {
    impl_->pool.stop();
}

bool Transport::stopping() const {
    return impl_->pool.stopping().load();
}

} // namespace engine::net
