#pragma once
// The graphics module: the post-process profiles of maps/postprocess.json turned, with the
// player's graphics settings, into the post effects of the world's 3D cameras; the present mode
// of the primary window; and the frame-rate cap (frame_limiter.hpp).
//
//   const Profile* profile = choose_profile(postprocess_profiles(data_dir), "arena");
//   const CameraEffects effects = camera_effects(profile ? *profile : Profile{}, settings, {true, true});
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/json/json.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "shell/settings.hpp"
#include "world/frame_limiter.hpp"

namespace graphics {

// One effect of a profile as the exporter writes it; every field may be left out or null.
struct Effect {
    std::optional<bool> enabled{};
    std::optional<bool> active{};
    std::optional<float> intensity{};    // Bloom, ChromaticAberration, LensDistortion
    std::optional<float> threshold{};    // Bloom
    std::optional<float> diffusion{};    // Bloom
    std::optional<float> temperature{};  // ColorGrading
    std::optional<float> hue_shift{};    // ColorGrading, degrees
    std::optional<float> saturation{};   // ColorGrading
    std::optional<float> contrast{};     // ColorGrading
    std::optional<float> brightness{};   // ColorGrading
    std::optional<float> shutter_angle{};  // MotionBlur, degrees
    std::optional<std::uint32_t> sample_count{};  // MotionBlur
};

// A named profile: an absent effect is none.
struct Profile {
    std::optional<Effect> ambient_occlusion{};
    std::optional<Effect> bloom{};
    std::optional<Effect> chromatic_aberration{};
    std::optional<Effect> color_grading{};
    std::optional<Effect> motion_blur{};
    std::optional<Effect> lens_distortion{};
};

// Profile name to profile; a name given twice keeps the later profile.
using Profiles = std::map<std::string, Profile>;

inline constexpr std::string_view POSTPROCESS_FILE = "maps/postprocess.json";
inline constexpr std::string_view MENU_PROFILE = "Menu_Custom";
inline constexpr std::string_view DEFAULT_PROFILE = "DefaultGraphics";

// maps/postprocess.json of the data directory, read once (again after an import of this run);
// empty when the file is missing or is not an object of profiles.
const Profiles& postprocess_profiles(const std::filesystem::path& data_dir);

// Present and neither flag false.
bool effect_on(const std::optional<Effect>& effect);

// The profile of a map: maps whose name starts with "lobby" use the menu's; the name is matched
// ignoring ASCII case, else "DefaultGraphics"; none when neither exists.
const Profile* choose_profile(const Profiles& profiles, std::string_view map_name);

// ---- Derived values: the profile's numbers in, the renderer's component out ----

render::AmbientOcclusion ambient_occlusion_from(const Effect& effect);
render::MotionBlur motion_blur_from(const Effect& effect);
render::Bloom bloom_from(const Effect& effect);
render::ChromaticAberration chromatic_aberration_from(const Effect& effect);
// With no field given: the neutral grading every camera starts from.
render::ColorGrading color_grading_from(const Effect& effect);
render::LensDistortion lens_distortion_from(const Effect& effect);
render::Msaa msaa_for(settings::AntiAliasing anti_aliasing);

// Where a camera's order stands among the cameras concerned; a lone camera is both.
struct CameraRank {
    bool lowest = false;
    bool highest = false;
};

// The post effects one camera ends with (Hdr always); none where a component is absent.
struct CameraEffects {
    render::Msaa msaa{};
    std::optional<render::AmbientOcclusion> ambient_occlusion{};
    std::optional<render::MotionBlur> motion_blur{};
    std::optional<render::TemporalAntiAliasing> taa{};
    std::optional<render::Bloom> bloom{};
    std::optional<render::ChromaticAberration> chromatic_aberration{};
    render::ColorGrading color_grading{};
    std::optional<render::LensDistortion> lens_distortion{};
    std::optional<render::Fxaa> fxaa{};
    std::optional<render::Smaa> smaa{};
};

CameraEffects camera_effects(const Profile& profile, const settings::Settings& settings, CameraRank rank);

// Queues on the camera: Hdr and the multisampling, every other effect removed and the chosen ones
// inserted, so the camera ends with exactly `effects`.
void queue_camera_effects(ecs::Commands& commands, ecs::Entity camera, const CameraEffects& effects);

// The primary window's present mode, applied by the window at the next frame's end. Written only
// when it differs; nothing without a window.
using PrimaryWindow = ecs::Option<ecs::ResMut<window::PresentMode>>;
void write_present_mode(PrimaryWindow& window, bool vsync);

// What the last application saw; none before the first.
struct AppliedProfile {
    std::optional<std::string> map_name{};
    std::size_t cameras = 0;
};

// Every frame: when the settings changed, a camera was added, or the map or the number of cameras
// concerned differs from the last application, applies the vsync setting and the current map's
// profile to every 3D camera without NoPostEffects (the armory preview's camera keeps none); an idle
// frame queues nothing.
void apply_graphics_profile(
    ecs::Res<settings::Settings> settings, ecs::Res<scene::CurrentMap> current_map,
    ecs::Res<paths::DataDir> data_dir,
    ecs::Query<ecs::Entity, const render::Camera&, ecs::Without<render::NoPostEffects>,
               ecs::Without<armory_preview::PreviewCamera>> cameras,
    ecs::Query<ecs::Entity, ecs::Added<render::Camera>> added_cameras,
    PrimaryWindow primary_window, ecs::Commands commands,
    ecs::Local<AppliedProfile> applied);

// apply_graphics_profile in the engine's Update after the scene's, and the frame limiter.
void add_graphics_systems(app::App& app);

inline constexpr modules::Module module{.name = "graphics", .add_systems = add_graphics_systems};

}  // namespace graphics

template <>
struct json::Codec<graphics::Effect> : json::RecordCodec<graphics::Effect> {
    using E = graphics::Effect;
    static constexpr std::string_view name = "Effect";
    static constexpr auto fields = std::make_tuple(
        field("enabled", &E::enabled), field("active", &E::active), field("intensity", &E::intensity),
        field("threshold", &E::threshold), field("diffusion", &E::diffusion), field("temperature", &E::temperature),
        field("hueShift", &E::hue_shift), field("saturation", &E::saturation), field("contrast", &E::contrast),
        field("brightness", &E::brightness), field("shutterAngle", &E::shutter_angle),
        field("sampleCount", &E::sample_count));
};

template <>
struct json::Codec<graphics::Profile> : json::RecordCodec<graphics::Profile> {
    using P = graphics::Profile;
    static constexpr std::string_view name = "Profile";
    static constexpr auto fields = std::make_tuple(
        field("AmbientOcclusion", &P::ambient_occlusion), field("Bloom", &P::bloom),
        field("ChromaticAberration", &P::chromatic_aberration), field("ColorGrading", &P::color_grading),
        field("MotionBlur", &P::motion_blur), field("LensDistortion", &P::lens_distortion));
};
