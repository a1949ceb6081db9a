// SPDX-License-Identifier: MIT
#include "engine/Sprite.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Trace.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {
// Turns picture files into shared textures and puts them on sprites. A sprite resolves its file
// name to a full path and asks the cache, which reads only the header, for the size; the pixels
// are decoded at the first call to pixels(). The cache owns its textures until
// removeAllTextures(), then just watches them, so one still in use is found again rather than
// loaded twice. A texture tells the observers of its end from its destructor.
std::vector<TextureObserver*>& textureObservers() {
    // Never destroyed: a picture may still be freed while the program exits.
    static auto* observers = new std::vector<TextureObserver*>;
    return *observers;
}
} // namespace

// Each side is capped by itself, so a picture that is too wide but not too tall is reduced in
// width alone. fileSize keeps the uncapped size, which pixels() later checks against the decoded
// image.
Texture::Texture(std::string fullPath, PictureSize headerSize)
    : path(std::move(fullPath)),
      fileSize(headerSize), pixelSize{std::min(headerSize.width, kMaxTexturePixels.width),
                                      std::min(headerSize.height, kMaxTexturePixels.height)} {}

Texture::~Texture() {
    // An observer must not add or remove observers from within textureFreed(): that would change
    // the vector while this loop walks it.
    for (TextureObserver* observer : textureObservers())
        observer->textureFreed(*this);
}

void addTextureObserver(TextureObserver* observer) {
    if (observer)
        textureObservers().push_back(observer);
}

void removeTextureObserver(TextureObserver* observer) {
    std::erase(textureObservers(), observer);
}

const Image* Texture::pixels() const {
    // The attempt is marked before it is made, so a failure is remembered too: later calls return
    // null without reading or logging again, until dropPixels().
    if (std::exchange(decoded_, true))
        return image_ ? &*image_ : nullptr;
    std::string error;
    image_ = decodePngFile(path, &error);
    // The file can change between the header being read and this decoding. pixelSize was worked
    // out from the old header, so an image of another size is refused.
    if (image_ && (image_->width != fileSize.width || image_->height != fileSize.height)) {
        error = path + ": now " + std::to_string(image_->width) + " x " +
                std::to_string(image_->height) + ", was " + std::to_string(fileSize.width) + " x " +
                std::to_string(fileSize.height) + " when loaded";
        image_.reset();
    }
    if (!image_)
        log("cannot use picture " + path + ": " + error);
    else if (pixelSize.width != fileSize.width || pixelSize.height != fileSize.height)
        image_ = reducedImage(*image_, pixelSize.width, pixelSize.height);
    return image_ ? &*image_ : nullptr;
}

void Texture::dropPixels() const {
    image_.reset();
    decoded_ = false;
}

std::shared_ptr<const Texture> TextureCache::load(const std::string& fullPath,
                                                  const std::string& contentName) {
    if (auto it = textures_.find(fullPath); it != textures_.end())
        return it->second;
    if (auto it = forgotten_.find(fullPath); it != forgotten_.end()) {
        auto shown = it->second.lock();
        // The weak entry goes either way: a living texture moves back to textures_, and a dead one
        // is loaded anew below.
        forgotten_.erase(it);
        if (shown) {
            textures_.emplace(fullPath, shown);
            return shown;
        }
    }
    std::string error;
    const auto size = headers_.sizeOf(fullPath, &error);
    if (!size) {
        // The same error for the same path is reported once; a different error for that path is
        // reported again.
        if (!refused_[fullPath].insert(error).second)
            return nullptr;
        if (contentName.empty()) {
            log("cannot use picture " + fullPath + ": " + error);
        } else {
            // The content problem names the file itself.
            if (error.rfind(fullPath + ": ", 0) == 0)
                error.erase(0, fullPath.size() + 2);
            reportContentProblem(contentName, "picture header",
                                 error + " (expected a PNG picture of at most " +
                                     std::to_string(kMaxPictureSide) + " x " +
                                     std::to_string(kMaxPictureSide) + " points)");
        }
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(fullPath, *size);
    textures_.emplace(fullPath, texture);
    return texture;
}

void TextureCache::removeAllTextures() {
    // Clearing dead entries first keeps the map from growing with every picture ever loaded.
    std::erase_if(forgotten_, [](const auto& entry) { return entry.second.expired(); });
    for (auto& [path, texture] : textures_)
        forgotten_[path] = texture;
    textures_.clear();
}

void TextureCache::forget(const std::string& fullPath) {
    textures_.erase(fullPath);
    forgotten_.erase(fullPath);
    // Without this, a file that fails again with the same error would fail silently.
    refused_.erase(fullPath);
    headers_.forget(fullPath);
}

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = create();
    if (sprite)
        sprite->initWithFile(file);
    return sprite;
}

bool Sprite::init() {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    return setTexture(file);
}

bool Sprite::setTexture(const std::string& file) {
    Engine& engine = Engine::current();
    const std::string path = engine.files().fullPathFor(file);
    if (path.empty()) {
        // A file refused where it was looked up has been reported as such.
        if (!engine.files().refused(file))
            reportMissing("picture", file);
        return false;
    }
    // A picture that is there but refused is a content problem, reported by the cache.
    auto texture = engine.textures().load(path, file);
    if (!texture)
        return false;
    // Reached only after a successful load, so a failed change leaves the old picture, file name
    // and size in place.
    texture_ = std::move(texture);
    file_ = file;
    setContentSize(texture_->size());
    return true;
}

} // namespace engine
