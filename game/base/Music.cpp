// SPDX-License-Identifier: MIT
#include "base/Music.h"

#include "base/ScreenBase.h"
#include "base/SettingsKeys.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Widgets.h"

namespace {
// Keeps the mute state in three places that change together: the member soundOn_, the stored
// soundState and the music volume of the audio engine. The constructor reads the stored value and
// sets the volume from it, and toggleSound() updates all three and then the button's picture. The
// button exists only after addSoundButton(), so the methods that change it later test for null.
constexpr const char* kSoundOnPicture = "soundOn.png";
constexpr const char* kSoundOffPicture = "soundOff.png";
} // namespace

Music::Music() : settings_(&engine::settings()) {
    soundOn_ = keys::get(*settings_, keys::soundState);
    effectsOn_ = keys::get(*settings_, keys::effectState);
    setbackGroundMusicVolume(soundOn_ ? 1.0f : 0.0f);
}

void Music::playbackGroundMusic(const std::string& file) {
    if (soundOn_)
        engine::audio().playBackgroundMusic(file, true);
}

void Music::setbackGroundMusicVolume(float volume) {
    engine::audio().setBackgroundMusicVolume(volume);
}

void Music::playEffect(const std::string& file, bool loop) {
    engine::audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopAllEffect() {
    engine::audio().stopAllEffects();
}

void Music::addSoundButton(engine::Vec2 position, engine::Node* layer) {
    const char* picture = soundOn_ ? kSoundOnPicture : kSoundOffPicture;
    soundItem_ = engine::MenuItemImage::create(
        picture, picture, [this](engine::MenuItemImage* sender) { menuSoundCallback(sender); });
    soundItem_->setPosition(position);
    soundMenu_ = engine::Menu::create({soundItem_});
    // With the menu at 0, 0 the item's position counts directly in the layer's coordinates.
    soundMenu_->setPosition(0, 0);
    layer->addChild(soundMenu_, 1);
}

void Music::menuSoundCallback(engine::MenuItemImage* sender) {
    if (sender && sender == soundItem_)
        toggleSound();
}

void Music::toggleSound() {
    // While a screen holds the gate closed, as the splash does, a tap on the button changes
    // nothing.
    if (!Animations::isSceneTouchEnable())
        return;
    const char* picture;
    if (soundOn_) {
        keys::set(*settings_, keys::soundState, false);
        soundOn_ = false;
        // Muting leaves a started track running silently, so switching sound on again continues it
        // rather than starting it over.
        setbackGroundMusicVolume(0);
        picture = kSoundOffPicture;
    } else {
        keys::set(*settings_, keys::soundState, true);
        soundOn_ = true;
        setbackGroundMusicVolume(1);
        picture = kSoundOnPicture;
    }
    if (soundItem_)
        soundItem_->setPictures(picture, picture);
}

void Music::showSoundBtn() {
    if (!soundMenu_)
        return;
    soundMenu_->setVisible(true);
    soundMenu_->setEnabled(true);
}

void Music::hideSoundBtn() {
    if (!soundMenu_)
        return;
    soundMenu_->setVisible(false);
    soundMenu_->setEnabled(false);
}
