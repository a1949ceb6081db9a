// SPDX-License-Identifier: MIT
// HttpClient and Downloader on libcurl's easy interface. Each object owns a small pool of
// worker threads; a worker runs one blocking transfer at a time and posts the outcome to the
// MainThreadQueue. Posted functions hold only a weak_ptr to the object's state, so nothing is
// delivered once the object is gone.

#include "engine/Network.h"

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/SharedLibrary.h"
#include "engine/Trace.h"
#include "engine/Url.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace engine {

namespace {

// Enough to overlap a slow transfer with another, without a thread per request.
constexpr std::size_t kWorkerThreads = 2;
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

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

    bool load(std::string& why) {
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
        why = "no HTTP: " + (bound ? library.name() + " did not start" : library.error());
        return false;
    }
};

// What the downloader puts between a file's name and mkstemp's characters while it fetches.
constexpr const char* kPartialMark = ".part-";

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// Runs the destructor's function even when a callback throws, so activity counts stay right.
template <typename F> class OnExit {
public:
    explicit OnExit(F fn) : fn_(std::move(fn)) {}
    ~OnExit() { fn_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    F fn_;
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
        wake_.notify_all();
    }

    void stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_.store(true);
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
        --starting_;
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return stopping_.load() || (!held_ && !jobs_.empty()); });
            --idle_;
            if (stopping_.load())
                return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    // Under mutex_.
    void startThreadsForQueuedJobs() {
        while (!held_ && jobs_.size() > idle_ + starting_ && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { run(); });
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
    std::atomic<bool> stopping_{false};
};

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Why the URL must not be fetched under these limits, or empty when it may be.
std::string refusal(const std::string& url, const TransferLimits& limits) {
    // An address without a scheme is refused rather than left to curl, which would guess one.
    const std::string scheme = splitUrl(url).scheme;
    if (scheme.empty())
        return "no scheme in URL";
    for (const auto& allowed : limits.schemes)
        if (lowercase(allowed) == scheme)
            return {};
    return "scheme not allowed: " + scheme;
}

long milliseconds(double seconds) {
    if (!(seconds > 0))
        return 0; // curl's "no limit"
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= static_cast<double>(std::numeric_limits<long>::max())
               ? std::numeric_limits<long>::max()
               : static_cast<long>(ms);
}

// Receives the body; returns false when it cannot take it (the transfer then stops).
using BodySink = std::function<bool(const char* data, std::size_t size)>;
// Called on the worker during the transfer with (expected total or 0, received so far).
using ProgressSink = std::function<void(curl_off_t total, curl_off_t now)>;

struct Outcome {
    CURLcode code = CURLE_OK;
    long status = 0;
    bool http = false; // the last response came over HTTP(S), so `status` decides
    std::string error;

    bool succeeded() const {
        return code == CURLE_OK && error.empty() && (!http || (status >= 200 && status < 300));
    }
};

struct CallbackState {
    const std::atomic<bool>* stop = nullptr;
    const BodySink* body = nullptr;
    const ProgressSink* progress = nullptr;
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
    state.received += length;
    if (!(*state.body)(data, length)) {
        state.sinkFailed = true;
        return 0;
    }
    return length;
}

int onTransferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto& state = *static_cast<CallbackState*>(user);
    if (state.stop->load())
        return 1; // aborts with CURLE_ABORTED_BY_CALLBACK
    if (state.progress && *state.progress)
        (*state.progress)(dlTotal, dlNow);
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

// One blocking GET under `limits`, on the calling (worker) thread.
Outcome transfer(const std::string& url, const TransferLimits& limits,
                 const std::atomic<bool>& stop, const BodySink& body,
                 const ProgressSink* progress) {
    Outcome outcome;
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
    state.body = &body;
    state.progress = progress;
    state.maxBytes = limits.maxBytes;

    char errorText[CURL_ERROR_SIZE] = {};
    const std::string schemes = joinedSchemes(limits);
    const curl_off_t maxFileSize =
        limits.maxBytes > static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())
            ? 0
            : static_cast<curl_off_t>(limits.maxBytes);

    // Every option matters for safety, so a transfer whose options do not all apply never runs.
    CURLcode setup = CURLE_OK;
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
        outcome.code = setup;
        outcome.error = std::string("transfer options refused: ") + lib->easyStrerror(setup);
        return outcome;
    }

    outcome.code = lib->easyPerform(curl);
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    char* usedScheme = nullptr;
    if (lib->easyGetinfo(curl, CURLINFO_SCHEME, &usedScheme) == CURLE_OK && usedScheme) {
        const std::string used = lowercase(usedScheme);
        outcome.http = used == "http" || used == "https";
    }

    if (state.capped) {
        outcome.code = CURLE_FILESIZE_EXCEEDED;
        outcome.error = "body larger than " + std::to_string(limits.maxBytes) + " bytes";
    } else if (stop.load()) {
        outcome.code = CURLE_ABORTED_BY_CALLBACK;
        outcome.error = "cancelled";
    } else if (state.sinkFailed) {
        outcome.error = "cannot store the body";
    } else if (outcome.code == CURLE_FILESIZE_EXCEEDED) {
        outcome.error = "body larger than " + std::to_string(limits.maxBytes) + " bytes";
    } else if (outcome.code == CURLE_UNSUPPORTED_PROTOCOL) {
        outcome.error = std::string("scheme not allowed: ") + errorText;
    } else if (outcome.code != CURLE_OK) {
        outcome.error = errorText[0] ? errorText : lib->easyStrerror(outcome.code);
    } else if (outcome.http && (outcome.status < 200 || outcome.status >= 300)) {
        outcome.error = "HTTP status " + std::to_string(outcome.status);
    }
    return outcome;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TransferLimitsHolder

void TransferLimitsHolder::setConnectTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    limits_.connectTimeout = seconds;
}

void TransferLimitsHolder::setLimits(TransferLimits limits) {
    std::lock_guard lock(mutex_);
    limits_ = std::move(limits);
}

TransferLimits TransferLimitsHolder::limits() const {
    std::lock_guard lock(mutex_);
    return limits_;
}

// ---------------------------------------------------------------------------------------------
// HttpClient

// Counting: activity.begin() per accepted request; end() after its report ran. Reports still
// queued or unsent when the client dies are ended by the destructor instead (`undelivered`).
struct HttpClient::Impl {
    Impl(MainThreadQueue& queue, NetworkActivity& act) : mainThread(queue), activity(act) {}

    void run(const std::string& url, const std::string& tag, TransferLimits limits,
             std::function<void(const HttpResponse&)> onDone);

    MainThreadQueue& mainThread;
    NetworkActivity& activity;
    std::weak_ptr<Impl> self;
    std::atomic<int> undelivered{0};
    WorkerPool pool{kWorkerThreads};
};

HttpClient::HttpClient(MainThreadQueue& mainThread, NetworkActivity& activity)
    : impl_(std::make_shared<Impl>(mainThread, activity)) {
    impl_->self = impl_;
}

HttpClient::~HttpClient() {
    impl_->pool.stop();
    for (int n = impl_->undelivered.exchange(0); n > 0; --n)
        impl_->activity.end();
}

void HttpClient::hold() {
    impl_->pool.hold();
}

void HttpClient::release() {
    impl_->pool.release();
}

void HttpClient::send(HttpRequest request) {
    trace("http", {{"url", request.url}, {"tag", request.tag}});
    Impl* impl = impl_.get();
    impl->activity.begin();
    impl->undelivered.fetch_add(1);
    try {
        impl->pool.submit([impl, request = std::move(request), snapshot = limits()]() mutable {
            impl->run(request.url, request.tag, std::move(snapshot), std::move(request.onDone));
        });
    } catch (...) {
        impl->undelivered.fetch_sub(1);
        impl->activity.end();
        throw;
    }
}

void HttpClient::Impl::run(const std::string& url, const std::string& tag,
                           TransferLimits transferLimits,
                           std::function<void(const HttpResponse&)> onDone) {
    HttpResponse response;
    response.url = url;
    response.tag = tag;
    const BodySink sink = [&response](const char* data, std::size_t size) {
        response.body.insert(response.body.end(), data, data + size);
        return true;
    };
    const Outcome outcome = transfer(url, transferLimits, pool.stopping(), sink, nullptr);
    if (pool.stopping().load())
        return;
    response.succeeded = outcome.succeeded();
    response.status = outcome.status;
    response.error = outcome.error;
    // A body cut short by a failed transfer is not a response worth reading.
    if (outcome.code != CURLE_OK)
        response.body.clear();

    mainThread.post([weak = self, response = std::move(response), onDone = std::move(onDone)] {
        const auto impl = weak.lock();
        if (!impl)
            return;
        impl->undelivered.fetch_sub(1);
        OnExit done([&impl] { impl->activity.end(); });
        trace("http", {{"url", response.url},
                       {"tag", response.tag},
                       {"status", response.status},
                       {"ok", response.succeeded}});
        if (!response.succeeded)
            log("http " + response.url + " failed: " + response.error);
        if (onDone)
            onDone(response);
    });
}

// ---------------------------------------------------------------------------------------------
// Downloader

// Counting: activity.begin() per batch; end() after the batch report ran, or in the destructor
// for batches that never finished.
struct Downloader::Impl {
    struct Batch {
        std::string id;
        std::atomic<std::size_t> remaining{0};
    };

    Impl(MainThreadQueue& queue, NetworkActivity& act) : mainThread(queue), activity(act) {}

    void runUnit(const std::shared_ptr<Batch>& batch, const DownloadUnit& unit,
                 const TransferLimits& transferLimits);
    // Fetches into a temporary file and renames it into place; fills `error` on failure.
    bool fetchToFile(const DownloadUnit& unit, const TransferLimits& transferLimits,
                     DownloadError& error);
    void postFileReport(bool ok, DownloadUnit unit, DownloadError error);
    void postBatchReport(std::string batchId);
    void postProgress(double total, double now, const DownloadUnit& unit);

    MainThreadQueue& mainThread;
    NetworkActivity& activity;
    Downloader* owner = nullptr; // main thread only; null once the downloader is gone
    std::weak_ptr<Impl> self;
    std::atomic<int> undelivered{0};
    WorkerPool pool{kWorkerThreads};
};

Downloader::Downloader(MainThreadQueue& mainThread, NetworkActivity& activity)
    : impl_(std::make_shared<Impl>(mainThread, activity)) {
    impl_->owner = this;
    impl_->self = impl_;
}

Downloader::~Downloader() {
    impl_->owner = nullptr;
    impl_->pool.stop();
    for (int n = impl_->undelivered.exchange(0); n > 0; --n)
        impl_->activity.end();
}

void Downloader::batchDownload(std::vector<DownloadUnit> units, std::string batchId) {
    Impl* impl = impl_.get();
    auto batch = std::make_shared<Impl::Batch>();
    batch->id = std::move(batchId);
    batch->remaining.store(units.size());
    const TransferLimits transferLimits = limits();

    impl->activity.begin();
    impl->undelivered.fetch_add(1);
    if (units.empty()) {
        impl->postBatchReport(batch->id);
        return;
    }
    // Once a unit is queued the batch can only be counted down by the workers, so a failure
    // to queue the rest is a failure of those units rather than a lost batch report.
    for (auto& unit : units) {
        try {
            impl->pool.submit([impl, batch, unit, transferLimits] {
                impl->runUnit(batch, unit, transferLimits);
            });
        } catch (const std::exception& e) {
            DownloadError error{unit.url,
                                unit.storagePath,
                                unit.customId,
                                batch->id,
                                0,
                                0,
                                std::string("cannot queue the download: ") + e.what()};
            impl->postFileReport(false, unit, std::move(error));
            if (batch->remaining.fetch_sub(1) == 1)
                impl->postBatchReport(batch->id);
        }
    }
}

void Downloader::Impl::runUnit(const std::shared_ptr<Batch>& batch, const DownloadUnit& unit,
                               const TransferLimits& transferLimits) {
    DownloadError error{unit.url, unit.storagePath, unit.customId, batch->id, 0, 0, {}};
    const bool ok = fetchToFile(unit, transferLimits, error);
    if (pool.stopping().load())
        return;
    postFileReport(ok, unit, std::move(error));
    // Posted after this unit's report, by whichever unit finishes last, so it comes last.
    if (batch->remaining.fetch_sub(1) == 1)
        postBatchReport(batch->id);
}

bool Downloader::Impl::fetchToFile(const DownloadUnit& unit, const TransferLimits& transferLimits,
                                   DownloadError& error) {
    auto fail = [&error](int code, std::string message) {
        error.curlCode = code;
        error.message = std::move(message);
        return false;
    };
    if (std::string why = refusal(unit.url, transferLimits); !why.empty())
        return fail(CURLE_UNSUPPORTED_PROTOCOL, std::move(why));
    if (unit.storagePath.empty())
        return fail(CURLE_WRITE_ERROR, "no storage path");

    // Beside the target so the final rename stays on one file system and is atomic.
    std::string partPath = unit.storagePath + kPartialMark + "XXXXXX";
    const int fd = mkstemp(partPath.data());
    if (fd < 0)
        return fail(CURLE_WRITE_ERROR,
                    "cannot create a file beside " + unit.storagePath + ": " + errnoText(errno));
    fchmod(fd, 0644); // mkstemp's 0600 would make downloads private to this user
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int why = errno;
        close(fd);
        unlink(partPath.c_str());
        return fail(CURLE_WRITE_ERROR, "cannot open " + partPath + ": " + errnoText(why));
    }

    int writeErrno = 0;
    std::size_t written = 0;
    const BodySink sink = [file, &writeErrno, &written](const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file) == size) {
            written += size;
            return true;
        }
        writeErrno = errno;
        return false;
    };
    auto lastPost = std::chrono::steady_clock::now() - kProgressInterval;
    curl_off_t lastNow = -1;
    const ProgressSink progress = [&](curl_off_t total, curl_off_t now) {
        const auto time = std::chrono::steady_clock::now();
        if (now == lastNow || time - lastPost < kProgressInterval)
            return;
        lastNow = now;
        lastPost = time;
        postProgress(static_cast<double>(total), static_cast<double>(now), unit);
    };

    const Outcome outcome = transfer(unit.url, transferLimits, pool.stopping(), sink, &progress);
    error.status = outcome.status;
    bool ok = outcome.succeeded();
    if (!ok) {
        const int code = outcome.code != CURLE_OK ? outcome.code : CURLE_HTTP_RETURNED_ERROR;
        std::string message = outcome.error;
        if (writeErrno != 0)
            message += ": " + errnoText(writeErrno);
        fail(code, std::move(message));
    }
    // Only a complete file that reached the disk may replace what is there.
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0))
        ok = fail(CURLE_WRITE_ERROR, "cannot write " + partPath + ": " + errnoText(errno));
    if (std::fclose(file) != 0 && ok)
        ok = fail(CURLE_WRITE_ERROR, "cannot write " + partPath + ": " + errnoText(errno));
    if (ok && std::rename(partPath.c_str(), unit.storagePath.c_str()) != 0)
        ok = fail(CURLE_WRITE_ERROR,
                  "cannot move the file to " + unit.storagePath + ": " + errnoText(errno));
    if (!ok) {
        unlink(partPath.c_str());
        return false;
    }

    // Make the rename itself durable; the file is in place either way, so errors are moot.
    const auto slash = unit.storagePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : unit.storagePath.substr(0, slash);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    // The throttle may have skipped the end; a progress display should still reach it.
    postProgress(static_cast<double>(written), static_cast<double>(written), unit);
    return true;
}

void Downloader::Impl::postProgress(double total, double now, const DownloadUnit& unit) {
    mainThread.post([weak = self, total, now, url = unit.url, customId = unit.customId] {
        const auto impl = weak.lock();
        if (!impl || !impl->owner)
            return;
        // A copy, because the callback may destroy the downloader that holds it.
        const auto callback = impl->owner->onProgress;
        if (callback)
            callback(total, now, url, customId);
    });
}

void Downloader::Impl::postFileReport(bool ok, DownloadUnit unit, DownloadError error) {
    mainThread.post([weak = self, ok, unit = std::move(unit), error = std::move(error)] {
        const auto impl = weak.lock();
        if (!impl || !impl->owner)
            return;
        trace("download",
              {{"url", unit.url}, {"path", unit.storagePath}, {"id", unit.customId}, {"ok", ok}});
        if (ok) {
            const auto callback = impl->owner->onSuccess;
            if (callback)
                callback(unit.url, unit.storagePath, unit.customId);
        } else {
            log("download " + unit.url + " failed: " + error.message);
            const auto callback = impl->owner->onError;
            if (callback)
                callback(error);
        }
    });
}

void Downloader::Impl::postBatchReport(std::string batchId) {
    mainThread.post([weak = self, batchId = std::move(batchId)] {
        const auto impl = weak.lock();
        if (!impl)
            return;
        impl->undelivered.fetch_sub(1);
        OnExit done([&impl] { impl->activity.end(); });
        if (!impl->owner)
            return;
        const auto callback = impl->owner->onSuccess;
        if (callback)
            callback(std::string(), std::string(), batchId);
    });
}

std::size_t Downloader::removeStalePartials(const std::string& folder) {
    namespace fs = std::filesystem;
    // mkstemp's six characters after the mark, and nothing else.
    auto partial = [](const std::string& name) {
        const std::size_t mark = name.rfind(kPartialMark);
        const std::size_t tail = std::strlen(kPartialMark) + 6;
        return mark != std::string::npos && mark > 0 && name.size() - mark == tail &&
               std::all_of(name.end() - 6, name.end(),
                           [](unsigned char c) { return std::isalnum(c) != 0; });
    };
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError) || it->is_symlink(statError) ||
            !partial(it->path().filename().string()))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            ++removed;
        else if (removeError)
            log("cannot remove the partial download " + it->path().string() + ": " +
                removeError.message());
    }
    if (removed > 0)
        log("removed " + std::to_string(removed) + " partial downloads left in " + folder);
    return removed;
}

} // namespace engine
