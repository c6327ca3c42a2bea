// apply_graphics_profile: the settings and the map's profile onto the cameras, only when one of
// them changed, so an idle frame costs a few comparisons and queues nothing.
#include <algorithm>
#include <limits>

#include "shell/engine.hpp"
#include "world/graphics.hpp"

namespace graphics {

using settings::AntiAliasing;

// Splits the effects by camera order. The lowest camera takes ambient occlusion, motion blur and
// TAA; the highest takes bloom, grading, distortion, FXAA and SMAA. A single camera is both and
// can get everything. A field left empty here makes queue_camera_effects take that component off
// the camera.
CameraEffects camera_effects(const Profile& profile, const settings::Settings& settings, CameraRank rank) {
    CameraEffects effects;
    effects.msaa = msaa_for(settings.anti_aliasing);
    // An empty Effect gives neutral grading. Every camera needs a value because
    // queue_camera_effects inserts the grading unconditionally, and that insert is what replaces
    // an earlier map's look.
    effects.color_grading = color_grading_from(Effect{});
    if (rank.lowest) {
        // effect_on is false for an absent effect, so it must be tested before the profile's
        // optional is dereferenced; the same holds for each effect below.
        if (settings.anti_aliasing != AntiAliasing::Msaa && settings.ambient_occlusion && effect_on(profile.ambient_occlusion))
            effects.ambient_occlusion = ambient_occlusion_from(*profile.ambient_occlusion);
        if (effect_on(profile.motion_blur) && settings.motion_blur) effects.motion_blur = motion_blur_from(*profile.motion_blur);
        if (settings.anti_aliasing == AntiAliasing::Taa) effects.taa = render::TemporalAntiAliasing{.reset = true};
    }
    if (rank.highest) {
        if (effect_on(profile.bloom) && settings.bloom) effects.bloom = bloom_from(*profile.bloom);
        if (effect_on(profile.chromatic_aberration) && settings.chromatic_aberration)
            effects.chromatic_aberration = chromatic_aberration_from(*profile.chromatic_aberration);
        // Colour grading is the map's look, not a setting the player can turn off.
        if (effect_on(profile.color_grading)) effects.color_grading = color_grading_from(*profile.color_grading);
        // Lens distortion has no setting of its own: it stays while either chromatic aberration or
        // bloom is on, and goes only when both are off.
        if (effect_on(profile.lens_distortion) && (settings.chromatic_aberration || settings.bloom))
            effects.lens_distortion = lens_distortion_from(*profile.lens_distortion);
        if (settings.anti_aliasing == AntiAliasing::Fxaa)
            effects.fxaa = render::Fxaa{render::FxaaSensitivity::High, render::FxaaSensitivity::High};
        if (settings.anti_aliasing == AntiAliasing::Smaa) effects.smaa = render::Smaa{render::SmaaPreset::High};
    }
    return effects;
}

namespace {

// An empty optional queues nothing, so an old component survives unless the caller has queued its
// removal first.
template <class Component>
void insert_if_chosen(ecs::Commands& commands, ecs::Entity camera, const std::optional<Component>& component) {
    if (component) commands.insert(camera, Component{*component});
}

}  // namespace

// Each optional component is removed before its new value is inserted. Queued the other way round,
// the removal would delete the value just chosen; without it, an effect switched off in the
// settings would stay on the camera.
void queue_camera_effects(ecs::Commands& commands, ecs::Entity camera, const CameraEffects& effects) {
    commands.insert(camera, render::Hdr{});
    commands.insert(camera, render::Msaa{effects.msaa});
    commands.remove<render::AmbientOcclusion>(camera);
    commands.remove<render::MotionBlur>(camera);
    commands.remove<render::TemporalAntiAliasing>(camera);
    insert_if_chosen(commands, camera, effects.ambient_occlusion);
    insert_if_chosen(commands, camera, effects.motion_blur);
    insert_if_chosen(commands, camera, effects.taa);
    commands.remove<render::Bloom>(camera);
    commands.remove<render::ChromaticAberration>(camera);
    commands.remove<render::LensDistortion>(camera);
    commands.remove<render::Fxaa>(camera);
    commands.remove<render::Smaa>(camera);
    commands.insert(camera, render::ColorGrading{effects.color_grading});
    insert_if_chosen(commands, camera, effects.bloom);
    insert_if_chosen(commands, camera, effects.chromatic_aberration);
    insert_if_chosen(commands, camera, effects.lens_distortion);
    insert_if_chosen(commands, camera, effects.fxaa);
    insert_if_chosen(commands, camera, effects.smaa);
}

// Compares before assigning, so a pass started by a map or camera change leaves the window's
// present mode unwritten when vsync is the same.
void write_present_mode(PrimaryWindow& window, bool vsync) {
    if (!window) return;
    const auto wanted = window::present_mode_for(vsync);
    if (window.get().read() == wanted) return;
    *window = wanted;
}

void apply_graphics_profile(
    ecs::Res<settings::Settings> settings, ecs::Res<scene::CurrentMap> current_map, ecs::Res<paths::DataDir> data_dir,
    ecs::Query<ecs::Entity, const render::Camera&, ecs::Without<render::NoPostEffects>,
               ecs::Without<armory_preview::PreviewCamera>> cameras,
    ecs::Query<ecs::Entity, ecs::Added<render::Camera>> added_cameras,
    PrimaryWindow primary_window, ecs::Commands commands,
    ecs::Local<AppliedProfile> applied) {
    // The count catches a camera that went away, which the Added query cannot report. The Added
    // query in turn catches one camera replacing another, where the count stays equal.
    const std::size_t camera_count = cameras.count();
    const bool work = settings.is_changed() || !added_cameras.empty() || applied->map_name != current_map->name ||
                      applied->cameras != camera_count;
    if (!work) return;
    // Recorded before the exit for zero cameras, so a scene without cameras does not repeat this
    // work each frame. The first camera to appear changes the count and starts a new pass.
    applied->map_name = current_map->name;
    applied->cameras = camera_count;

    write_present_mode(primary_window, settings->vsync);
    // Comes after the present mode, so a vsync change takes effect even with no camera to dress.
    if (camera_count == 0) return;

    // Start values that any camera order replaces. With orders 0, 1 and 2, the camera at 0 is
    // lowest and the one at 2 highest, while 1 gets only MSAA and neutral grading. Cameras that
    // tie share the rank.
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (const auto& [entity, camera] : cameras) {
        lowest = std::min(lowest, camera.order);
        highest = std::max(highest, camera.order);
    }
    // A null result means neither the map nor the default has a profile. The empty Profile then
    // switches off the map's effects, while the anti-aliasing choice still applies.
    const Profile* chosen = choose_profile(postprocess_profiles(data_dir->path), current_map->name);
    const Profile profile = chosen ? *chosen : Profile{};
    // A second pass is needed because no camera's rank is known until all the orders have been
    // seen.
    for (const auto& [entity, camera] : cameras)
        queue_camera_effects(commands, entity,
                             camera_effects(profile, *settings, {camera.order == lowest, camera.order == highest}));
}

void add_graphics_systems(app::App& app) {
    namespace app_ = quill::app;
    app.add_systems(app_::Update,
                    ecs::configure(ecs::sys<apply_graphics_profile>).after(ecs::sys<scene::run_scene_update>));
    add_frame_limiter(app);
}

}  // namespace graphics
