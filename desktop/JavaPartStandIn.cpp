// SPDX-License-Identifier: MIT
#include "JavaPartStandIn.h"

#include "LocalTime.h"
#include "engine/Log.h"

#include <cstdlib>
#include <filesystem>
#include <jansson.h>

namespace desktop {

namespace fs = std::filesystem;

namespace {
// Kept as one constant because closeInterstitial() passes the same text to `sending` and to the
// native entry, so a recorded message matches the one the game got.
constexpr const char* kCloseMessage = R"({"calling_method_name":"onCloseReturn"})";

// The file a savePhoto message names: its text parameter, or a "path" or "file" entry.
std::string photoSource(json_t* params) {
    // `params` may be null when the message carries no parameters: jansson's type checks and
    // lookups accept null, so the result is then the empty string.
    if (json_is_string(params))
        return json_string_value(params);
    // The first entry holding a string wins, even an empty one: {"path": 5, "file": "a.png"} gives
    // "a.png", but {"path": "", "file": "a.png"} gives "", which sends deliver() to the capture
    // file.
    for (const char* key : {"path", "file", "bundleid"})
        if (json_t* v = json_object_get(params, key); json_is_string(v))
            return json_string_value(v);
    return {};
}
} // namespace

JavaPartStandIn::JavaPartStandIn(Ads ads, std::string picturesDir,
                                 std::function<void(const std::string&)> notify,
                                 std::string capture)
    : ads_(ads), picturesDir_(std::move(picturesDir)), notify_(std::move(notify)),
      capture_(std::move(capture)) {}

void JavaPartStandIn::deliver(const std::string& json) {
    engine::log("java part stand-in: received " + json);
    json_error_t error;
    // Null when the text is not valid JSON. The lookups below pass null through, so broken text, a
    // message that is no object and a missing name all end in the same early return, and
    // json_decref accepts null too.
    json_t* message = json_loads(json.c_str(), 0, &error);
    const char* name = json_string_value(json_object_get(message, "calling_method_name"));
    if (!name) {
        engine::log("java part stand-in: a message without a name: " + json);
        json_decref(message);
        return;
    }
    const std::string method = name;
    if (method == "loadAdMobBanner" || method == "showAd") {
        banner_ = placeholders();
    } else if (method == "hideAd") {
        banner_ = false;
    } else if (method == "requestAdMobInterstitial") {
        prepared_ = true;
    } else if (method == "loadAdMobInterstitial") {
        if (!prepared_)
            engine::log("java part stand-in: interstitial shown without being requested first");
        // The flags and the clock are settled before closeInterstitial() can call out below;
        // nothing after that call touches them, so a message the game sends in answer would keep
        // its effect.
        prepared_ = false;
        interstitial_ = true;
        // closeButtonShown() compares this with kCloseDelay; without the reset a second
        // interstitial would show its close button at once.
        shownFor_ = 0;
        // No ad to show: it closes before anyone sees it, as on a phone without an ad.
        if (!placeholders())
            closeInterstitial();
    } else if (method == "savePhoto") {
        const std::string named = photoSource(json_object_get(message, "calling_method_params"));
        savePhoto(named.empty() ? capture_ : named);
    }
    json_decref(message);
}

void JavaPartStandIn::update(double seconds) {
    if (interstitial_)
        shownFor_ += seconds;
}

// True means the press is used up here. The press that closes the interstitial returns true as
// well, and so does one made before the button shows, which has no other effect.
bool JavaPartStandIn::press(engine::Vec2 point) {
    if (interstitial_) {
        if (closeButtonShown() && kCloseButton.containsPoint(point))
            closeInterstitial();
        return true; // the ad covers the whole window
    }
    return banner_ && kBanner.containsPoint(point);
}

void JavaPartStandIn::draw(engine::sdl::Painter& p) {
    const engine::Color4B ink{60, 60, 60, 255}, white{255, 255, 255, 255};
    // Only the drawing stops under an interstitial: bandBelow() still reports the band, so the
    // space asked for stays the same while the ad is up.
    if (banner_ && !interstitial_) {
        p.fillRect({0, -kBandHeight, 960, kBandHeight}, {70, 70, 80, 255});
        p.fillRect(kBanner, {250, 236, 170, 255});
        p.frameRect(kBanner, {150, 130, 60, 255}, 3);
    }
    if (banner_ && !interstitial_ && !textHeld_) {
        // The strip spans y -60 to 0, so its middle is -30 and the two lines sit at -18 and -42.
        p.text("ADVERTISEMENT", {kBanner.midX(), kBanner.midY() + 12}, 18, ink);
        p.text("banner placeholder of the desktop player", {kBanner.midX(), kBanner.midY() - 12},
               16, ink);
    }
    if (interstitial_) {
        // Over the whole window, the band and the bars too, as an interstitial is.
        p.fillRect(p.window(), {30, 30, 45, 255});
        p.fillRect({120, 120, 720, 400}, {245, 245, 250, 255});
        p.frameRect({120, 120, 720, 400}, {150, 130, 60, 255}, 6);
        p.text("ADVERTISEMENT", {480, 420}, 48, ink);
        p.text("full-screen ad placeholder of the desktop player", {480, 330}, 24, ink);
        p.text(closeButtonShown() ? "close it with the X above" : "the close button comes soon",
               {480, 260}, 22, {110, 110, 110, 255});
        if (closeButtonShown()) {
            p.fillRect(kCloseButton, {220, 60, 60, 255});
            p.frameRect(kCloseButton, white, 3);
            p.text("X", kCloseButton.center(), 40, white);
        }
    }
}

void JavaPartStandIn::closeInterstitial() {
    // Cleared before the game hears of it: if its handler asked for another interstitial straight
    // away, clearing afterwards would wipe that one out.
    interstitial_ = false;
    // As the Java part does when its ad closes: through the library's native entry.
    if (sending)
        sending(kCloseMessage);
    bridge::NativeBridge::instance().handleMessageFromJava(kCloseMessage);
}

void JavaPartStandIn::savePhoto(const std::string& source) {
    std::error_code ec;
    // With `ec` passed, a path that cannot be examined counts as no regular file instead of
    // throwing.
    if (source.empty() || !fs::is_regular_file(source, ec)) {
        engine::log("java part stand-in: savePhoto: no picture file \"" + source + "\"");
        tell("The photo could not be saved: there was no picture.");
        return;
    }
    if (picturesDir_.empty()) {
        engine::log("java part stand-in: savePhoto: no pictures folder");
        tell("The photo could not be saved: there is no pictures folder.");
        return;
    }
    // A failure here is not checked: the copy below then fails for want of the folder, and its own
    // error is the one reported.
    fs::create_directories(picturesDir_, ec);
    const std::string stem = (fs::path(picturesDir_) / savedFileStem(localTimeNow())).string();
    fs::path target = stem + ".png";
    // The first photo of a second gets the plain stem, the next "-2", then "-3".
    for (int n = 2; fs::exists(target, ec); ++n)
        target = stem + "-" + std::to_string(n) + ".png";
    // Without an overwrite option copy_file refuses an existing target, so a file that appeared
    // since the loop's check is reported as an error, not replaced.
    fs::copy_file(source, target, ec);
    if (ec) {
        engine::log("java part stand-in: savePhoto: cannot copy \"" + source + "\" to \"" +
                    target.string() + "\": " + ec.message());
        tell("The photo could not be saved.");
        return;
    }
    lastPhoto_ = target.string();
    engine::log("java part stand-in: photo saved to " + lastPhoto_);
    if (photoSaved) {
        // The host hands the file on (a web page to the browser's downloads).
        photoSaved(lastPhoto_);
        tell("Photo downloaded: " + target.filename().string());
        return;
    }
    // The file's own name and its folder's: a whole path would not fit a small window.
    tell("Photo saved in " + target.parent_path().filename().string() + ": " +
         target.filename().string());
}

void JavaPartStandIn::tell(const std::string& message) {
    // Calling an empty std::function would throw, and the constructor's default for `notify` is
    // empty.
    if (notify_)
        notify_(message);
}

std::string userPicturesDir() {
    // A variable set to an empty string counts as unset, here and for HOME.
    if (const char* own = std::getenv("XDG_PICTURES_DIR"); own && *own)
        return own;
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / "Pictures").string();
    return {};
}
} // namespace desktop
