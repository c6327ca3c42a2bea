// Wireframes of the colliders as plain line lists, so drawing them needs nothing of Bullet.
#include "engine/physics/bullet_world.hpp"

namespace quill::physics {

namespace {

// Captures Bullet's debug drawing as DebugLine entries instead of rendering it. record_debug_lines
// empties the list, installs a recorder that refers to it and lets debugDrawWorld call drawLine
// for each segment. The mode starts as wireframe because Bullet asks for it to decide what to
// draw.
class LineRecorder final : public btIDebugDraw {
public:
    explicit LineRecorder(std::vector<DebugLine>& out) : out_(out) {}

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        out_.push_back(DebugLine{to_glm(from), to_glm(to), to_glm(color)});
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    std::vector<DebugLine>& out_;
    int mode_ = DBG_DrawWireframe;
};

}  // namespace

void record_debug_lines(ecs::Res<DebugDrawConfig> config, ecs::Res<PhysicsWorld> world, ecs::ResMut<DebugLines> out) {
    if (!config->enabled) return;
    out->lines.clear();
    LineRecorder recorder(out->lines);
    btCollisionWorld& bullet = world->bullet().world;
    bullet.setDebugDrawer(&recorder);
    bullet.debugDrawWorld();
    // The recorder lives on this stack frame, so the world must drop its pointer before the
    // function returns.
    bullet.setDebugDrawer(nullptr);
}

}  // namespace quill::physics
