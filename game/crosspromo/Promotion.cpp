// SPDX-License-Identifier: MIT
#include "crosspromo/Promotion.h"

#include "base/SettingsKeys.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Network.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Url.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#ifndef PT_PROMOTION_FEED_URL
// A build can define this itself to supply the address that defaultFeedBase returns.
#define PT_PROMOTION_FEED_URL ""
#endif

using namespace engine;

namespace {

// The local folder of a "file:///..." address, or "" when it is not one we accept: no host,
// no escapes, queries or fragments, which could make the path mean something else to curl.
std::string localPathOf(const std::string& url) {
    const Url parts = splitUrl(url);
    if (parts.scheme != "file")
        return {};
    const std::string& path = parts.rest;
    if (path.empty() || path.front() != '/')
        return {};
    for (const char c : path)
        if (c == '%' || c == '?' || c == '#' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return {};
    return path;
}

std::string canonical(const std::string& path) {
    std::error_code error;
    // Resolves links and ".." in the part of the path that exists and tidies the rest by text
    // alone, so a file that is not there still gets an answer. A failure becomes an empty string,
    // which allowedPictureUrl treats as a refusal.
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::string() : resolved.string();
}

const char* documentOf(bool bigBanner) {
    return bigBanner ? Promotion::kBigBannerDocument : Promotion::kMoreAppsDocument;
}

// The body as the handlers read it: up to its first zero byte.
std::string bodyText(const HttpResponse& response) {
    std::string text(response.body.begin(), response.body.end());
    const auto zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

// Marks picture `i` of a batch fetched or not: "downloadComplete1gameName<i>" for the big
// banner, "downloadCompletemoregameName<i>" for the more-apps popup.
void setPictureDone(Settings& store, bool bigBanner, std::size_t i, bool done) {
    // These are the same key names the popup pictures are built from, so the marks of the two
    // batches never share an entry.
    const auto& flags = bigBanner ? keys::downloadComplete1 : keys::downloadComplete;
    const auto& names = bigBanner ? keys::gameName : keys::moregameName;
    keys::set(store, flags, names.nameWith(std::to_string(i)), done);
}

// What a picture is fetched into before it is checked: its final name, this and the run.
constexpr const char* kIncomingMark = ".incoming-";

bool allDigits(std::string_view text) {
    // An empty string is not a number here, so a name with nothing after the mark or between stem
    // and extension is not taken for one of ours.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// A picture fetched whole by a process that was killed before it checked it: "gameName<i>.png"
// or "moregameName<i>.png", the mark and a run number.
bool staleIncoming(const std::string& name) {
    // "gameName1.png.incoming-7" splits into the picture "gameName1.png" and the run "7". The
    // checks below then find the stem, the extension and the digit "1" between them. A name
    // failing any of these belongs to something else and must not be deleted.
    const std::size_t mark = name.rfind(kIncomingMark);
    if (mark == std::string::npos || !allDigits(name.substr(mark + std::strlen(kIncomingMark))))
        return false;
    const std::string picture = name.substr(0, mark);
    // The size test comes first because the later comparisons count back from the end: it leaves
    // room for the four characters of the extension and at least one digit.
    for (const std::string_view stem : {keys::gameName.stem, keys::moregameName.stem})
        if (picture.size() > stem.size() + 4 && picture.compare(0, stem.size(), stem) == 0 &&
            picture.compare(picture.size() - 4, 4, ".png") == 0 &&
            allDigits(
                std::string_view(picture).substr(stem.size(), picture.size() - stem.size() - 4)))
            return true;
    return false;
}

// What an earlier process left half done in the pictures' folder when it was killed.
void removeLeftovers(const std::string& folder) {
    Downloader::removeStalePartials(folder);
    std::error_code error;
    // Errors go to the error code instead of being thrown; one that stops the walk merely leaves
    // the remaining files for a later start.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        // Symbolic links are passed over even when their name matches, and a file that cannot be
        // removed is ignored.
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored) &&
            staleIncoming(it->path().filename().string()))
            std::filesystem::remove(it->path(), ignored);
    }
}

} // namespace

Promotion* Promotion::instance() {
    // Lives until the process ends; reports may arrive at any frame.
    static Promotion* promotion = new Promotion();
    return promotion;
}

std::string Promotion::defaultFeedBase() {
    return PT_PROMOTION_FEED_URL;
}

void Promotion::setFeedBase(std::string base) {
    // The document names and relative picture addresses are appended directly, so a non-empty base
    // has to end in a slash: "a/feed" becomes "a/feed/".
    if (!base.empty() && base.back() != '/')
        base += '/';
    feedBase_ = std::move(base);
}

std::string Promotion::pictureFile(bool bigBanner, std::size_t i) {
    // This name serves as the file name in the writable folder and as the index of the ImagePath
    // setting. Changing it would orphan pictures already on disk and must go together with
    // staleIncoming, which recognises the same pattern.
    return (bigBanner ? keys::gameName : keys::moregameName).nameWith(std::to_string(i)) + ".png";
}

std::string Promotion::offlineFeedBase(const std::string& contentDir) {
    std::string folder = contentDir;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return "file://" + folder + "promotion/feed/";
}

bool Promotion::isStoreLink(const std::string& link) {
    const Url parts = splitUrl(link);
    // The popups open a link from the feed only if this accepts it, so a plain http address or a
    // bare "market:" with nothing behind it goes no further.
    return (parts.scheme == "market" || parts.scheme == "https") && !parts.rest.empty();
}

std::string Promotion::resolvePictureUrl(const std::string& url) const {
    // Only a relative address is joined to the base: "pics/a.png" is, but one with a colon
    // anywhere or a leading slash is returned unchanged and left for allowedPictureUrl to judge.
    if (url.empty() || url.find(':') != std::string::npos || url.front() == '/' ||
        feedBase_.empty())
        return url;
    return feedBase_ + url;
}

bool Promotion::fileFeed() const {
    return !localPathOf(feedBase_).empty();
}

// ---- Requests

void Promotion::callForLinks() {
    // The flag stays true across popups once finishRun has set it, so a finished batch is not
    // fetched again until something clears it.
    if (keys::get(settings(), keys::downloadBigBanner))
        return;
    request(Batch::BigBanner);
}

void Promotion::callforMoreApps() {
    if (keys::get(settings(), keys::downloadmoreapps))
        return;
    request(Batch::MoreApps);
}

void Promotion::request(Batch batch) {
    const bool big = batch == Batch::BigBanner;
    const std::string url = feedBase_ + documentOf(big);
    // Captures the kind of batch rather than this, and looks the instance up when the answer
    // arrives.
    auto deliver = [big](HttpClient* client, const HttpResponse& response) {
        Promotion* self = instance();
        if (big)
            self->onHttpRequestCompletedBigBanner(client, response);
        else
            self->onHttpRequestCompletedMoreApps(client, response);
    };

    const std::string scheme = splitUrl(feedBase_).scheme;
    const bool web = scheme == "http" || scheme == "https";
    if (!web && !fileFeed()) {
        // No feed (the runner's default) or one we cannot fetch: the request fails at the
        // next frame, as a failed transfer would.
        HttpResponse failed;
        failed.url = url;
        failed.tag = kRequestTag;
        failed.error = feedBase_.empty() ? "no promotion feed address" : "feed address refused";
        log("promotion feed " + std::string(documentOf(big)) + " not requested: " + failed.error);
        // Posted rather than called, so the handler does not run inside the popup's init, which is
        // where requests come from.
        Engine::current().mainThread().post([deliver, failed] { deliver(nullptr, failed); });
        return;
    }

    HttpClient& client = Engine::current().http();
    // The client is shared: our bounds hold for our requests only (limits are taken at send).
    const TransferLimits saved = client.limits();
    TransferLimits bounds = saved;
    // A web feed may not be answered from a local file, nor a local feed from the web.
    bounds.schemes =
        web ? std::vector<std::string>{"http", "https"} : std::vector<std::string>{"file"};
    bounds.connectTimeout = limits_.connectTimeout;
    bounds.totalTimeout = limits_.totalTimeout;
    bounds.lowSpeedBytesPerSecond = limits_.lowSpeedBytesPerSecond;
    bounds.lowSpeedSeconds = limits_.lowSpeedSeconds;
    bounds.maxBytes = limits_.maxDocumentBytes;
    client.setLimits(bounds);
    client.send(HttpRequest{url, kRequestTag, [deliver](const HttpResponse& response) {
                                deliver(&Engine::current().http(), response);
                            }});
    // Put back straight after sending, so that other users of the shared client do not inherit our
    // schemes and size limit.
    client.setLimits(saved);
    client.setConnectTimeout(limits_.connectTimeout);
}

// ---- The documents

std::vector<std::string> Promotion::getData(std::string_view text, std::string_view field) {
    std::vector<std::string> values;
    // The opening tag is matched without its closing bracket, so attributes are allowed. It is
    // therefore a prefix match, and a longer tag name that begins with the field also counts:
    // choose field names with that in mind.
    const std::string open = "<" + std::string(field);
    const std::string close = "</" + std::string(field);
    std::size_t from = 0;
    for (;;) {
        const std::size_t tag = text.find(open, from);
        if (tag == std::string_view::npos)
            break;
        const std::size_t end = text.find('>', tag + open.size());
        if (end == std::string_view::npos)
            break; // an opening tag that never ends has no value, nor has anything after it
        const std::size_t closing = text.find(close, end + 1);
        if (closing == std::string_view::npos)
            break;
        // Two "name" elements holding A and B give {"A", "B"}. An empty element gives an empty
        // string and keeps its place, which matters because the handlers pair the lists by
        // position.
        values.emplace_back(text.substr(end + 1, closing - end - 1));
        // The search resumes at the closing tag, whose slash keeps it from matching as an opening
        // one.
        from = closing;
    }
    return values;
}

std::optional<std::string> Promotion::storeDocument(const HttpResponse& response,
                                                    const char* document,
                                                    const keys::Key<std::string>& key) {
    // All the refusals here return before the setting is written, so a failed or empty answer
    // leaves the previously stored document alone.
    if (!response.succeeded)
        return std::nullopt;
    if (response.body.size() > limits_.maxDocumentBytes) {
        log("promotion feed " + std::string(document) + " refused: larger than " +
            std::to_string(limits_.maxDocumentBytes) + " bytes");
        return std::nullopt;
    }
    const std::string text = bodyText(response);
    if (text.empty())
        return std::nullopt;
    // Parsed from the stored copy, as the popups see it.
    keys::set(settings(), key, text);
    return keys::get(settings(), key);
}

void Promotion::onHttpRequestCompletedBigBanner(HttpClient*, const HttpResponse& response) {
    const auto stored =
        storeDocument(response, kBigBannerDocument, keys::rulesloadBiggerBannerResponce);
    if (!stored)
        return;
    Settings& store = settings();

    bigNames_ = getData(*stored, "name");
    bigPortraits_ = getData(*stored, "portrait");
    bigLandscapes_ = getData(*stored, "landscape");
    bigLinks_ = getData(*stored, "link");
    bigShowAd_ = getData(*stored, "showAd");
    // The raw document is stored by now, but names, links and the flag stay as they were when one
    // of the required lists is empty. showAd is not required.
    if (bigNames_.empty() || bigPortraits_.empty() || bigLandscapes_.empty() || bigLinks_.empty())
        return;

    // One transaction for the names, the link, the flag and the batch's own entries.
    Settings::Batch writes(store);
    keys::set(store, keys::gameName, "0", bigNames_[0]);
    if (bigNames_.size() > 1)
        keys::set(store, keys::gameName, "1", bigNames_[1]);
    keys::set(store, keys::BiggBannerlinkget0, bigLinks_[0]);

    // Lowered until the new pictures are in; finishRun raises it again if none of them failed.
    keys::set(store, keys::downloadBigBanner, false);
    // The order fixes the numbering: portrait is picture 0 and landscape picture 1, the one the
    // banner shows. Entries after the first in either list are not fetched.
    downloadImageFromUrlForNewClient({bigPortraits_[0], bigLandscapes_[0]},
                                     {pictureFile(true, 0), pictureFile(true, 1)}, kBigBannerBatch);
}

void Promotion::onHttpRequestCompletedMoreApps(HttpClient*, const HttpResponse& response) {
    const auto stored = storeDocument(response, kMoreAppsDocument, keys::rulesloadMoreAppResponce);
    if (!stored)
        return;
    Settings& store = settings();

    moreNames_ = getData(*stored, "name");
    moreImages_ = getData(*stored, "image");
    moreLinks_ = getData(*stored, "link");
    moreShowAd_ = getData(*stored, "showAd");
    if (moreNames_.empty() || moreImages_.empty() || moreLinks_.empty())
        return;

    // Every app the feed lists is stored, up to a bound; only the popup's tiles get pictures.
    const std::size_t apps = std::min(moreNames_.size(), moreLinks_.size());
    const std::size_t kept = std::min(apps, kMaxStoredApps);
    if (apps > kept)
        log("promotion feed " + std::string(kMoreAppsDocument) + ": " +
            std::to_string(apps - kept) + (apps - kept == 1 ? " app" : " apps") +
            " past the first " + std::to_string(kMaxStoredApps) +
            (apps - kept == 1 ? " is" : " are") + " not stored");
    std::vector<std::string> urls, names;
    for (std::size_t i = 0; i < moreImages_.size() && i < kMoreAppsPictures; ++i) {
        urls.push_back(moreImages_[i]);
        names.push_back(pictureFile(false, i));
    }
    // One transaction for the pairs, the flag and the batch's own entries.
    Settings::Batch writes(store);
    for (std::size_t i = 0; i < kept; ++i) {
        keys::set(store, keys::moregameName, std::to_string(i), moreNames_[i]);
        keys::set(store, keys::moregamelinkget, std::to_string(i), moreLinks_[i]);
    }
    keys::set(store, keys::downloadmoreapps, false);
    downloadImageMoreAppFromUrl(urls, names, kMoreAppsBatch);
}

// ---- Picture batches

void Promotion::downloadImageFromUrlForNewClient(const std::vector<std::string>& urls,
                                                 const std::vector<std::string>& fileNames,
                                                 const std::string& batchId) {
    startBatch(Batch::BigBanner, urls, fileNames, batchId);
}

void Promotion::downloadImageMoreAppFromUrl(const std::vector<std::string>& urls,
                                            const std::vector<std::string>& fileNames,
                                            const std::string& batchId) {
    startBatch(Batch::MoreApps, urls, fileNames, batchId);
}

bool Promotion::allowedPictureUrl(const std::string& url) const {
    const std::string scheme = splitUrl(url).scheme;
    // Web addresses pass from any host; the rest of the method concerns local files, which are
    // accepted only while the feed itself is a local folder.
    if (scheme == "http" || scheme == "https")
        return true;
    const std::string feedFolder = localPathOf(feedBase_);
    const std::string path = localPathOf(url);
    if (feedFolder.empty() || path.empty())
        return false;
    // Resolved, so that neither ".." nor a link leads out of the feed's folder.
    std::string folder = canonical(feedFolder);
    const std::string file = canonical(path);
    if (folder.empty() || file.empty())
        return false;
    // With the slash, a file in "/data/feedback" does not pass as lying in "/data/feed".
    if (folder.back() != '/')
        folder += '/';
    // Strictly longer, so the folder itself is refused.
    return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0;
}

Downloader& Promotion::downloader() {
    Engine& current = Engine::current();
    // Created at first use and again for a different engine, since the old downloader is bound to
    // the engine that made it.
    if (!downloader_ || downloaderEngine_ != &current) {
        // Nothing of ours is being fetched yet: whatever is half done is a killed run's.
        removeLeftovers(current.files().writablePath());
        downloader_ = current.createDownloader();
        downloaderEngine_ = &current;
        // Its workers post to this engine's queue: they must stop before the engine goes.
        current.atShutdown([] { instance()->reset(); });
        downloader_->onSuccess = [](const std::string& url, const std::string& path,
                                    const std::string& id) {
            instance()->successCallback(url, path, id);
        };
        downloader_->onError = [](const DownloadError& error) {
            instance()->errorCallback(error);
        };
        downloader_->onProgress = [](double total, double now, const std::string& url,
                                     const std::string& id) {
            instance()->progressCallback(total, now, url, id);
        };
    }
    return *downloader_;
}

void Promotion::startBatch(Batch batch, const std::vector<std::string>& urls,
                           const std::vector<std::string>& fileNames, const std::string& batchId) {
    const bool big = batch == Batch::BigBanner;

    Settings& store = settings();
    keys::set(store, keys::laodingImages, true);
    const std::string folder = Engine::current().files().writablePath();

    Run run;
    run.id = nextRun_++;
    run.batch = batch;
    run.pictures = std::min(urls.size(), fileNames.size());
    // By storage path: two entries with one URL still get a file each.
    std::map<std::string, DownloadUnit> units;
    for (std::size_t i = 0; i < urls.size() && i < fileNames.size(); ++i) {
        const std::string finalPath = folder + fileNames[i];
        setPictureDone(store, big, i, false);
        keys::set(store, keys::ImagePath, pictureFile(big, i), finalPath);
        const std::string source = resolvePictureUrl(urls[i]);
        if (!allowedPictureUrl(source)) {
            log("promotion picture refused: \"" + urls[i] + "\" is not an address we fetch");
            run.missing.push_back(i);
            continue;
        }
        // Fetched beside the final file, and moved there only once it decodes.
        const std::string incoming = finalPath + kIncomingMark + std::to_string(run.id);
        units[incoming] = DownloadUnit{source, incoming, urls[i]};
        pending_[incoming] = Pending{run.id, i, finalPath};
    }
    run.remaining = units.size();
    runs_.push_back(run);

    Downloader& files = downloader();
    TransferLimits bounds = files.limits();
    bounds.schemes = {"http", "https"};
    bounds.maxRedirects = 5;
    if (fileFeed()) {
        // Only for the offline feed, whose file URLs were checked above; a redirect could
        // lead anywhere, so none is followed then.
        bounds.schemes.push_back("file");
        bounds.maxRedirects = 0;
    }
    bounds.connectTimeout = limits_.connectTimeout;
    bounds.totalTimeout = limits_.totalTimeout;
    bounds.lowSpeedBytesPerSecond = limits_.lowSpeedBytesPerSecond;
    bounds.lowSpeedSeconds = limits_.lowSpeedSeconds;
    bounds.maxBytes = limits_.maxPictureBytes;
    files.setLimits(bounds);

    std::vector<DownloadUnit> list;
    for (auto& [path, unit] : units)
        list.push_back(std::move(unit));
    files.batchDownload(std::move(list), batchId);
    files.setConnectTimeout(limits_.connectTimeout);
}

// Returns null once the run has ended. Use the pointer before runs_ gains or loses an entry, as
// the callbacks do.
Promotion::Run* Promotion::findRun(int id) {
    for (Run& run : runs_)
        if (run.id == id)
            return &run;
    return nullptr;
}

void Promotion::pictureMissing(const Pending& file) {
    if (Run* run = findRun(file.run))
        run->missing.push_back(file.picture);
}

void Promotion::successCallback(const std::string& url, const std::string& storagePath,
                                const std::string& customId) {
    if (!storagePath.empty()) {
        // One file of a batch.
        const auto it = pending_.find(storagePath);
        if (it == pending_.end())
            return;
        const Pending file = it->second;
        pending_.erase(it);
        Run* run = findRun(file.run);
        std::string error;
        bool ok = acceptPicture(storagePath, file.finalPath, error);
        if (!ok) {
            log("promotion picture " + url + " refused: " + error);
        } else if (std::rename(storagePath.c_str(), file.finalPath.c_str()) != 0) {
            error = "cannot move it to " + file.finalPath;
            log("promotion picture " + url + " refused: " + error);
            ok = false;
        } else {
            // The cache would keep showing the picture that was there before.
            Engine::current().textures().forget(file.finalPath);
        }
        if (!ok)
            std::remove(storagePath.c_str());
        if (run && run->remaining > 0)
            --run->remaining;
        if (!ok)
            pictureMissing(file);
        return;
    }
    if (customId == kBigBannerBatch)
        finishRun(Batch::BigBanner);
    else if (customId == kMoreAppsBatch)
        finishRun(Batch::MoreApps);
}

bool Promotion::acceptPicture(const std::string& storagePath, const std::string& finalPath,
                              std::string& error) const {
    // Reads the dimensions before anything is decoded, so an oversized picture is turned away
    // without the memory for its pixels being spent.
    const auto size = readPngSizeFile(storagePath, &error, kMaxPictureSide);
    if (!size)
        return false;
    auto bytes = [](const PictureSize& s) {
        // Four bytes a pixel as decoded, whatever the file's own size: 1024 x 512 counts as 2 MiB.
        // The cast comes first so that the product is computed as size_t.
        return std::size_t(s.width) * s.height * 4;
    };
    // What the others on disk take; the one this replaces goes.
    const std::string folder = Engine::current().files().writablePath();
    std::size_t total = bytes(*size);
    // Both batches share one budget, so a large more-apps picture can leave too little room for a
    // banner picture.
    for (const bool big : {true, false})
        for (int i = 0; i < (big ? kBigBannerPictures : kMoreAppsPictures); ++i) {
            const std::string held = folder + pictureFile(big, static_cast<std::size_t>(i));
            if (held == finalPath)
                continue;
            std::error_code missing;
            if (!std::filesystem::exists(held, missing))
                continue;
            // A held file whose size cannot be read adds nothing to the total.
            if (const auto other = readPngSizeFile(held))
                total += bytes(*other);
        }
    // A total exactly at the limit is still accepted.
    if (total > kMaxPicturesBytes) {
        error = std::to_string(size->width) + " x " + std::to_string(size->height) +
                " would take the promotion's pictures past " +
                std::to_string(kMaxPicturesBytes >> 20) + " MiB";
        return false;
    }
    // Whole and decodable, within the same side.
    return decodePngFile(storagePath, &error, kMaxPictureSide).has_value();
}

void Promotion::finishRun(Batch batch) {
    // A batch's last report comes after all its files; with two batches of one kind in flight,
    // the oldest whose files are all in is the one that ended.
    auto it = std::find_if(runs_.begin(), runs_.end(), [batch](const Run& run) {
        return run.batch == batch && run.remaining == 0;
    });
    if (it == runs_.end())
        it = std::find_if(runs_.begin(), runs_.end(),
                          [batch](const Run& run) { return run.batch == batch; });
    if (it == runs_.end())
        return;
    Run run = std::move(*it);
    for (auto p = pending_.begin(); p != pending_.end();)
        p = p->second.run == run.id ? pending_.erase(p) : std::next(p);
    runs_.erase(it);

    const bool big = batch == Batch::BigBanner;
    std::sort(run.missing.begin(), run.missing.end());
    auto arrived = [&run](std::size_t i) {
        return !std::binary_search(run.missing.begin(), run.missing.end(), i);
    };
    if (!run.missing.empty()) {
        std::string which;
        for (const std::size_t i : run.missing) {
            if (!which.empty())
                which += ", ";
            which += std::to_string(i);
        }
        log(std::string("promotion batch ") + (big ? kBigBannerBatch : kMoreAppsBatch) + ": " +
            std::to_string(run.missing.size()) + " of " + std::to_string(run.pictures) +
            " pictures did not arrive (" + which + "); their places keep the default picture");
    }

    // The batch is done even without its missing pictures: the flag lets the popups use the
    // others and open every link, and stops the next popup from fetching it all again. A
    // missing picture's path is cleared, so that whatever an earlier feed left in its file
    // is not shown for this one's app.
    Settings& store = settings();
    Settings::Batch writes(store);
    for (const std::size_t i : run.missing)
        keys::set(store, keys::ImagePath, pictureFile(big, i), "");
    if (big) {
        for (std::size_t i = 0; i < kBigBannerPictures; ++i)
            setPictureDone(store, true, i, arrived(i));
        keys::set(store, keys::internetoff, true);
        keys::set(store, keys::downloadBigBanner, true);
    } else {
        keys::set(store, keys::downloadmoreapps, true);
        for (std::size_t i = 0; i < kMoreAppsPictures; ++i)
            setPictureDone(store, false, i, arrived(i));
        keys::set(store, keys::internetoff, true);
    }
}

void Promotion::errorCallback(const DownloadError& error) {
    // The downloader has logged why; the batch goes on without this picture.
    const auto it = pending_.find(error.storagePath);
    if (it == pending_.end())
        return;
    const Pending file = it->second;
    pending_.erase(it);
    if (Run* run = findRun(file.run); run && run->remaining > 0)
        --run->remaining;
    pictureMissing(file);
}

void Promotion::progressCallback(double, double, const std::string&, const std::string&) {}

void Promotion::reset() {
    // The downloader goes first, so no more of its reports are expected when the bookkeeping is
    // cleared. nextRun_ is kept, so later temporary names do not repeat earlier ones, and the next
    // call of downloader() sweeps up abandoned files.
    downloader_.reset();
    downloaderEngine_ = nullptr;
    runs_.clear();
    pending_.clear();
}
