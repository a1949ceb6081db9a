// SPDX-License-Identifier: MIT
#pragma once
// The HTTP client and the batch file downloader. Transfers run on libcurl worker threads (in a
// web page, through the browser's fetch on the main thread); every report is delivered on the
// main thread through the MainThreadQueue, at the start of a frame.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class MainThreadQueue;
class NetworkActivity;

// Limits that hold for every transfer. Redirects obey the same scheme allowlist.
struct TransferLimits {
    std::vector<std::string> schemes{"http", "https"};
    double connectTimeout = 10;       // seconds until the connection must be up
    double totalTimeout = 60;         // seconds for the whole transfer
    long lowSpeedBytesPerSecond = 64; // below this rate for `lowSpeedSeconds`, the transfer ends
    long lowSpeedSeconds = 10;
    long maxRedirects = 5;
    std::size_t maxBytes = 16 * 1024 * 1024; // body cap, counted as bytes arrive
};

// The limits the next transfers of a client or downloader get. Any thread may set or read
// them; each request or batch takes a copy when it is sent, so a change never reaches a
// transfer already under way.
class TransferLimitsHolder {
public:
    void setConnectTimeout(double seconds);
    void setLimits(TransferLimits limits);
    TransferLimits limits() const;

protected:
    TransferLimitsHolder() = default;
    ~TransferLimitsHolder() = default;

private:
    mutable std::mutex mutex_;
    TransferLimits limits_;
};

struct HttpResponse {
    std::string url;
    std::string tag;
    bool succeeded = false; // transfer completed and the status is 2xx
    long status = 0;        // HTTP status, 0 when no response arrived
    std::vector<char> body; // empty unless a response arrived
    std::string error;      // why it failed, empty on success
};

struct HttpRequest {
    std::string url;
    std::string tag;
    std::function<void(const HttpResponse&)> onDone; // main thread
};

class HttpClient : public TransferLimitsHolder {
public:
    HttpClient(MainThreadQueue& mainThread, NetworkActivity& activity);
    // Stops the workers; reports not yet delivered are dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends a GET. The callback runs on the main thread exactly once, unless the client is
    // destroyed first.
    void send(HttpRequest request);
    // Requests sent while held wait, counted in flight, until release(); no worker starts and
    // libcurl is not opened before. A player holds them until its first frame is shown.
    void hold();
    void release();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

struct DownloadUnit {
    std::string url;
    std::string storagePath; // final file; written through a temporary file beside it
    std::string customId;
};

struct DownloadError {
    std::string url;
    std::string storagePath;
    std::string customId;
    std::string batchId;
    int curlCode = 0; // libcurl's number for why it failed, whichever transport ran it
    long status = 0;
    std::string message;
};

// Downloads batches of files. Per file: one success report (url, path, customId) or one error
// report; per batch, once every unit has been processed: one success report with an empty url
// and path and the batch id as custom id.
class Downloader : public TransferLimitsHolder {
public:
    Downloader(MainThreadQueue& mainThread, NetworkActivity& activity);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::function<void(const std::string& url, const std::string& storagePath,
                       const std::string& customId)>
        onSuccess;
    std::function<void(const DownloadError& error)> onError;
    std::function<void(double total, double downloaded, const std::string& url,
                       const std::string& customId)>
        onProgress;

    void batchDownload(std::vector<DownloadUnit> units, std::string batchId);
    // Removes the partial files that a process killed mid-download left in `folder`: regular
    // files directly in it named as the downloader names them ("<file>.part-" and six letters
    // or digits). Call it before the folder's first batch; returns how many went.
    static std::size_t removeStalePartials(const std::string& folder);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace engine
