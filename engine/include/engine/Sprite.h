// SPDX-License-Identifier: MIT
#pragma once
// Pictures on screen: textures, sprites, the texture cache.

#include "engine/Image.h"
#include "engine/Node.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace engine {

// The most pixels a picture is drawn from: twice the design space each way, as much as a window
// of up to 1920 x 1280 pixels can show of a picture covering the screen. A larger picture keeps
// its size in points and is reduced once, when decoded, to this on the sides that pass it.
inline constexpr PictureSize kMaxTexturePixels{1920, 1280};

// A picture and where it came from. Loading reads only the file's header, for the size; the
// pixels are decoded when a backend first asks for them, so a backend that draws nothing
// never decodes. Backends keep their own GPU copies keyed by it and free them when it is freed
// (TextureObserver).
class Texture {
public:
    Texture(std::string fullPath, PictureSize headerSize);
    ~Texture();

    const std::string path;      // full path
    const PictureSize fileSize;  // the file's pixels, one a point: the picture's size in points
    const PictureSize pixelSize; // the pixels drawn from: the file's, at most kMaxTexturePixels
    Size size() const {
        return {static_cast<float>(fileSize.width), static_cast<float>(fileSize.height)};
    }
    // The RGBA pixels, pixelSize large, decoded on the first call (on the main thread, like
    // drawing) and kept; nullptr, with one log line, when the file no longer decodes to the
    // size it was loaded with.
    const Image* pixels() const;
    // Frees the decoded pixels, for a backend that has made its own copy of them; pixels()
    // decodes them again if asked.
    void dropPixels() const;

private:
    mutable std::optional<Image> image_;
    mutable bool decoded_ = false;
};

// Told, on the main thread, when a picture is freed, so that a backend frees its own copy of
// it then rather than when the address is used again.
class TextureObserver {
public:
    virtual ~TextureObserver() = default;
    virtual void textureFreed(const Texture& texture) = 0;
};
// Observers are not owned; one must be removed before it is destroyed.
void addTextureObserver(TextureObserver* observer);
void removeTextureObserver(TextureObserver* observer);

// Pictures by full path, so that screens sharing pictures decode them once.
class TextureCache {
public:
    // The picture at a full path, its header read on first use; nullptr when the file cannot be
    // read or is not a picture we accept. That is logged once for each path and reason, however
    // often the picture is asked for; with `contentName`, the name the content asked for it by,
    // it is reported as a content problem of that file instead of a plain log line.
    std::shared_ptr<const Texture> load(const std::string& fullPath,
                                        const std::string& contentName = {});
    // Forgets every picture; sprites keep the ones they show. What was refused stays reported,
    // and the headers read stay known: a picture loaded again is not read again. A picture
    // forgotten while a sprite still shows it (the screen being left, as the next one is built)
    // is the same picture when loaded again, so its decoded copy in the backend is kept rather
    // than made again; one no sprite shows is freed now.
    void removeAllTextures();
    // Forgets one picture, so that a file replaced on disk is read (and reported) again.
    void forget(const std::string& fullPath);
    std::size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<const Texture>> textures_;
    PngSizeCache headers_;
    std::unordered_map<std::string, std::weak_ptr<const Texture>> forgotten_;
    std::unordered_map<std::string, std::set<std::string>> refused_; // reasons by full path
};

class Sprite : public Node {
public:
    // A sprite showing the picture `file` (a name resolved through the search paths, or a
    // full path). A missing picture is reported and gives an empty sprite.
    static Sprite* create(const std::string& file);
    static Sprite* create();
    bool init() override;
    bool initWithFile(const std::string& file);
    const char* kind() const override { return "sprite"; }

    // Shows another picture; a missing or unreadable one is reported and the old one stays.
    // Returns whether the picture changed.
    bool setTexture(const std::string& file);
    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    // The name the picture was set with ("" when none).
    const std::string& fileName() const { return file_; }

    // Use create(); public only for the factories.
    Sprite() = default;

protected:
private:
    std::shared_ptr<const Texture> texture_;
    std::string file_;
};

} // namespace engine
