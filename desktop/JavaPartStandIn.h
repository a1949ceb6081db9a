// SPDX-License-Identifier: MIT
#pragma once
// The desktop's stand-in for the app's Java part: the port the bridge's outgoing messages go
// to when there is no JVM. It plays the Java part's role so the game's flow is the real one.
// By default it answers as a phone's Java part does when no ad is there to show: no banner,
// and an interstitial closes at once ("onCloseReturn" through the native entry). With
// placeholders it shows an ad banner in its own band below the game area (the game's buttons
// near the bottom stay visible and pressable) and a full-window interstitial placeholder whose
// close button appears after a short delay and answers the same. Either way photos are saved
// into the user's pictures folder. The desktop player draws it around and above the game.

#include "Overlay.h"
#include "bridge/NativeBridge.h"

#include <functional>
#include <string>

namespace desktop {

class JavaPartStandIn final : public bridge::BridgePort, public engine::sdl::Overlay {
public:
    // Seconds of game time before the interstitial's close button shows.
    static constexpr double kCloseDelay = 1.5;
    // The band the banner asks for below the game area, and the banner in it, in design
    // points (the game area's lower edge is y 0).
    static constexpr float kBandHeight = 60;
    static constexpr engine::Rect kBanner{220, -kBandHeight, 520, kBandHeight};
    // The close button stays at the game area's top right, where scripts tap it.
    static constexpr engine::Rect kCloseButton{876, 556, 64, 64};

    // What stands in for the ads: nothing, as when no ad is there to show, or placeholders
    // that show where the phone's ads would be.
    enum class Ads { NoneToShow, Placeholders };

    // `ads`: see Ads. `picturesDir`: where savePhoto copies to ("" refuses to save). `notify` shows
    // the player a short message; it may be empty. `capture`: the file the game captures its photo
    // into, which a savePhoto naming no file means (the game sends it without parameters).
    explicit JavaPartStandIn(Ads ads, std::string picturesDir = "",
                             std::function<void(const std::string&)> notify = {},
                             std::string capture = "");

    void deliver(const std::string& json) override;

    void update(double seconds) override;
    void draw(engine::sdl::Painter& painter) override;
    bool press(engine::Vec2 point) override;
    float bandBelow() const override { return banner_ ? kBandHeight : 0; }

    bool placeholders() const { return ads_ == Ads::Placeholders; }
    // While held, the banner's band and strip are drawn without their lines of text: the
    // player holds them until its first frame is shown, which so needs no font.
    void holdText(bool held) { textHeld_ = held; }

    bool bannerShown() const { return banner_; }
    bool interstitialPrepared() const { return prepared_; }
    bool interstitialShown() const { return interstitial_; }
    bool closeButtonShown() const { return interstitial_ && shownFor_ >= kCloseDelay; }
    // Where the last photo went ("" before any).
    const std::string& lastPhoto() const { return lastPhoto_; }
    // Told each saved photo's file (a web page offers it as a download).
    std::function<void(const std::string& file)> photoSaved;
    // Told each message it sends the game, before it goes (the player's --record).
    std::function<void(const std::string& json)> sending;

private:
    void closeInterstitial();
    void savePhoto(const std::string& source);
    void tell(const std::string& message);

    Ads ads_;
    std::string picturesDir_;
    std::function<void(const std::string&)> notify_;
    std::string capture_;
    bool textHeld_ = false;
    bool banner_ = false;
    bool prepared_ = false;
    bool interstitial_ = false;
    double shownFor_ = 0;
    std::string lastPhoto_;
};

// The user's pictures folder: $XDG_PICTURES_DIR, else ~/Pictures ("" without a home).
std::string userPicturesDir();

} // namespace desktop
