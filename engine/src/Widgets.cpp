// SPDX-License-Identifier: MIT
#include "engine/Widgets.h"

#include "engine/Engine.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& pressedFile,
                                     std::function<void(MenuItemImage*)> callback) {
    MenuItemImage* item = createAutoreleased<MenuItemImage>();
    if (!item)
        return nullptr;
    item->setAnchorPoint({0.5f, 0.5f});
    item->callback_ = std::move(callback);
    item->normal_ = Sprite::create(normalFile);
    item->pressed_ = Sprite::create(pressedFile);
    // Both pictures are anchored at the item's own origin, so swapping them does not shift the
    // picture.
    for (Sprite* s : {item->normal_, item->pressed_}) {
        s->setAnchorPoint({0, 0});
        item->addChild(s);
    }
    item->pressed_->setVisible(false);
    // The normal picture alone sets the size, and with it the area itemAt tests; a larger pressed
    // picture does not widen it.
    item->setContentSize(item->normal_->contentSize());
    return item;
}

// Leaves selected_ and the visibility flags alone, so pictures can change in the middle of a
// press.
void MenuItemImage::setPictures(const std::string& normalFile, const std::string& pressedFile) {
    normal_->setTexture(normalFile);
    pressed_->setTexture(pressedFile);
    setContentSize(normal_->contentSize());
}

void MenuItemImage::setSelected(bool selected) {
    selected_ = selected;
    normal_->setVisible(!selected);
    pressed_->setVisible(selected);
}

void MenuItemImage::activate() {
    if (enabled_ && callback_) {
        // The callback may remove this item from its menu; the reference keeps it alive until the
        // call returns.
        RefPtr<MenuItemImage> self(this);
        // A copy is called, so the running function survives even if the callback replaces
        // callback_.
        auto callback = callback_;
        callback(this);
    }
}

// ---- Menu

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
    Menu* menu = createAutoreleased<Menu>();
    if (!menu)
        return nullptr;
    for (MenuItemImage* item : items)
        menu->addChild(item);
    auto* listener = TouchListener::create();
    listener->swallowTouches = true;
    listener->onTouchBegan = [menu](const Touch& touch) {
        if (!menu->enabled_ || !menu->isVisible())
            return false;
        // isVisible on the menu does not cover its ancestors here, so a hidden parent has to be
        // looked for separately.
        for (Node* n = menu->parent(); n; n = n->parent())
            if (!n->isVisible())
                return false;
        menu->selected_ = menu->itemAt(touch.location);
        if (!menu->selected_)
            return false;
        menu->selected_->setSelected(true);
        return true;
    };
    listener->onTouchMoved = [menu](const Touch& touch) {
        MenuItemImage* now = menu->itemAt(touch.location);
        // Sliding within one item changes nothing. Sliding off it clears the highlight, and
        // sliding onto another item selects that one, so a release activates the item last under
        // the finger, or none.
        if (now == menu->selected_)
            return;
        if (menu->selected_)
            menu->selected_->setSelected(false);
        menu->selected_ = now;
        if (now)
            now->setSelected(true);
    };
    listener->onTouchEnded = [menu](const Touch&) {
        // selected_ is cleared before the callback runs, so the menu keeps no pointer to an item
        // the callback may remove. The hold keeps the item alive across both calls.
        if (MenuItemImage* item = std::exchange(menu->selected_, nullptr)) {
            RefPtr<MenuItemImage> hold(item);
            item->setSelected(false);
            item->activate();
        }
    };
    // Ends the press as onTouchEnded does, but without activating the item.
    listener->onTouchCancelled = [menu](const Touch&) {
        if (MenuItemImage* item = std::exchange(menu->selected_, nullptr))
            item->setSelected(false);
    };
    Engine::current().events().addListenerWithSceneGraphPriority(listener, menu);
    return menu;
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    // Item bounding boxes are in the menu's coordinates, so the world point is converted once for
    // all of them.
    const Vec2 local = convertToNodeSpace(world);
    const auto& items = sortedChildren();
    // Walks the sorted children backwards, so where items overlap the later one wins. Children of
    // other types, hidden items and disabled items are passed over.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->boundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

// ---- ProgressBar

ProgressBar* ProgressBar::create(Sprite* sprite) {
    ProgressBar* bar = createAutoreleased<ProgressBar>();
    if (!bar)
        return nullptr;
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->sprite_ = sprite;
    // A bar without a sprite is allowed; its content size is then left as it was.
    if (sprite)
        bar->setContentSize(sprite->contentSize());
    return bar;
}

void ProgressBar::setPercentage(float percent) {
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

// For a 200 by 20 bar at 25 percent with change rate (1, 0), shareX is 1 - 1 * 0.75 = 0.25 and
// shareY is 1, so 50 by 20 shows. The midpoint divides the hidden 150: x is 0 for midpoint 0, 75
// for 0.5 and 150 for 1.
Rect ProgressBar::visibleRect() const {
    const Size size = contentSize();
    const float p = percentage_ / 100.0f;
    // Each axis shows a share: full where the rate is 0, the percentage where it is 1.
    const float shareX = 1 - changeRate_.x * (1 - p);
    const float shareY = 1 - changeRate_.y * (1 - p);
    const float w = size.width * shareX, h = size.height * shareY;
    const float x = (size.width - w) * midpoint_.x;
    const float y = (size.height - h) * midpoint_.y;
    return {x, y, w, h};
}

// ---- ParticleSystem

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleSystem* system = createWithConfig(Engine::current().content().particleConfig(file));
    if (system)
        system->file_ = file;
    return system;
}

ParticleSystem* ParticleSystem::createWithConfig(ParticleConfig config) {
    ParticleSystem* system = createAutoreleased<ParticleSystem>();
    if (!system)
        return nullptr;
    system->config_ = std::move(config);
    system->setAnchorPoint({0.5f, 0.5f});
    return system;
}

// Drops the particles in the air and restarts the duration clock. seed_ is not reset, so a second
// run continues the random sequence instead of repeating the first.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCarry_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    // Only emission ends; update goes on moving and ageing the particles already in the air.
    active_ = false;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Gives a value from 0 up to but not including 1, from the low 24 bits of the state. The seed must
// not be zero, since these shifts and xors turn zero into zero.
double ParticleSystem::random01() {
    // xorshift32: small, fast and the same on every machine.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return (seed_ & 0xFFFFFF) / double(0x1000000);
}

void ParticleSystem::update(float dt) {
    const double step = dt;
    for (Particle& p : particles_) {
        p.age += step;
        p.velocity = p.velocity + config_.gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    // Expired particles go before the free room is counted, so their places can be filled in the
    // same frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!active_)
        return;
    elapsed_ += step;
    // A negative duration never runs out. The frame that reaches the duration emits nothing.
    if (config_.duration >= 0 && elapsed_ >= config_.duration) {
        active_ = false;
        return;
    }
    // Fractions carry over between frames: at 50 per second and a step of 1/30, the first frame
    // has 1.67 due and emits 1, the next has 2.33 and emits 2.
    emitCarry_ += config_.emissionRate * step;
    // Only what fits is emitted; the rest of what is due this frame is dropped, so no rate
    // can make a frame loop longer than the free capacity.
    const auto capacity = static_cast<std::size_t>(std::max(0, config_.maxParticles));
    // The inner min keeps the unsigned subtraction from wrapping if there are more particles than
    // the capacity.
    const std::size_t room = capacity - std::min(capacity, particles_.size());
    std::size_t count = 0;
    if (emitCarry_ >= 1) {
        const double due = std::floor(emitCarry_);
        // Compared as doubles first, because converting a value too large for size_t would be
        // undefined.
        count = due < static_cast<double>(room) ? static_cast<std::size_t>(due) : room;
        // Takes off all that was due, not just what was emitted, so a full system builds up no
        // backlog. An infinite carry becomes NaN here, which the negated test below catches.
        emitCarry_ -= due;
    }
    if (!(emitCarry_ >= 0 && emitCarry_ < 1))
        emitCarry_ = 0; // a negative or endless rate emits nothing more
    for (; count > 0; --count) {
        auto spread = [this](double base, double var) {
            // Spreads evenly around the base: 90 with a variation of 10 gives 80 up to just under
            // 100.
            return base + var * (random01() * 2 - 1);
        };
        const double angle = spread(config_.angle, config_.angleVar) * std::numbers::pi / 180;
        const double speed = spread(config_.speed, config_.speedVar);
        Particle p;
        // Braces evaluate left to right, so x draws its random number before y and a given seed
        // repeats exactly.
        p.position = {static_cast<float>(spread(0, config_.positionVar.x)),
                      static_cast<float>(spread(0, config_.positionVar.y))};
        p.velocity = {static_cast<float>(std::cos(angle) * speed),
                      static_cast<float>(std::sin(angle) * speed)};
        // A variation larger than the base could give a negative life; the floor keeps it
        // positive.
        p.life = std::max(0.01, spread(config_.life, config_.lifeVar));
        particles_.push_back(p);
    }
}

// ---- WebView

WebView* WebView::create() {
    WebView* view = createAutoreleased<WebView>();
    if (view)
        view->setAnchorPoint({0.5f, 0.5f});
    return view;
}

// Only records the address. The touch handler reads url_ when touched, so a later call changes
// what the next touch opens.
void WebView::loadURL(const std::string& url) {
    url_ = url;
    trace("webview", {{"url", url}});
}

void WebView::onEnter() {
    Node::onEnter();
    // Added on every entry: leaving the running tree drops a node's listeners.
    auto* listener = TouchListener::create();
    listener->swallowTouches = true;
    listener->onTouchBegan = [this](const Touch& touch) {
        if (!shownAt(touch.location))
            return false;
        engine().openURL(url_);
        return true;
    };
    engine().events().addListenerWithSceneGraphPriority(listener, this);
}

bool WebView::shownAt(Vec2 world) const {
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible())
            return false;
    return worldBoundingBox().containsPoint(world);
}

} // namespace engine
