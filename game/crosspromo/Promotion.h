// SPDX-License-Identifier: MIT
#pragma once
// The promotion feed client: fetches the two documents that list our other apps, stores what
// they say in the stored settings and downloads their pictures into the writable directory,
// where the big banner and the more-apps popup find them. A picture that cannot be fetched or
// is refused costs only its own place: its batch still completes, and that tile or banner keeps
// its default picture.
//
// Everything runs on the main thread; transfers run on the engine's workers. The feed is
// outside input: picture URLs are fetched only if they are http or https (or, for a file://
// feed, files inside the feed's own folder), bodies are capped, and a picture replaces the
// one on disk only once it has arrived whole and decodes.

#include "base/SettingsKeys.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Downloader;
class Engine;
class HttpClient;
struct DownloadError;
struct HttpResponse;
} // namespace engine

class Promotion {
public:
    // Bounds of every feed transfer.
    struct Limits {
        double connectTimeout = 4;
        double totalTimeout = 30;
        long lowSpeedBytesPerSecond = 64; // slower than this for `lowSpeedSeconds` ends it
        long lowSpeedSeconds = 10;
        std::size_t maxDocumentBytes = 1024 * 1024;
        std::size_t maxPictureBytes = 8 * 1024 * 1024;
    };

    static constexpr const char* kBigBannerDocument = "mobileGameAd.xml";
    static constexpr const char* kMoreAppsDocument = "mobileGameAd2.xml";
    static constexpr const char* kRequestTag = "Get Response";
    static constexpr const char* kBigBannerBatch = "portrait1";
    static constexpr const char* kMoreAppsBatch = "moreappsimages";
    static constexpr int kMoreAppsPictures = 11;
    // Names and links stored from the more-apps document; the rest of a longer feed is dropped,
    // so that a hostile one cannot fill the store.
    static constexpr std::size_t kMaxStoredApps = 100;
    static constexpr int kBigBannerPictures = 2;
    // The popups show a feed picture at most 640 x 380 points; more than this a side is refused
    // from its header, before any pixel is decoded.
    static constexpr int kMaxPictureSide = 1024;
    // All the promotion's pictures on disk together, decoded: four at the full side, or the
    // demo feed's nine (2.1 MiB) seven times over. A picture that would take them past it is
    // refused.
    static constexpr std::size_t kMaxPicturesBytes = std::size_t{16} << 20;

    // Created on the first call, never destroyed.
    static Promotion* instance();

    // The feed's base address, the build's default unless a host set another. The documents
    // are fetched from base + their name; an empty base fetches nothing (requests fail at the
    // next frame).
    static std::string defaultFeedBase();
    void setFeedBase(std::string base);
    const std::string& feedBase() const { return feedBase_; }
    // The file picture `i` of a batch is kept under in the writable folder, "gameName<i>.png"
    // or "moregameName<i>.png"; "ImagePath" + it holds the file's full path.
    static std::string pictureFile(bool bigBanner, std::size_t i);
    // The offline demo feed of a content folder (which ends with a separator).
    static std::string offlineFeedBase(const std::string& contentDir);

    void setLimits(const Limits& limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }

    // Requests the big-banner document, unless its pictures are already on disk.
    void callForLinks();
    // Requests the more-apps document, unless its pictures are already on disk.
    void callforMoreApps();

    // Whether a store link from the feed may be opened: "market://" and https links only.
    static bool isStoreLink(const std::string& link);
    // A picture URL of the feed as it is fetched: one without a scheme is taken relative to
    // the feed's base, so that a feed folder can be moved as a whole.
    std::string resolvePictureUrl(const std::string& url) const;

    // The values of field `field`: the texts between the end of each opening tag ("<" +
    // field, up to the next ">") and the next "</" + field, in document order, verbatim.
    static std::vector<std::string> getData(std::string_view text, std::string_view field);

    void onHttpRequestCompletedBigBanner(engine::HttpClient* client,
                                         const engine::HttpResponse& response);
    void onHttpRequestCompletedMoreApps(engine::HttpClient* client,
                                        const engine::HttpResponse& response);

    void downloadImageFromUrlForNewClient(const std::vector<std::string>& urls,
                                          const std::vector<std::string>& fileNames,
                                          const std::string& batchId);
    void downloadImageMoreAppFromUrl(const std::vector<std::string>& urls,
                                     const std::vector<std::string>& fileNames,
                                     const std::string& batchId);

    void successCallback(const std::string& url, const std::string& storagePath,
                         const std::string& customId);
    void errorCallback(const engine::DownloadError& error);
    void progressCallback(double total, double downloaded, const std::string& url,
                          const std::string& customId);

    // The last documents, one list per field.
    const std::vector<std::string>& bigBannerNames() const { return bigNames_; }
    const std::vector<std::string>& moreAppsNames() const { return moreNames_; }
    // Picture batches started and not yet finished.
    std::size_t batchesInFlight() const { return runs_.size(); }

    // Drops the downloader and every batch in flight (the engine's end does it too); the next
    // batch makes a new downloader on the engine of that time.
    void reset();

private:
    // The checked text of a feed response, stored under `key` and read back; nothing for a
    // failed, oversized or empty response.
    std::optional<std::string> storeDocument(const engine::HttpResponse& response,
                                             const char* document,
                                             const keys::Key<std::string>& key);
    enum class Batch { BigBanner, MoreApps };
    struct Run {
        int id = 0;
        Batch batch = Batch::BigBanner;
        std::size_t remaining = 0;        // files not yet reported
        std::size_t pictures = 0;         // files asked for, refused ones included
        std::vector<std::size_t> missing; // pictures that did not arrive, by index
    };
    struct Pending {
        int run = 0;
        std::size_t picture = 0; // its index in the batch
        std::string finalPath;
    };

    Promotion() = default;

    void request(Batch batch);
    void startBatch(Batch batch, const std::vector<std::string>& urls,
                    const std::vector<std::string>& fileNames, const std::string& batchId);
    // Whether the picture fetched into `storagePath` may replace `finalPath`: within the side,
    // the promotion's total and whole; says why not in `error`.
    bool acceptPicture(const std::string& storagePath, const std::string& finalPath,
                       std::string& error) const;
    // Whether a picture URL from the feed may be fetched.
    bool allowedPictureUrl(const std::string& url) const;
    bool fileFeed() const;
    // Picture `file` of its run did not arrive: counted so that the batch's end leaves its
    // place to the default picture.
    void pictureMissing(const Pending& file);
    void finishRun(Batch batch);
    Run* findRun(int id);
    engine::Downloader& downloader();

    std::string feedBase_ = defaultFeedBase();
    Limits limits_;
    std::shared_ptr<engine::Downloader> downloader_;
    const engine::Engine* downloaderEngine_ = nullptr;
    int nextRun_ = 1;
    std::vector<Run> runs_;
    std::map<std::string, Pending> pending_; // by the path the downloader writes to

    std::vector<std::string> bigNames_, bigPortraits_, bigLandscapes_, bigLinks_, bigShowAd_;
    std::vector<std::string> moreNames_, moreImages_, moreLinks_, moreShowAd_;
};
