// SPDX-License-Identifier: MIT
#include "SdlFixture.h"

#include "TestEngine.h"
#include "engine/Director.h"

#include <SDL.h>
#include <cstdlib>

namespace desktop_tests {

// Builds a fresh temporary folder, SDL backend and engine for each test and registers the fixture
// as trace sink; TearDown undoes this. frames is the one place where time moves: it passes input
// to the director, runs its loop, keeps the picture and presents it, and advanceTo repeats it. The
// pixel readers look only at the pictures kept by the last frame. Mouse events enter through SDL's
// own queue, and traced text is gathered for tests to query.
void SdlFixture::SetUp() {
    // Never a real display or speaker, whatever the machine has.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Has to exist before the engine is made, because picturesDir() builds its path from it.
    temp_ = std::make_unique<testing_support::TempDir>("pt-desktop");
    std::string error;
    backend = engine::sdl::SdlBackend::create(windowOptions, error);
    // A failure here skips the test's body, but GoogleTest still calls TearDown, which copes with
    // an engine that was never made.
    ASSERT_TRUE(backend) << error;
    engine = std::make_unique<engine::Engine>(
        engine::EngineConfig{PT_CONTENT_DIR, picturesDir(), backend.get()});
    engine->director().setAnimationInterval(1.0 / 30);
    engine::setTraceSink(this);
}

engine::sdl::WindowOptions SdlFixture::quietWindow() {
    engine::sdl::WindowOptions options;
    options.mute = true;
    options.software = true;
    return options;
}

// The sink goes first, so the engine's destruction is not traced into this fixture. The engine
// holds a plain pointer to the backend and must go before it.
void SdlFixture::TearDown() {
    engine::setTraceSink(nullptr);
    engine.reset();
    backend.reset();
    temp_.reset();
}

void SdlFixture::useGameSearchPaths() {
    testing_support::addGameSearchPaths(engine->files());
}

void SdlFixture::frames(int count) {
    engine::Director& d = engine->director();
    for (int i = 0; i < count; ++i) {
        if (finishCapturesEachFrame)
            engine->finishCaptures();
        backend->dispatchInput(d);
        d.mainLoop();
        frame = backend->readFrame();
        // The window is read before present, since SDL treats the back buffer's contents as
        // invalid after presenting. If the read fails, window is emptied, so windowPixel reports a
        // failure instead of showing an older picture.
        if (keepWindow) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(backend->renderer(), &w, &h);
            window =
                engine::Image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
            if (SDL_RenderReadPixels(backend->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                     window->rgba.data(), w * 4) != 0)
                window.reset();
        }
        backend->present();
    }
}

// The time is a point on the director's clock, not a duration: to run two more seconds, pass
// totalTime() + 2. The 1e-9 stops a rounding shortfall in the summed time from costing an extra
// frame.
void SdlFixture::advanceTo(double seconds) {
    while (engine->director().totalTime() + 1e-9 < seconds)
        frames(1);
}

Pixel SdlFixture::pixel(float x, float y) const {
    // GoogleTest's ASSERT macros can't be used in a method that returns a value, so the failure is
    // recorded and black returned.
    if (!frame)
        ADD_FAILURE() << "no frame was drawn";
    if (!frame)
        return {};
    // Rows are stored from the top while y counts from the bottom. In a 960 x 640 frame, (10, 0)
    // is row 639 and byte (639 * 960 + 10) * 4 = 2453800. Coordinates are not scaled to the
    // frame's size.
    const int px = static_cast<int>(x), py = frame->height - 1 - static_cast<int>(y);
    if (px < 0 || py < 0 || px >= frame->width || py >= frame->height) {
        ADD_FAILURE() << "(" << x << ", " << y << ") is outside the frame";
        return {};
    }
    const std::size_t i = (static_cast<std::size_t>(py) * frame->width + px) * 4;
    return {frame->rgba[i], frame->rgba[i + 1], frame->rgba[i + 2]};
}

Pixel SdlFixture::windowPixel(int x, int y) const {
    if (!window || x < 0 || y < 0 || x >= window->width || y >= window->height) {
        ADD_FAILURE() << "no window pixel (" << x << ", " << y << ")";
        return {};
    }
    const std::size_t i = (static_cast<std::size_t>(y) * window->width + x) * 4;
    return {window->rgba[i], window->rgba[i + 1], window->rgba[i + 2]};
}

void SdlFixture::mouse(engine::TouchPhase phase, int x, int y) {
    SDL_Event e{};
    SDL_Window* shown = backend->sdlWindow();
    if (phase == engine::TouchPhase::Moved) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(shown);
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = phase == engine::TouchPhase::Began ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(shown);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = phase == engine::TouchPhase::Began ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    backend->pollEvents();
}

// Only fields holding text are kept, one entry for each, so an event with two text fields adds two
// entries and numbers are dropped.
void SdlFixture::record(std::string_view event, std::initializer_list<engine::TraceField> fields) {
    for (const auto& f : fields)
        if (const auto* text = std::get_if<std::string>(&f.value))
            events_.push_back({std::string(event), std::string(f.key), *text});
}

// Values come in the order recorded since SetUp, repeats included, so a test can count how often
// something happened.
std::vector<std::string> SdlFixture::traced(const std::string& event,
                                            const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.name == event && e.key == key)
            out.push_back(e.value);
    return out;
}

} // namespace desktop_tests
