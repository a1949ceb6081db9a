// SPDX-License-Identifier: MIT
#pragma once
// Scenes, layers, the fade transition and the small physics world the screens set up.

#include "engine/Node.h"

#include <memory>
#include <string>

namespace engine {

class Director;

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

// A body attached to a node. Only static edge boxes exist: the game frames its screens with
// one and puts nothing inside, so there is nothing to simulate.
class PhysicsBody : public Ref {
public:
    static PhysicsBody* createEdgeBox(Size size, PhysicsMaterial material = {},
                                      float borderWidth = 1);
    Size size() const { return size_; }
    PhysicsMaterial material() const { return material_; }
    float borderWidth() const { return border_; }
    bool isDynamic() const { return false; }

    // Use create(); public only for the factories.
    PhysicsBody() = default;

private:
    Size size_;
    PhysicsMaterial material_;
    float border_ = 1;
};

class PhysicsContact {
public:
    PhysicsBody* bodyA = nullptr;
    PhysicsBody* bodyB = nullptr;
};

class PhysicsWorld {
public:
    // Bodies on nodes of this world's scene, in the order they were attached.
    const std::vector<RefPtr<PhysicsBody>>& bodies() const { return bodies_; }

private:
    friend class Node;
    std::vector<RefPtr<PhysicsBody>> bodies_;
};

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    bool init() override;
    const char* kind() const override { return "scene"; }
    // The world of a scene made with physics, else nullptr.
    PhysicsWorld* physicsWorld() const { return world_.get(); }
    // The class name of the scene's first layer, as the runner's log shows it.
    std::string layerClassName() const;
    // The director that runs this scene (set when it starts running), else nullptr.
    Director* director() const { return director_; }

    // Use create(); public only for the factories.
    Scene() = default;

protected:
    ~Scene() override;

private:
    friend class Director;
    friend class TransitionFade; // hands its director to the incoming scene
    std::unique_ptr<PhysicsWorld> world_;
    Director* director_ = nullptr;
};

// A full-screen node; screens and popups derive from it.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* kind() const override { return "layer"; }

    // Use create(); public only for the factories.
    Layer() = default;
};

// Replaces the outgoing scene by the incoming one: the outgoing fades to a colour during the
// first half, the incoming fades in from it during the second.
class TransitionFade final : public Scene {
public:
    static TransitionFade* create(double duration, Scene* incoming, Color3B color = {0, 0, 0});
    const char* kind() const override { return "transition"; }
    Scene* incoming() const { return in_.get(); }
    Scene* outgoing() const { return out_.get(); }
    Color3B color() const { return color_; }
    double duration() const { return duration_; }
    // 0 at the start, 1 at the end.
    double progress() const;

    void onEnter() override;
    void onExit() override;

private:
    friend class Director;
    TransitionFade() = default;
    void finish();

    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    Color3B color_;
    double duration_ = 0;
    double startTime_ = 0;
    bool finished_ = false;
};

// Class name of an object's dynamic type without namespaces, e.g. "MainMenu".
std::string className(const Ref& object);

} // namespace engine
