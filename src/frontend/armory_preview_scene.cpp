// The preview's scene: image, camera, background and character, its meshes on layer 3, the
// character's clip and hidden arms, the camera's switch and turning the character by drag.
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/mesh_shapes.hpp"
#include "engine/gltf/gltf.hpp"
#include "frontend/armory_preview.hpp"
#include "frontend/armory_preview_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace armory_preview {
namespace {

// The set stands around y = -500, far below the origin. From here the aim drops 0.37 over a
// distance of 5.2, so the camera looks about 4 degrees down.
constexpr glm::vec3 CAMERA_AT{0.0f, -498.75f, 5.2f};
constexpr glm::vec3 CAMERA_LOOKS_AT{0.0f, -499.12f, 0.0f};
constexpr float CAMERA_FOV = 0.5235988f;  // 30 degrees
// At this distance a 30 degree view is 2 * 12 * tan(15) = 6.431 high. The background height is 2
// percent more, so no gap shows at the top or bottom; it has to change along with the distance or
// the field of view.
constexpr float BACKGROUND_DISTANCE = 12.0f;
constexpr float BACKGROUND_WIDTH = 3.4983444f;
constexpr float BACKGROUND_HEIGHT = 6.559396f;
constexpr glm::vec3 CHARACTER_AT{0.0f, -500.0f, 0.0f};
constexpr glm::quat CHARACTER_TURN{0.9747941f, 0.0f, 0.22310635f, 0.0f};  // 0.45 rad about +Y (w first)
// The part of the backdrop the armory gives the picture: u 0.75..1, v 1/12..11/12.
constexpr glm::vec2 BACKGROUND_UV_SCALE{0.25f, 0.8333334f};
constexpr glm::vec2 BACKGROUND_UV_OFFSET{0.75f, 0.083333336f};

constexpr std::string_view ARMS[] = {"Arm_left", "Arm_right"};

// lookAt gives the matrix from world to camera, so its inverse holds the camera's own placement,
// and the rotation is taken from that.
glm::quat camera_rotation() {
    const glm::mat4 view = glm::lookAt(CAMERA_AT, CAMERA_LOOKS_AT, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::normalize(glm::quat_cast(glm::inverse(view)));
}

// glm stores columns, so m[2] is the offset and a coordinate becomes scale * uv + offset. With the
// background's values u = 0 gives 0.75 and u = 1 gives 1.
glm::mat3 uv_transform(glm::vec2 scale, glm::vec2 offset) {
    glm::mat3 m(1.0f);
    m[0][0] = scale.x;
    m[1][1] = scale.y;
    m[2] = glm::vec3(offset, 1.0f);
    return m;
}

// Climbs from parent to parent until it meets the root or runs out of parents. The entity itself
// is not tested, so the root does not count as below itself. The held weapon hangs from the
// character's hand and so counts as well.
bool below_preview_root(ecs::Entity entity, const ecs::Query<const ecs::Parent&>& parents,
                        const ecs::Query<ecs::With<PreviewRoot>>& roots) {
    ecs::Entity at = entity;
    while (const auto parent = parents.get(at)) {
        at = std::get<0>(*parent).entity;
        if (roots.contains(at)) return true;
    }
    return false;
}

}  // namespace

// The draggable area is given in fractions of the window: at 1920 x 1080 it spans x 1440 to 1824
// and y 108 to 594, edges excluded. A window without size is turned down first, as the divisions
// need a positive one.
bool starts_drag(const window::CursorPosition& cursor, glm::vec2 window_size) {
    if (!cursor.inside || !(window_size.x > 0.0f) || !(window_size.y > 0.0f)) return false;
    const float x = cursor.x / window_size.x;
    const float y = cursor.y / window_size.y;
    return x > 0.75f && x < 0.95f && y > 0.10f && y < 0.55f;
}

// The new turn stands on the left, so it is applied after the present rotation and about the
// parent's up axis. The angle is dx * TURN_PER_UNIT in radians.
glm::quat turned_by_drag(glm::quat rotation, float dx) {
    return glm::angleAxis(dx * TURN_PER_UNIT, glm::vec3(0.0f, 1.0f, 0.0f)) * rotation;
}

// Builds the fixed part of the preview once at scene startup. The glTF content below the character
// comes in later, so the other systems look for its nodes frame by frame.
void spawn_armory_preview(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::ResMut<assets::Assets<assets::Image>> images,
                          ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                          ecs::ResMut<assets::Assets<assets::Material>> materials,
                          ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs) {
    // Only size and format are set, no pixels: the camera below draws into this image, and the
    // PreviewImage resource makes its handle known to others.
    assets::Image target;
    target.width = IMAGE_WIDTH;
    target.height = IMAGE_HEIGHT;
    target.format = assets::TextureFormat::Rgba8UnormSrgb;
    const auto image = images->add(std::move(target));
    scene::insert_scene_resource(commands, PreviewImage{image});

    render::Camera camera;
    camera.order = -1;
    camera.target_image = image;
    const ecs::Entity camera_entity = commands.spawn(
        ecs::Name{"armory preview camera"}, PreviewCamera{}, camera,
        render::PerspectiveProjection{CAMERA_FOV, 1.0f, 0.1f, 1000.0f}, render::Tonemapping::None,
        render::RenderLayers::layer(PREVIEW_LAYER), ecs::Transform{CAMERA_AT, camera_rotation(), glm::vec3(1.0f)},
        ecs::Visibility::Inherited);

    assets::Material backdrop;
    backdrop.name = "armory preview background";
    backdrop.unlit = true;
    backdrop.base_color_texture.image = server->load<assets::Image>(BACKGROUND_IMAGE);
    backdrop.uv_transform = uv_transform(BACKGROUND_UV_SCALE, BACKGROUND_UV_OFFSET);
    const ecs::Entity background = commands.spawn(
        ecs::Name{"armory preview background"}, assets::Mesh3d{meshes->add(assets::rectangle_mesh(BACKGROUND_WIDTH, BACKGROUND_HEIGHT))},
        assets::MeshMaterial3d{materials->add(std::move(backdrop))}, render::RenderLayers::layer(PREVIEW_LAYER),
        ecs::Transform::from_xyz(0.0f, 0.0f, -BACKGROUND_DISTANCE), ecs::Visibility::Inherited);
    // As a child of the camera, the rectangle's z of -12 means straight ahead of the lens, so it
    // fills the view wherever the camera stands.
    commands.set_parent(background, camera_entity);

    // The file's first animation becomes a graph with a single node. PreviewChar keeps the graph
    // and node, with started still false, until start_preview_animation finds a player to run
    // them.
    auto clip = server->load<anim::AnimationClip>(gltf::animation_label_path(CHARACTER_FILE, 0));
    auto made = anim::graph_from_clips({std::move(clip)});
    const auto graph = graphs->add(std::move(made.graph));
    commands.spawn(ecs::Name{"armory preview character"}, PreviewRoot{}, PreviewChar{graph, made.nodes.front(), false},
                   gltf::SceneRoot{server->load<gltf::Gltf>(CHARACTER_FILE), 0},
                   render::RenderLayers::layer(PREVIEW_LAYER), ecs::Transform{CHARACTER_AT, CHARACTER_TURN, glm::vec3(1.0f)},
                   ecs::Visibility::Inherited);
}

// Handles each mesh when it is added, which covers the character's scene as well as that of any
// weapon put in its hand later.
void prepare_preview_meshes(ecs::Query<ecs::Entity, const assets::MeshMaterial3d*, ecs::Added<assets::Mesh3d>> meshes,
                            ecs::Query<const ecs::Parent&> parents, ecs::Query<ecs::With<PreviewRoot>> roots,
                            ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    for (auto [entity, material] : meshes) {
        if (!below_preview_root(entity, parents, roots)) continue;
        commands.insert(entity, render::RenderLayers::layer(PREVIEW_LAYER));
        if (!material) continue;
        const assets::Material* source = materials->get(material->handle);
        if (!source) continue;
        // The change is made on a copy, because other meshes may share the source material and
        // should stay lit. Copying also comes before the add below, which may move what source
        // points to.
        assets::Material unlit = *source;
        unlit.unlit = true;
        commands.insert(entity, assets::MeshMaterial3d{materials->add(std::move(unlit))});
    }
}

// Looks through the character's nodes each frame until one has an animation player, and starts the
// clip on the first that does.
void start_preview_animation(ecs::Query<ecs::Entity, PreviewChar&> characters, ChildLinks children,
                             ecs::Query<anim::AnimationPlayer&> players, ecs::Commands commands) {
    for (auto [entity, character] : characters) {
        if (character.read().started) continue;
        for (const ecs::Entity below : ecs::descendants_bfs(children, entity)) {
            auto player = players.get(below);
            if (!player) continue;
            std::get<0>(*player)->play(character.read().node).repeat_forever();
            commands.insert(below, anim::AnimationGraphHandle{character.read().graph});
            // Set only once a player was found; until then the search is repeated on the next
            // frame.
            character->started = true;
            break;
        }
    }
}

// Runs every frame instead of once, so the arms are hidden whenever the character's scene brings
// them in. The names must match exactly, including case.
void hide_preview_arms(ecs::Query<ecs::Entity, ecs::With<PreviewChar>> characters, ChildLinks children,
                       ecs::Query<const ecs::Name&, ecs::Visibility&> named) {
    const auto character = characters.single();
    if (!character) return;
    for (const ecs::Entity below : ecs::descendants_bfs(children, std::get<0>(*character))) {
        auto found = named.get(below);
        if (!found) continue;
        auto& [name, visibility] = *found;
        if (name.value != ARMS[0] && name.value != ARMS[1]) continue;
        *visibility = ecs::Visibility::Hidden;
    }
}

// The preview is drawn only while at least one armory is visible, which saves rendering an image
// nobody sees. The camera is written to only when the answer changes.
void sync_preview_camera(ecs::Query<const armory::Armory&, const ecs::InheritedVisibility&> armories,
                         ecs::Query<render::Camera&, ecs::With<PreviewCamera>> cameras) {
    bool shown = false;
    for (auto [armory, visibility] : armories) shown = shown || visibility.visible;
    for (auto [camera] : cameras)
        if (camera.read().active != shown) camera->active = shown;
}

void rotate_preview_by_drag(ecs::Res<window::MouseMotion> motion, ecs::Res<window::MouseButtonInput> buttons,
                            ecs::Res<window::CursorPosition> cursor, ecs::Res<window::WindowSize> window,
                            ecs::Option<ecs::Res<app::Windows>> windows,
                            ecs::Query<const render::Camera&, ecs::With<PreviewCamera>> cameras,
                            ecs::Query<ecs::Transform&, ecs::With<PreviewChar>> characters, ecs::Local<bool> dragging) {
    const float dx = motion->dx;
    bool active = false;
    // Without an active preview camera there is no picture to turn, and a drag under way ends, so
    // it does not go on when the armory is shown again.
    for (auto [camera] : cameras) active = active || camera.active;
    if (!active) {
        *dragging = false;
        return;
    }
    // Dragging works only while exactly one window is open. Otherwise the drag state is left as it
    // is.
    if (!windows || windows->open.size() != 1) return;
    const window::MouseButton left{window::MouseButtonKind::Left};
    // Only the place of the press decides whether a drag begins; after that the cursor may leave
    // the area and still turn the character.
    if (window::was_just_pressed(*buttons, left))
        *dragging = starts_drag(*cursor, glm::vec2(static_cast<float>(window->width), static_cast<float>(window->height)));
    // Comes after the press test, so a press and release within one frame does not leave a drag
    // running.
    if (!window::is_held(*buttons, left)) {
        *dragging = false;
        return;
    }
    if (dx == 0.0f || !*dragging) return;
    for (auto [transform] : characters) transform->rotation = turned_by_drag(transform.read().rotation, dx);
}

// The loading systems run every frame because glTF nodes arrive some time after the spawn; those
// that wait for a node do nothing until it is there.
void add_armory_preview_systems(ecs::World& world) {
    using ecs::group;
    using ecs::sys;
    scene::reset_scene_resource<PreviewWeapon>(world);
    scene::reset_scene_resource<PreviewShoot>(world);
    scene::add_scene_systems(world, scene::Startup, sys<spawn_armory_preview>);
    // Loads and devices first, the demo with the clicks, the pose with the frame's effects.
    scene::add_scene_systems(world, scene::Update,
                             group(phases::input(group(sys<prepare_preview_meshes>, sys<start_preview_animation>,
                                                       sys<load_preview_weapon>, sys<hide_spawn_points>,
                                                       sys<hide_preview_arms>, sys<sync_preview_camera>,
                                                       sys<rotate_preview_by_drag>)),
                                   phases::act(sys<preview_shoot>), phases::present(sys<drive_preview_clips>)));
}

}  // namespace armory_preview
