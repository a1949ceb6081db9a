// SPDX-License-Identifier: MIT
#pragma once
// The decoration grid: a category button opens "grid" on that category's pictures, "up" and
// "down" turn its pages (wrapping), and a picture taken from it follows the finger until it
// meets the category's drop zone; it then flies to the category's place and becomes that
// part of the room's picture. Once every category has been decorated the done button shows;
// a category can be decorated again, but only its first placement counts.

#include "rooms/Beats.h"
#include "rooms/RoomTask.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
}

class DecorationGrid final : public RoomTask {
public:
    struct Rules {
        int categories = 4, pages = 2, perPage = 3;
        std::vector<engine::Vec2> places{}; // inside "grid", one per place on a page
        std::string folderPrefix{};         // + category + "/": the category's pictures
        std::vector<std::string> targets{}; // the node each category decorates
        engine::Vec2 parking{};             // where "selecItem" waits after a placement
        engine::Vec2 releasePoint{};        // where a released "selecItem" flies
        std::vector<Beats> onPlaced{};      // per category: the room's own change at placement
    };

    explicit DecorationGrid(Rules rules) : RoomTask("decoration"), rules_(std::move(rules)) {}

    Touch touchBegan(engine::Vec2 world) override;
    void touchMoved(engine::Vec2 world) override;
    void touchEnded() override;

    // Shows the current category's pictures of the current page.
    void gridFun();
    // Hides every picture and the grid.
    void gridFunOut();
    // The grid and its pictures go with the level.
    void levelEnding() override { gridFunOut(); }

private:
    void bindNodes() override;
    void hideAllPictures();
    std::string picture(int category, bool small, int n) const;

    Rules rules_;
    engine::Node* grid_ = nullptr;
    engine::Node* up_ = nullptr;
    engine::Node* down_ = nullptr;
    engine::Node* selected_ = nullptr; // "selecItem"
    std::vector<engine::Node*> buttons_, pointers_, zones_, targets_;
    std::vector<engine::Vec2> pointerHomes_;
    std::vector<std::vector<std::vector<engine::Sprite*>>> pictures_; // [category][page][place]
    std::vector<bool> toPlace_;
    int category_ = 0, page_ = 0;
    int selectedIndex_ = 0, selectedCategory_ = 0;
    bool selectedFlag_ = false;
};
