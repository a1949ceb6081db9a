// SPDX-License-Identifier: MIT
#include "rooms/DecorationGrid.h"

#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"

#include <algorithm>

using namespace engine;

namespace {
// Numbered scene nodes count from 1 and the vectors from 0: numbered("rect", 1) is "rect1", kept
// in zones_[0].
std::string numbered(const std::string& prefix, int n) {
    return prefix + std::to_string(n);
}

// A node counts as shown only while every parent is: a hidden grid's arrows must not take the
// touches meant for what lies below them.
bool shown(const Node* n) {
    for (; n; n = n->parent())
        if (!n->isVisible())
            return false;
    return true;
}
} // namespace

// category counts from 0 and n from 1. With the prefix "level1/item_", category 1 and n 4 give
// "level1/item_1/small/4.png" for the grid and "level1/item_1/4.png" for the placed picture.
std::string DecorationGrid::picture(int category, bool small, int n) const {
    return rules_.folderPrefix + std::to_string(category) + (small ? "/small/" : "/") +
           std::to_string(n) + ".png";
}

void DecorationGrid::bindNodes() {
    RoomLayer& r = room();
    selected_ = r.require(id(), "selecItem");
    if (selected_)
        selected_->setVisible(false);
    // True means still to be decorated; touchMoved clears an entry at the category's first
    // placement.
    toPlace_.assign(static_cast<std::size_t>(rules_.categories), true);
    for (int i = 1; i <= rules_.categories; ++i) {
        buttons_.push_back(r.require(id(), numbered("buttonGrid/btn", i)));
        Node* pointer = r.require(id(), numbered("handArrow", i));
        pointers_.push_back(pointer);
        // The pointer's position is remembered at binding, because placePicture is later given
        // this point for the category.
        pointerHomes_.push_back(pointer ? pointer->position() : Vec2{});
        if (pointer)
            pointer->setVisible(false);
        zones_.push_back(r.require(id(), numbered("rect", i)));
        // targets needs at least one entry per category, since it is indexed without a size check.
        // Null nodes are pushed as well, so that one index means the same category in all these
        // vectors.
        targets_.push_back(r.require(id(), rules_.targets[static_cast<std::size_t>(i - 1)]));
    }
    grid_ = r.require(id(), "grid");
    if (grid_)
        grid_->setVisible(false);
    up_ = r.require(id(), "grid/up");
    down_ = r.require(id(), "grid/down");
    for (const Beats& b : rules_.onPlaced)
        r.check(id(), b);

    // The small pictures are created once and then only shown or hidden; 4 categories of 2 pages
    // with 3 places make 24 sprites.
    pictures_.assign(static_cast<std::size_t>(rules_.categories), {});
    for (int c = 0; c < rules_.categories; ++c) {
        auto& category = pictures_[static_cast<std::size_t>(c)];
        category.assign(static_cast<std::size_t>(rules_.pages),
                        std::vector<Sprite*>(static_cast<std::size_t>(rules_.perPage), nullptr));
        for (int p = 0; p < rules_.pages; ++p)
            for (int s = 0; s < rules_.perPage; ++s) {
                // Numbering runs on across the pages: page 1, place 2 of 3 per page gives 1 * 3 +
                // 2 + 1 = 6. The tag keeps it from 0, and touchBegan adds the 1 back.
                const int n = p * rules_.perPage + s + 1;
                Sprite* sprite = Sprite::create(picture(c, true, n));
                sprite->setPosition(rules_.places[static_cast<std::size_t>(s)]);
                sprite->setTag(n - 1);
                sprite->setVisible(false);
                if (grid_)
                    grid_->addChild(sprite, 3);
                category[static_cast<std::size_t>(p)][static_cast<std::size_t>(s)] = sprite;
            }
    }
}

void DecorationGrid::hideAllPictures() {
    for (auto& category : pictures_)
        for (auto& page : category)
            for (Sprite* s : page)
                s->setVisible(false);
}

// Everything is hidden first because the category or the page may have changed since the last
// call. The grid node itself is left as it is; touchBegan shows it when a category button is hit.
void DecorationGrid::gridFun() {
    hideAllPictures();
    for (Sprite* s :
         pictures_[static_cast<std::size_t>(category_)][static_cast<std::size_t>(page_)])
        s->setVisible(true);
}

void DecorationGrid::gridFunOut() {
    hideAllPictures();
    if (grid_)
        grid_->setVisible(false);
}

// Category buttons are tested first and work with the grid closed; the arrows and pictures count
// only while they are visible.
RoomTask::Touch DecorationGrid::touchBegan(Vec2 world) {
    RoomLayer& r = room();
    for (int i = 0; i < rules_.categories; ++i) {
        if (!RoomLayer::hits(buttons_[static_cast<std::size_t>(i)], world))
            continue;
        r.playEffect("sounds/selection.mp3", false);
        for (Node* pointer : pointers_)
            if (pointer)
                pointer->setVisible(false);
        // page_ is shared by the categories and not reset, so a category opens on the page that
        // was last turned to.
        category_ = i;
        if (grid_)
            grid_->setVisible(true);
        gridFun();
        return Touch::Decline;
    }
    if (!grid_)
        return Touch::Next;
    if (shown(up_) && RoomLayer::hits(up_, world)) {
        page_ = (page_ + 1) % rules_.pages;
        gridFun();
        return Touch::Decline;
    }
    if (shown(down_) && RoomLayer::hits(down_, world)) {
        // Zero is handled apart because -1 % pages is negative in C++ and would index outside the
        // pages.
        page_ = page_ == 0 ? rules_.pages - 1 : page_ - 1;
        gridFun();
        return Touch::Decline;
    }
    if (!grid_->isVisible())
        return Touch::Next;
    for (auto& page : pictures_[static_cast<std::size_t>(category_)])
        for (Sprite* s : page) {
            // Pictures of different pages lie on the same places, so the visibility test is what
            // picks the one on the current page.
            if (!s->isVisible() || !RoomLayer::hits(s, world))
                continue;
            const int n = s->tag() + 1;
            selectedFlag_ = true;
            if (auto* sel = dynamic_cast<Sprite*>(selected_)) {
                sel->setTexture(picture(category_, true, n));
                sel->setPosition(RoomLayer::inParentOf(sel, world));
                sel->setVisible(true);
            }
            // The picked category is kept apart from category_, which follows the buttons;
            // touchMoved takes the zone, the target and the onPlaced beats from this one.
            selectedIndex_ = n - 1;
            selectedCategory_ = category_;
            if (Node* pointer = pointers_[static_cast<std::size_t>(category_)])
                pointer->setVisible(true);
            // The picture now lies under the finger: it is held at once.
            r.playEffect("sounds/selection.mp3", false);
            held_ = true;
            r.randomDressUpVoice();
            gridFunOut();
            return Touch::Next;
        }
    return Touch::Next;
}

void DecorationGrid::touchMoved(Vec2 world) {
    if (!selectedFlag_ || !held_)
        return;
    const auto c = static_cast<std::size_t>(selectedCategory_);
    Node* zone = zones_[c];
    if (!selected_ || !zone)
        return;
    RoomLayer& r = room();
    selected_->setPosition(RoomLayer::inParentOf(selected_, world));
    r.touchTrail()->stopSystem();
    // The first overlap of the two boxes places the picture, without waiting for the finger to
    // lift.
    if (!selected_->worldBoundingBox().intersectsRect(zone->worldBoundingBox()))
        return;
    toPlace_[c] = false;
    // With four categories this holds from the fourth different one on; decorating one of them
    // again changes no entry, but asks for the done button again.
    if (std::none_of(toPlace_.begin(), toPlace_.end(), [](bool b) { return b; }))
        if (LevelEnd* end = r.levelEnd())
            end->showDoneButton();
    // Cleared before the picture flies, so that further moves of the same finger return at the top
    // and touchEnded does not also send it to the release point.
    held_ = false;
    selectedFlag_ = false;
    if (pointers_[c])
        pointers_[c]->setVisible(false);
    const std::string chosen = picture(selectedCategory_, false, selectedIndex_ + 1);
    // onPlaced may be shorter than the number of categories; those past its end have no change of
    // their own.
    if (c < rules_.onPlaced.size())
        r.apply(rules_.onPlaced[c]);
    r.placePicture(selected_, pointerHomes_[c], targets_[c], chosen, rules_.parking);
}

// Does its work only for a picture let go outside its zone, since a placement has already cleared
// held_.
void DecorationGrid::touchEnded() {
    if (!held_)
        return;
    held_ = false;
    selectedFlag_ = false;
    for (Node* pointer : pointers_)
        if (pointer)
            pointer->setVisible(false);
    room().dropPicture(selected_, rules_.releasePoint);
}
