// SPDX-License-Identifier: MIT
#pragma once
// The sound manager every screen and popup is built on: background music with mute by volume,
// effects, and the on-screen sound button. Each screen has its own copy of the state; what
// screens share is the stored "soundState" and the audio engine.

#include "engine/Types.h"

#include <string>

namespace engine {
class Menu;
class MenuItemImage;
class Node;
class Settings;
} // namespace engine

class Music {
public:
    // Reads "soundState" and "effectState"; sets the music volume to 1 if sound is on, else 0.
    Music();

    // Only if sound is on: starts the file as looping background music. With sound off nothing
    // starts, and switching sound on later only raises the volume.
    void playbackGroundMusic(const std::string& file);
    void setbackGroundMusicVolume(float volume);
    // Effects play whatever the sound state.
    void playEffect(const std::string& file, bool loop);
    void stopAllEffect();

    // The sound button ("soundOn.png" or "soundOff.png") at `position`, in a menu added to
    // `layer` at z-order 1.
    void addSoundButton(engine::Vec2 position, engine::Node* layer);
    void addSoundButton(float x, float y, engine::Node* layer) { addSoundButton({x, y}, layer); }
    void menuSoundCallback(engine::MenuItemImage* sender);
    // Switches sound on or off, unless the scene-touch gate is closed.
    void toggleSound();
    void showSoundBtn();
    void hideSoundBtn();

    bool isSoundOn() const { return soundOn_; }
    engine::MenuItemImage* soundItem() const { return soundItem_; }

private:
    bool soundOn_ = false;
    bool effectsOn_ = false;                     // kept for parity with the store; nothing reads it
    engine::MenuItemImage* soundItem_ = nullptr; // owned by the scene graph
    engine::Menu* soundMenu_ = nullptr;          // owned by the scene graph
    engine::Settings* settings_ = nullptr;
};
