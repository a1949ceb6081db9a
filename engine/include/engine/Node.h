// SPDX-License-Identifier: MIT
#pragma once
// The scene graph's node: a named, transformable, reference-counted tree element that can run
// actions and carry event listeners.

#include "engine/Ref.h"
#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Action;
class Engine;
class PhysicsBody;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    // Second phase of construction; subclasses call their base's init first.
    virtual bool init();

    // What kind of node this is, for dumps: "node", "sprite", "layer", ...
    virtual const char* kind() const { return "node"; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- Geometry. Rotation is in degrees, clockwise.
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 anchor);
    Size contentSize() const { return size_; }
    virtual void setContentSize(Size size);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float rotation() const { return rotation_; }
    void setRotation(float degrees);

    // --- Appearance.
    std::uint8_t opacity() const { return opacity_; }
    void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    Color3B color() const { return color_; }
    void setColor(Color3B color) { color_ = color; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // --- Draw order: siblings by local z-order (ties: order of adding), then the whole scene
    // by global z-order (stable), see docs/engine.md.
    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z);

    // --- The tree. A parent holds a reference to each child.
    void addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, std::string name);
    void addChild(Node* child, int localZ, int tag);
    void removeFromParent();
    void removeChild(Node* child);
    void removeAllChildren();
    Node* parent() const { return parent_; }
    const std::vector<RefPtr<Node>>& children() const { return children_; }
    // The direct child of that name; reports missing content when there is none.
    Node* getChildByName(std::string_view name) const;
    Node* getChildByTag(int tag) const;
    // The first node of that name in a depth-first search below this node (not reported).
    Node* findDescendant(std::string_view name) const;
    // Children sorted by local z-order, then order of adding.
    const std::vector<Node*>& sortedChildren() const {
        if (sortedDirty_)
            sortChildren();
        return sorted_;
    }

    // --- Life cycle. A node is running between onEnter and onExit, i.e. while it is in the
    // tree of the running scene. Overrides must call the base version.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // Leaving the running tree stops the node's actions and removes its event listeners.
    virtual void onExit();

    // --- Actions. Actions run while the node is running; they start counting at the frame
    // after they were started.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    std::size_t numberOfRunningActions() const;

    // --- Per-frame update: `update(dt)` is called every frame while scheduled and running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- Transforms and spaces.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle through the node-to-parent transform, in the parent's space.
    Rect boundingBox() const;
    // The content rectangle in world space.
    Rect worldBoundingBox() const;

    // Layers and scenes place their lower-left corner at their position.
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorForPosition(bool ignore) {
        ignoreAnchor_ = ignore;
        transformDirty_ = true;
    }

    // The scene this node is in, if any.
    Scene* scene() const;
    // The engine of the director that runs this node's scene while the node runs; otherwise
    // (not running, or in a tree no director runs) the current engine.
    Engine& engine() const;

    PhysicsBody* physicsBody() const { return body_.get(); }
    void setPhysicsBody(PhysicsBody* body);

    // Use create(); public only for the factories.
    Node();

protected:
    ~Node() override;

private:
    friend class ActionManager;
    friend class EventDispatcher;

    void insertChild(Node* child, int localZ);
    void detachChild(std::size_t index);
    void markOrderDirty() const;
    void sortChildren() const;
    void registerBody();

    std::string name_;
    int tag_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    mutable bool transformDirty_ = true; // beside the geometry: setters touch one cache line
    int localZ_ = 0;
    float globalZ_ = 0;
    std::uint32_t arrival_ = 0; // order of adding among siblings, breaks z-order ties
    // nodeToParentTransform, worked out again only after the geometry changed.
    mutable AffineTransform transform_;

    Node* parent_ = nullptr; // not owned: the parent owns us
    std::vector<RefPtr<Node>> children_;
    mutable std::vector<Node*> sorted_;
    mutable bool sortedDirty_ = true;
    std::size_t drawRank_ = 0; // place in the drawing order, kept by the event dispatcher

    // Actions of this node; stopped ones are dropped after the manager's pass.
    std::vector<RefPtr<Action>> actions_;
    bool inActionList_ = false; // registered with the action manager
    bool updateScheduled_ = false;
    bool hasListeners_ = false;
    RefPtr<PhysicsBody> body_;
};

} // namespace engine
