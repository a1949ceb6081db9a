// SPDX-License-Identifier: MIT
// HttpClient and Downloader: the limits, the reports and the downloaded files, over the
// platform's transport (NetworkTransport.h). Reports are posted to the MainThreadQueue and hold
// only a weak_ptr to the object's state, so nothing is delivered once the object is gone.

#include "engine/Network.h"

#include "NetworkTransport.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Trace.h"
#include "engine/Url.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine {

namespace net {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

std::string refusal(const std::string& url, const TransferLimits& limits) {
    // An address without a scheme is refused rather than left to the transport to guess one.
    const std::string scheme = splitUrl(url).scheme;
    if (scheme.empty())
        return "no scheme in URL";
    for (const auto& allowed : limits.schemes)
        if (lowercase(allowed) == scheme)
            return {};
    return "scheme not allowed: " + scheme;
}

std::string tooLarge(std::size_t maxBytes) {
    return "body larger than " + std::to_string(maxBytes) + " bytes";
}

std::string statusError(long status) {
    return "HTTP status " + std::to_string(status);
}

} // namespace net

namespace {

using net::Outcome;

constexpr auto kProgressInterval = std::chrono::milliseconds(200);

// What the downloader puts between a file's name and mkstemp's characters while it fetches.
constexpr const char* kPartialMark = ".part-";

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// A download while it arrives: "<target>.part-" and mkstemp's six characters, beside the target
// so that the final rename stays on one file system and is atomic. Removed unless committed.
class PartialFile {
public:
    explicit PartialFile(std::string target) : target_(std::move(target)) {}
    ~PartialFile() { discard(); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::string& path() const { return path_; }
    // Why the last write failed (errno), 0 when none did.
    int writeErrno() const { return writeErrno_; }
    std::size_t written() const { return written_; }

    // Makes the file; an error text when it cannot be made.
    std::optional<std::string> create() {
        std::string path = target_ + kPartialMark + "XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0)
            return "cannot create a file beside " + target_ + ": " + errnoText(errno);
        fchmod(fd, 0644); // mkstemp's 0600 would make downloads private to this user
        file_ = fdopen(fd, "wb");
        if (!file_) {
            const int why = errno;
            close(fd);
            unlink(path.c_str());
            return "cannot open " + path + ": " + errnoText(why);
        }
        path_ = std::move(path);
        return std::nullopt;
    }

    bool write(const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file_) == size) {
            written_ += size;
            return true;
        }
        writeErrno_ = errno;
        return false;
    }

    // Only a complete file that reached the disk may replace what is there: syncs it, closes it
    // and renames it over the target. An error text when that failed (the file is then gone).
    std::optional<std::string> commit() {
        std::optional<std::string> error;
        if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
            error = "cannot write " + path_ + ": " + errnoText(errno);
        if (std::fclose(std::exchange(file_, nullptr)) != 0 && !error)
            error = "cannot write " + path_ + ": " + errnoText(errno);
        if (!error && std::rename(path_.c_str(), target_.c_str()) != 0)
            error = "cannot move the file to " + target_ + ": " + errnoText(errno);
        if (error) {
            discard();
            return error;
        }
        path_.clear();
        syncFolder();
        return std::nullopt;
    }

    void discard() {
        if (file_)
            std::fclose(std::exchange(file_, nullptr));
        if (!path_.empty())
            unlink(std::exchange(path_, {}).c_str());
    }

private:
    // Makes the rename itself durable; the file is in place either way, so errors are moot.
    void syncFolder() const {
        const auto slash = target_.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : target_.substr(0, slash);
        const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
    }

    const std::string target_;
    std::string path_; // while it exists
    std::FILE* file_ = nullptr;
    int writeErrno_ = 0;
    std::size_t written_ = 0;
};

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

    // One request's body, gathered for its report.
    class Request : public net::Transfer {
    public:
        Request(Impl& client, HttpRequest request, TransferLimits limits)
            : Transfer(request.url, std::move(limits)), client_(client),
              request_(std::move(request)) {}

        bool receive(const char* data, std::size_t size) override {
            body_.insert(body_.end(), data, data + size);
            return true;
        }

        void finish(Outcome outcome) override;

    private:
        Impl& client_;
        HttpRequest request_;
        std::vector<char> body_;
    };

    void report(HttpResponse response, std::function<void(const HttpResponse&)> onDone);

    MainThreadQueue& mainThread;
    NetworkActivity& activity;
    std::weak_ptr<Impl> self;
    std::atomic<int> undelivered{0};
    net::Transport transport;
};

HttpClient::HttpClient(MainThreadQueue& mainThread, NetworkActivity& activity)
    : impl_(std::make_shared<Impl>(mainThread, activity)) {
    impl_->self = impl_;
}

HttpClient::~HttpClient() {
    impl_->transport.stop();
    for (int n = impl_->undelivered.exchange(0); n > 0; --n)
        impl_->activity.end();
}

void HttpClient::hold() {
    impl_->transport.hold();
}

void HttpClient::release() {
    impl_->transport.release();
}

void HttpClient::send(HttpRequest request) {
    trace("http", {{"url", request.url}, {"tag", request.tag}});
    Impl* impl = impl_.get();
    impl->activity.begin();
    impl->undelivered.fetch_add(1);
    try {
        impl->transport.submit(
            std::make_unique<Impl::Request>(*impl, std::move(request), limits()));
    } catch (...) {
        impl->undelivered.fetch_sub(1);
        impl->activity.end();
        throw;
    }
}

void HttpClient::Impl::Request::finish(Outcome outcome) {
    if (client_.transport.stopping())
        return;
    HttpResponse response;
    response.url = request_.url;
    response.tag = request_.tag;
    response.succeeded = outcome.succeeded();
    response.status = outcome.status;
    response.error = std::move(outcome.error);
    // A body cut short by a failed transfer is not a response worth reading.
    if (outcome.code == net::kTransferOk)
        response.body = std::move(body_);
    client_.report(std::move(response), std::move(request_.onDone));
}

void HttpClient::Impl::report(HttpResponse response,
                              std::function<void(const HttpResponse&)> onDone) {
    mainThread.post([weak = self, response = std::move(response), onDone = std::move(onDone)] {
        const auto impl = weak.lock();
        if (!impl)
            return;
        impl->undelivered.fetch_sub(1);
        net::OnExit done([&impl] { impl->activity.end(); });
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

    // One file of a batch: into a partial file, renamed into place when complete.
    class File : public net::Transfer {
    public:
        File(Impl& downloader, std::shared_ptr<Batch> batch, DownloadUnit unit,
             TransferLimits limits)
            : Transfer(unit.url, std::move(limits)), downloader_(downloader),
              batch_(std::move(batch)), unit_(std::move(unit)), file_(unit_.storagePath) {}

        std::optional<Outcome> prepare() override {
            if (std::string why = net::refusal(unit_.url, limits()); !why.empty())
                return Outcome{net::kUnsupportedProtocol, 0, false, std::move(why)};
            if (unit_.storagePath.empty())
                return Outcome{net::kWriteError, 0, false, "no storage path"};
            if (auto why = file_.create())
                return Outcome{net::kWriteError, 0, false, std::move(*why)};
            return std::nullopt;
        }

        bool receive(const char* data, std::size_t size) override {
            return file_.write(data, size);
        }

        void progress(double total, double now) override {
            const auto time = std::chrono::steady_clock::now();
            if (now == lastNow_ || time - lastPost_ < kProgressInterval)
                return;
            lastNow_ = now;
            lastPost_ = time;
            downloader_.postProgress(total, now, unit_);
        }

        void finish(Outcome outcome) override;

    private:
        Impl& downloader_;
        std::shared_ptr<Batch> batch_;
        DownloadUnit unit_;
        PartialFile file_;
        std::chrono::steady_clock::time_point lastPost_ =
            std::chrono::steady_clock::now() - kProgressInterval;
        double lastNow_ = -1;
    };

    Impl(MainThreadQueue& queue, NetworkActivity& act) : mainThread(queue), activity(act) {}

    // A unit's report, then the batch's when it was the last.
    void unitDone(const std::shared_ptr<Batch>& batch, bool ok, DownloadUnit unit,
                  DownloadError error);
    void postFileReport(bool ok, DownloadUnit unit, DownloadError error);
    void postBatchReport(std::string batchId);
    void postProgress(double total, double now, const DownloadUnit& unit);

    MainThreadQueue& mainThread;
    NetworkActivity& activity;
    Downloader* owner = nullptr; // main thread only; null once the downloader is gone
    std::weak_ptr<Impl> self;
    std::atomic<int> undelivered{0};
    net::Transport transport;
};

Downloader::Downloader(MainThreadQueue& mainThread, NetworkActivity& activity)
    : impl_(std::make_shared<Impl>(mainThread, activity)) {
    impl_->owner = this;
    impl_->self = impl_;
}

Downloader::~Downloader() {
    impl_->owner = nullptr;
    impl_->transport.stop();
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
    // Once a unit is queued the batch can only be counted down by its transfers, so a failure
    // to queue the rest is a failure of those units rather than a lost batch report.
    for (auto& unit : units) {
        try {
            impl->transport.submit(
                std::make_unique<Impl::File>(*impl, batch, unit, transferLimits));
        } catch (const std::exception& e) {
            DownloadError error{unit.url,
                                unit.storagePath,
                                unit.customId,
                                batch->id,
                                0,
                                0,
                                std::string("cannot queue the download: ") + e.what()};
            impl->unitDone(batch, false, unit, std::move(error));
        }
    }
}

void Downloader::Impl::File::finish(Outcome outcome) {
    DownloadError error{unit_.url, unit_.storagePath, unit_.customId, batch_->id, 0, 0, {}};
    error.status = outcome.status;
    bool ok = outcome.succeeded();
    if (!ok) {
        error.curlCode = outcome.code != net::kTransferOk ? outcome.code : net::kHttpReturnedError;
        error.message = std::move(outcome.error);
        if (file_.writeErrno() != 0)
            error.message += ": " + errnoText(file_.writeErrno());
        file_.discard();
    } else if (auto why = file_.commit()) {
        ok = false;
        error.curlCode = net::kWriteError;
        error.message = std::move(*why);
    }
    if (downloader_.transport.stopping())
        return;
    // The throttle may have skipped the end; a progress display should still reach it.
    if (ok)
        downloader_.postProgress(static_cast<double>(file_.written()),
                                 static_cast<double>(file_.written()), unit_);
    downloader_.unitDone(batch_, ok, std::move(unit_), std::move(error));
}

void Downloader::Impl::unitDone(const std::shared_ptr<Batch>& batch, bool ok, DownloadUnit unit,
                                DownloadError error) {
    postFileReport(ok, std::move(unit), std::move(error));
    // Posted after this unit's report, by whichever unit finishes last, so it comes last.
    if (batch->remaining.fetch_sub(1) == 1)
        postBatchReport(batch->id);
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
        net::OnExit done([&impl] { impl->activity.end(); });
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
