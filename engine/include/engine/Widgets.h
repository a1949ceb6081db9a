// SPDX-License-Identifier: MIT
#pragma once
// The engine's ready-made nodes: menus with image items, the progress bar, particle systems
// and the web view.

#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <functional>
#include <string>

namespace engine {

// A button made of two pictures, normal and pressed. Its callback runs when a touch that began
// on it is released on it.
class MenuItemImage final : public Node {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& pressedFile,
                                 std::function<void(MenuItemImage*)> callback);
    const char* kind() const override { return "menu-item"; }

    // Replaces both pictures; a missing picture is reported and the old one stays.
    void setPictures(const std::string& normalFile, const std::string& pressedFile);
    Sprite* normalImage() const { return normal_; }
    Sprite* pressedImage() const { return pressed_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void activate();

    // Use create(); public only for the factories.
    MenuItemImage() = default;

private:
    Sprite* normal_ = nullptr; // owned as children
    Sprite* pressed_ = nullptr;
    std::function<void(MenuItemImage*)> callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Holds menu items and gives them touches through its own swallowing listener.
class Menu final : public Layer {
public:
    static Menu* create(std::initializer_list<MenuItemImage*> items);
    const char* kind() const override { return "menu"; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Use create(); public only for the factories.
    Menu() = default;

private:
    MenuItemImage* itemAt(Vec2 world) const;
    bool enabled_ = true;
    MenuItemImage* selected_ = nullptr;
};

// Shows part of a sprite according to a percentage.
class ProgressBar final : public Node {
public:
    enum class Type { Bar, Radial };
    static ProgressBar* create(Sprite* sprite);
    const char* kind() const override { return "progress"; }

    Sprite* sprite() const { return sprite_.get(); }
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    // For a bar: the point the bar grows from, in fractions of the size.
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 midpoint) { midpoint_ = midpoint; }
    // For a bar: how much each axis follows the percentage (1, 0) = horizontal only.
    Vec2 barChangeRate() const { return changeRate_; }
    void setBarChangeRate(Vec2 rate) { changeRate_ = rate; }
    float percentage() const { return percentage_; }
    // Clamped to 0..100.
    void setPercentage(float percent);
    // The visible part of the sprite, in the sprite's own space (for a bar).
    Rect visibleRect() const;

    // Use create(); public only for the factories.
    ProgressBar() = default;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    float percentage_ = 0;
};

// Emitter settings, read from a particle file (docs/content-format.md).
struct ParticleConfig {
    double duration = -1; // seconds of emission; -1 emits until stopped
    double emissionRate = 10;
    double life = 1, lifeVar = 0;
    double speed = 100, speedVar = 0;
    double angle = 90, angleVar = 360;
    Vec2 gravity;
    Vec2 positionVar;
    Color4B startColor{255, 255, 255, 255};
    Color4B endColor{255, 255, 255, 0};
    double startSize = 16, endSize = 4;
    int maxParticles = 100;
    std::string picture; // optional picture for each particle
};

class ParticleSystem final : public Node {
public:
    struct Particle {
        Vec2 position; // relative to the emitter
        Vec2 velocity;
        double age = 0, life = 1;
    };

    // A system configured from a particle file; a missing or bad file is reported and gives
    // a system with default settings.
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithConfig(ParticleConfig config);
    const char* kind() const override { return "particle"; }

    // Starts emitting from the beginning (also after `stopSystem`).
    void resetSystem();
    // Stops emitting; particles in the air live out their life.
    void stopSystem();
    // True while emitting.
    bool isActive() const { return active_; }
    const ParticleConfig& config() const { return config_; }
    const std::string& fileName() const { return file_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void onEnter() override;
    void update(float dt) override;

    // Use create(); public only for the factories.
    ParticleSystem() = default;

private:
    double random01();

    ParticleConfig config_;
    std::string file_;
    bool active_ = true;
    double elapsed_ = 0;
    double emitCarry_ = 0;
    std::uint32_t seed_ = 0x2545F491u; // fixed: particle runs are reproducible
    std::vector<Particle> particles_;
};

// Shows a web page. Backends without a browser show the address; headless records it.
// While it runs it has a swallowing touch listener: a press that begins on it (it and its
// parents visible) asks the engine to open its address, once, and keeps the touch from the
// listeners after it; a node above it that swallows the press first keeps it shut.
class WebView final : public Node {
public:
    static WebView* create();
    const char* kind() const override { return "webview"; }
    void loadURL(const std::string& url);
    const std::string& url() const { return url_; }
    void setScalesPageToFit(bool fit) { scalesToFit_ = fit; }
    bool scalesPageToFit() const { return scalesToFit_; }

    void onEnter() override;

    // Use create(); public only for the factories.
    WebView() = default;

private:
    // Whether a touch at `world` lands on it as drawn.
    bool shownAt(Vec2 world) const;

    std::string url_;
    bool scalesToFit_ = false;
};

} // namespace engine
