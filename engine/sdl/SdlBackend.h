// SPDX-License-Identifier: MIT
#pragma once
// The SDL2 backend: draws the shown scene with SDL_Renderer, plays sound with SDL2_mixer, and
// turns the window's events into queued touches and keys for the director. It stays thin: no
// game rules here, only translation. What a host adds to the window (notices, its own keys,
// where addresses go) comes as overlays and the address handler.

#include "KeyPointer.h"
#include "Overlay.h"
#include "engine/Backend.h"
#include "engine/Events.h"
#include "engine/Sprite.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct _SDL_GameController;
struct _Mix_Music;
struct Mix_Chunk;
struct _TTF_Font;

namespace engine {
class Node;
class ParticleSystem;
class ProgressBar;
class Scene;
class WebView;
} // namespace engine

namespace engine::sdl {

struct Mixer;
struct Ttf;

struct WindowOptions {
    std::string title = "Plumtwiggle";
    int width = 960, height = 640; // window size in pixels
    bool fullscreen = false;
    bool mute = false;       // no audio device is opened
    bool software = false;   // the software renderer even where there is hardware
    std::string fontFile;    // for the web view's address and overlays' text; "" draws none
    bool stickyDrag = false; // a click picks up, the pointer carries it, the next click drops
    bool keepShape = false;  // the game area keeps its aspect in any window (fitGameArea)
    bool echoLog = true;     // log lines also go to standard error (always to the trace)
};

// A rectangle of the renderer's output in pixels, origin top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// Where the game area lies in an output of `outW` x `outH` pixels. Without a band the design
// area is stretched over the whole output (exact fit). With a band of `band` design points
// below it, the game area keeps its aspect and the two are centred together, so the band
// never takes any of the game's room. `keepShape` (a web page, whose window is any shape) keeps
// the aspect without a band too, the rest of the output dark.
PixelRect fitGameArea(int outW, int outH, float designW, float designH, float band,
                      bool keepShape = false);

// How the scene reaches a game area whose size is not the design area's.
enum class SceneDrawing {
    Direct,      // every picture scaled on its own into the window
    WhenScaled,  // drawn 1:1 into a texture of the design size, then scaled once (filtered)
    AlwaysTarget // through that texture even at the design size (to compare the two)
};

// The one colour of a picture all of whose pixels are the same (straight alpha); nothing for
// a picture with two colours or none.
std::optional<Color4B> solidColour(const Image& image);

class SdlBackend final : public Backend,
                         private AudioOutput,
                         private Painter,
                         private TextureObserver {
public:
    // Opens the window and the renderer; the audio device (unless muted) and the font follow
    // with the first sound and the first text. Nothing, with `error` set, when there is no
    // display; no audio device or no font only logs a line, once.
    static std::unique_ptr<SdlBackend> create(const WindowOptions& options, std::string& error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // --- Backend
    void drawFrame(Director& director) override;
    std::optional<Image> readFrame() override;
    AudioOutput& audio() override { return *this; }
    void openUrl(const std::string& url) override;
    void log(std::string_view line) override;

    // Shows the frame drawFrame made (kept apart so captures read it before it is shown).
    void present() override;

    // Reads the window's events into the input queue; closing the window sets closed().
    void pollEvents() override;
    // Hands this frame's share of the queued input to the director. A press and a release
    // queued in the same frame go out in two frames, so a quick tap is never lost.
    void dispatchInput(Director& director) override;
    bool closed() const override { return closed_; }
    bool hasPendingInput() const { return !queue_.empty(); }

    // The game area in the renderer's output, as the last frame or size event laid it out.
    PixelRect gameArea() const { return game_; }

    // Drawn above the game in the order added; not owned.
    void addOverlay(Overlay* overlay);
    void removeOverlay(Overlay* overlay);
    // Where the addresses the game opens go (the host's: the desktop player judges them and
    // hands them to the system); none: they are refused with a log line.
    using UrlHandler = std::function<void(const std::string& url)>;
    void setUrlHandler(UrlHandler handler) { urlHandler_ = std::move(handler); }
    void toggleFullscreen();
    // The design area's size in points.
    Size designSize() const { return {designW_, designH_}; }
    // Whether sound plays: the device opens with the first sound, unless muted.
    bool audioOpen() const { return audio_ == AudioState::Open; }

    // Input as the window would queue it, at a design point (tests and scripts).
    void queueTouch(TouchPhase phase, Vec2 designPoint);
    void queueKey(KeyCode key);

    // The pointer the arrow keys and a game controller move; its finger is Space, Enter or the
    // controller's A button.
    const KeyPointer& keyPointer() const { return pointer_; }
    // How many game controllers are open now.
    std::size_t controllersOpen() const { return controllers_.size(); }

    // What dispatchInput hands the director, as it goes: a touch (in design points, as the
    // director gets it) or a key. Told before the director acts on it.
    struct HandedInput {
        enum Kind { Touch, Key } kind = Touch;
        TouchPhase phase = TouchPhase::Began;
        Vec2 point;
        KeyCode key = KeyCode::Back;
    };
    using InputWatcher = std::function<void(const HandedInput&)>;
    void setInputWatcher(InputWatcher watcher) { inputWatcher_ = std::move(watcher); }

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer's texture of a picture, made on first use in the renderer's own format and
    // freed when the picture is.
    SDL_Texture* textureFor(const std::shared_ptr<const Texture>& texture);
    // The full paths of the pictures the renderer holds a copy of, sorted.
    std::vector<std::string> heldPictures() const;
    // How many rendered lines of text are kept (those drawn in the last frame).
    std::size_t heldTexts() const { return texts_.size(); }
    // How many pictures were converted on upload (0 when they were already in its format).
    int convertedUploads() const { return converted_; }
    std::uint32_t textureFormat() const { return format_; }
    // On the software renderer a picture of one colour drawn plainly (neither turned nor
    // mirrored, at least a pixel each way) is filled rather than copied: the same pixels
    // without stretching it through a surface the size of the copy. Off draws every picture
    // as a copy (to compare the two).
    void setSolidFills(bool on) { solidFills_ = on; }
    // How many copies were drawn as fills so far.
    int solidFillsDrawn() const { return solidFillsDrawn_; }

    // The software renderer draws a scaled game area through a texture of the design size:
    // one filtered scale costs less there than every picture's own (bench/README.md). Other
    // renderers scale each picture.
    void setSceneDrawing(SceneDrawing how) { sceneDrawing_ = how; }
    SceneDrawing sceneDrawing() const { return sceneDrawing_; }
    // Whether the last frame's scene went through that texture.
    bool drewThroughTarget() const { return drewThroughTarget_; }

    // Draws one node's own picture (sprite, bar, particles, web view); nothing for others.
    void drawNode(Node* node);
    // Draws a scene's tree in drawing order.
    void drawScene(Scene* scene);

private:
    SdlBackend() = default;
    // A picture's copy in the renderer.
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        bool opaque = false;          // no pixel's alpha is below 255
        bool blending = true;         // the texture's blend mode now
        std::optional<Color4B> solid; // the picture's one colour, when it has only one
        // Below 1 for a picture reduced to fewer pixels than it has points.
        float pixelsPerPointX = 1, pixelsPerPointY = 1;
    };
    // A line of text rendered once and kept while it is drawn every frame.
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0; // of the rendered line, in pixels
        bool drawn = false;        // since the last frame began
    };
    struct Queued {
        enum Kind { Touch, Key } kind = Touch;
        TouchPhase phase = TouchPhase::Began;
        Vec2 point;
        KeyCode key = KeyCode::Back;
        // The mouse's under the sticky drag: a click, whose phase is known only as it goes to
        // the game (a press, or the drop of what the last one carries), or a move.
        enum Source { Plain, StickyClick, StickyMove } source = Plain;
    };

    // The keys' and the controller's pointer: drawn above every overlay, taking no presses.
    class PointerLayer final : public Overlay {
    public:
        explicit PointerLayer(SdlBackend& backend) : backend_(backend) {}
        void update(double) override {}
        void draw(Painter&) override;
        bool press(Vec2) override { return false; }

    private:
        SdlBackend& backend_;
    };
    // A direction key, a d-pad button or the finger's key or button, down or up; the first
    // use shows the pointer.
    enum class Push { Left, Right, Up, Down };
    void pushPointer(Push way, bool down);
    enum FingerSource : unsigned { SpaceKey = 1, EnterKey = 2, PadButton = 4 };
    void pointerFinger(FingerSource source, bool down);
    PointerPush pointerPush() const;
    void openController(int deviceIndex);
    void closeController(std::int32_t instance);
    void closeControllers();
    // Moves the pointer by a frame of what pushes it, and queues the touch's move it makes.
    void stepPointer(double seconds);

    // Lays the game area and the band out again from the renderer's output size.
    void updateFrameSize();
    Vec2 toScreen(Vec2 design) const;
    float scaleX() const { return static_cast<float>(area_.w) / designW_; }
    float scaleY() const { return static_cast<float>(area_.h) / designH_; }
    Vec2 windowToDesign(float x, float y) const;
    Uploaded* upload(const std::shared_ptr<const Texture>& texture);
    // Blends `picture` when asked to or when it has any translucent pixel.
    void setBlending(Uploaded& picture, bool blend);
    // `source` is the part of the picture drawn, in its points, `textureHeight` its height.
    void drawTextured(Uploaded* picture, const Rect& source, float textureHeight,
                      const AffineTransform& world, Color3B tint, std::uint8_t alpha);
    void drawSprite(Sprite* sprite, std::uint8_t alpha);
    void drawBar(ProgressBar* bar, std::uint8_t alpha);
    void drawParticles(ParticleSystem* system, std::uint8_t alpha);
    void drawWebView(WebView* view);
    void drawOverlays();
    // The running scene (or the fade's), clipped to the area drawn into.
    void drawRunning(Director& director);
    // The design-size texture the scene is drawn into this frame, made on first use; none
    // when the scene goes straight into the window.
    SDL_Texture* sceneTarget();
    void fillScreen(Color3B color, std::uint8_t alpha);
    // Frees the rendered lines of text the frame just drawn did not use.
    void dropUndrawnTexts();
    void textureFreed(const Texture& texture) override;

    // Painter, in design points.
    void fillRect(const Rect& rect, Color4B color) override;
    void frameRect(const Rect& rect, Color4B color, float width) override;
    void text(const std::string& line, Vec2 centre, float height, Color4B color) override;
    void textKeepingShape(const std::string& line, Vec2 centre, float height,
                          Color4B color) override;
    float textWidth(const std::string& line, float height) override;
    Vec2 pixelsPerPoint() const override { return {scaleX(), scaleY()}; }
    Rect window() const override;
    void drawText(const std::string& line, Vec2 centre, float height, Color4B color,
                  bool keepShape);

    // AudioOutput
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    void playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopAllEffects() override;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::uint32_t format_ = 0;
    int converted_ = 0;
    bool solidFills_ = false; // the software renderer's, unless turned off
    int solidFillsDrawn_ = 0;
    float outW_ = 960, outH_ = 640; // renderer output in pixels
    float designW_ = 960, designH_ = 640;
    PixelRect game_{0, 0, 960, 640}; // the game area in the output
    // Where design points are drawn now: the game area, or the scene texture while the scene
    // is drawn into it.
    PixelRect area_{0, 0, 960, 640};
    SceneDrawing sceneDrawing_ = SceneDrawing::Direct;
    SDL_Texture* target_ = nullptr;
    std::uint32_t targetFormat_ = 0;
    int targetW_ = 0, targetH_ = 0;
    bool targetRefused_ = false; // the renderer made none: the scene goes into the window
    bool drewThroughTarget_ = false;
    int windowW_ = 960, windowH_ = 640;
    std::unordered_map<const Texture*, Uploaded> textures_;
    // A particle file names its picture; the texture cache owns it while it is loaded.
    struct ParticlePicture {
        std::weak_ptr<const Texture> loaded;
        bool unusable = false; // not found or not a picture: the particles are squares
    };
    std::unordered_map<std::string, ParticlePicture> particlePictures_;
    // By colour (four bytes), font size and text.
    std::unordered_map<std::string, TextTexture> texts_;
    std::vector<Node*> order_; // reused between frames
    std::vector<Overlay*> overlays_;
    std::deque<Queued> queue_;
    bool mouseDown_ = false;
    KeyPointer pointer_;
    PointerLayer pointerLayer_{*this};
    bool pushed_[4] = {}; // by Push: a direction key or d-pad button is down
    float stickX_ = 0, stickY_ = 0;
    unsigned fingers_ = 0;     // FingerSource bits held down
    bool pointerDown_ = false; // the pointer's touch is down (without the sticky drag)
    std::vector<_SDL_GameController*> controllers_;
    InputWatcher inputWatcher_;
    bool stickyDrag_ = false;
    bool keepShape_ = false;
    std::optional<std::int64_t> finger_; // the SDL finger that is the touch, while it is down
    bool stickyCarrying_ = false;        // a sticky click's touch carries something, until the next
    // Whether the game's touch in progress carries something (not a tap).
    static bool touchCarries();
    bool echoLog_ = true;
    UrlHandler urlHandler_;
    // The press in progress is not the game's: an overlay took it, or it fell outside the
    // game area.
    bool pressOffGame_ = false;
    Overlay* pressOwner_ = nullptr; // the overlay that took the press in progress
    bool closed_ = false;
    bool fullscreen_ = false;
    int windowedW_ = 0, windowedH_ = 0; // the window's size before fullscreen
    double lastGameTime_ = -1;
    bool drawn_ = false;
    void (*finishGl_)() = nullptr; // glFinish, for a GL renderer nobody watches

    // The audio device and the font open on first use, so a start loads neither library.
    bool openAudio();
    bool openFont();
    // The font rendered at the first of a few sizes whose lines are at least `pixelHeight`
    // tall (the largest for taller ones), opened on first use; its size in `size`.
    _TTF_Font* fontFor(float pixelHeight, int& size);

    enum class AudioState { Unopened, Open, Silent };
    AudioState audio_ = AudioState::Unopened;
    const Mixer* mixer_ = nullptr;
    float musicVolume_ = 1;
    _Mix_Music* music_ = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;

    std::string fontFile_;
    bool fontTried_ = false;
    const Ttf* ttf_ = nullptr;
    _TTF_Font* font_ = nullptr;             // at kFontSize, opened first: whether there is any text
    std::map<int, _TTF_Font*> fontsBySize_; // the others, by point size
};

} // namespace engine::sdl
