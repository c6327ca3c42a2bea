// The map's baked lightmaps on its meshes and the exporter's material hints: the lightmap
// exposure, additive blending, and the alpha of blended materials made to look as in gamma space.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "shell/engine.hpp"
#include "world/lighting.hpp"
#include "world/map_options.hpp"

namespace lighting {

namespace {

// The linear value of the 0.15 grey that the exporter's blends were judged against.
constexpr float BLEND_BACKGROUND_LINEAR = 0.0153957475f;
// The same grey in gamma space: 0.15 to the power 2.2 gives the linear constant above.
// alpha_fix_factor mixes with this one and measures against the other, so the two must change
// together.
constexpr float BLEND_BACKGROUND = 0.15f;

// The weights add up to 1, so the result keeps the scale of its input: 0 to 255 for the bytes in
// alpha_stats, 0 to 1 for the colours in alpha_fix_factor.
float luminance(float r, float g, float b) { return 0.21f * r + 0.72f * g + 0.07f * b; }

// A blended mode keeps its own look: a lit copy would not change what it shows.
bool takes_lit_copy(const assets::Material& material) {
    return material.unlit && material.alpha_mode != assets::AlphaMode::Blend &&
           material.alpha_mode != assets::AlphaMode::Premultiplied && material.alpha_mode != assets::AlphaMode::Add;
}

// Keeps one lit copy per source material, found by the source's id, so meshes that shared a
// material go on sharing its copy. The source must exist; attach_lightmap checks that before it
// calls.
assets::Handle<assets::Material> lit_copy(LightmapProgress& progress, const assets::Handle<assets::Material>& source,
                                          assets::Assets<assets::Material>& materials) {
    auto found = progress.lit_copies.find(source.id().value);
    if (found != progress.lit_copies.end()) return found->second;
    // Copied by value, so clearing unlit leaves the source as it was for meshes without a
    // lightmap.
    assets::Material copy = *materials.get(source);
    copy.unlit = false;
    return progress.lit_copies.emplace(source.id().value, materials.add(std::move(copy))).first->second;
}

// Pairs one lightmap with the node itself and its direct children, as far as they carry a mesh;
// deeper descendants are not searched. A refused path queues nothing.
void queue_lightmaps(LightmapProgress& progress, std::string_view map, const assets::AssetServer& server, ecs::Entity node,
                     const LightmapExtras& extras, ecs::Query<const ecs::Children&>& children,
                     ecs::Query<const assets::Mesh3d&, const assets::MeshMaterial3d*>& meshes) {
    const auto path = map::asset_path({"maps", map, extras.lightmap});
    if (!path) return;
    const render::Lightmap lightmap = lightmap_of(extras, server.load<assets::Image>(*path));
    std::vector<ecs::Entity> targets{node};
    if (const auto below = children.get(node)) {
        const auto& entities = std::get<0>(*below).entities;
        targets.insert(targets.end(), entities.begin(), entities.end());
    }
    // A node without a mesh but with two mesh children gives two entries, both with the same image
    // and rectangle.
    for (const ecs::Entity target : targets)
        if (meshes.contains(target)) progress.pending.push_back(PendingLightmap{target, lightmap});
}

// True when the entry is done with (attached, or its image or entity gone).
bool attach_lightmap(LightmapProgress& progress, const PendingLightmap& entry, const assets::AssetServer& server,
                     assets::Assets<assets::Material>& materials,
                     ecs::Query<const assets::Mesh3d&, const assets::MeshMaterial3d*>& meshes, ecs::Commands& commands) {
    // A failed image ends the wait, while any other state short of Loaded keeps the entry for the
    // next run.
    const assets::LoadState state = server.load_state(entry.lightmap.image);
    if (state == assets::LoadState::Failed) return true;
    if (state != assets::LoadState::Loaded) return false;
    // Looked up again because frames may have passed since queuing, and the entity may have lost
    // its mesh or be gone.
    const auto mesh = meshes.get(entry.entity);
    if (!mesh) return true;
    commands.insert(entry.entity, entry.lightmap);
    // apply_lightmaps handles its refresh list before it attaches, so this entry has its first
    // turn on the next run.
    progress.refresh.push_back(LightmapRefresh{entry.entity, LIGHTMAP_REFRESH_FRAMES});
    const assets::MeshMaterial3d* material = std::get<1>(*mesh);
    if (!material) return true;
    const assets::Material* source = materials.get(material->handle);
    if (!source || !takes_lit_copy(*source)) return true;
    commands.insert(entry.entity, assets::MeshMaterial3d{lit_copy(progress, material->handle, materials)});
    return true;
}

}  // namespace

// The rectangle's corners may come in either order: (0.5, 1, 0, 0.25) gives uv_min (0, 0.25) and
// uv_max (0.5, 1).
render::Lightmap lightmap_of(const LightmapExtras& extras, assets::Handle<assets::Image> image) {
    const auto& [x0, y0, x1, y1] = extras.lightmap_rect;
    render::Lightmap lightmap;
    lightmap.image = std::move(image);
    lightmap.uv_min = glm::vec2(std::min(x0, x1), std::min(y0, y1));
    lightmap.uv_max = glm::vec2(std::max(x0, x1), std::max(y0, y1));
    lightmap.bicubic = true;
    return lightmap;
}

// Works across frames: it re-marks recent lightmaps, queues those of nodes whose extras changed,
// then attaches the ones whose image has loaded. The progress lists carry what is unfinished into
// the next run.
void apply_lightmaps(ecs::Local<LightmapProgress> progress, ecs::Res<map::MapOptions> options, ecs::Res<scene::CurrentMap> map,
                     ecs::Res<assets::AssetServer> server, ecs::ResMut<assets::Assets<assets::Material>> materials,
                     ecs::Query<ecs::Entity, const gltf::GltfExtras&, ecs::Changed<gltf::GltfExtras>> nodes,
                     ecs::Query<const ecs::Children&> children, ecs::Query<const assets::Mesh3d&, const assets::MeshMaterial3d*> meshes,
                     ecs::Query<render::Lightmap&> lightmapped, ecs::Commands commands) {
    // The count falls even when the entity has no lightmap, so entries of removed entities also
    // run out. A count of 3 marks the lightmap in three runs and is erased at the end of the
    // third.
    for (LightmapRefresh& entry : progress->refresh) {
        if (const auto lightmap = lightmapped.get(entry.entity)) std::get<0>(*lightmap).set_changed();
        --entry.frames_left;
    }
    std::erase_if(progress->refresh, [](const LightmapRefresh& entry) { return entry.frames_left == 0; });
    if (options->no_lightmaps) return;
    for (const auto [node, extras] : nodes) {
        const auto parsed = json::read_text<LightmapExtras>(extras.value);
        if (!parsed) continue;
        queue_lightmaps(*progress, map->name, *server, node, *parsed, children, meshes);
    }
    // Entries queued just above are tried in this same run. The predicate does the attaching:
    // erase_if calls it once per entry, and it adds to the refresh list but must not touch
    // pending, which is being walked.
    std::erase_if(progress->pending, [&](const PendingLightmap& entry) {
        return attach_lightmap(*progress, entry, *server, *materials, meshes, commands);
    });
}

void lighting_asset_events(ecs::MessageReader<assets::AssetEvent<assets::Material>> events, ecs::Option<ecs::Res<map::MapInfo>> info,
                           ecs::ResMut<assets::Assets<assets::Material>> materials) {
    // Without map info the default record counts, whose scale is 0 rather than the 1 of a file
    // that leaves the key out.
    const float exposure = info ? info->lightmap_scale : map::MapInfo{}.lightmap_scale;
    for (const auto& event : events.read()) {
        // Only Added counts, so values set on a material later are not overwritten when it
        // changes.
        if (event.kind != assets::AssetEventKind::Added) continue;
        assets::Material* material = materials->get_mut(event.id);
        if (!material) continue;
        material->lightmap_exposure = exposure;
        material->reflectance = 0.0f;
    }
}

// Acts only on extras that are a JSON object with "blend" set to the string "add". It changes the
// shared material, so every mesh using that handle is affected.
void apply_blend_extras(ecs::Query<const gltf::GltfMaterialExtras&, const assets::MeshMaterial3d&,
                                   ecs::Changed<gltf::GltfMaterialExtras>> meshes,
                        ecs::ResMut<assets::Assets<assets::Material>> materials) {
    for (const auto [extras, mesh_material] : meshes) {
        const auto parsed = json::parse(extras.value);
        if (!parsed || parsed->kind != json::Kind::Object) continue;
        const json::Value* blend = parsed->find("blend");
        if (!blend || blend->kind != json::Kind::String || blend->text != "add") continue;
        assets::Material* material = materials->get_mut(mesh_material.handle);
        if (!material) continue;
        // Add also makes takes_lit_copy refuse the material, which would otherwise qualify for a
        // lit copy by being unlit.
        material->alpha_mode = assets::AlphaMode::Add;
        material->unlit = true;
    }
}

// Gives the mean luminance weighted by alpha and the plain mean alpha, so the colour of invisible
// texels does not count. One opaque white and one clear black texel give luminance 1 and alpha
// 0.5. Empty input gives zeros; a size that is not a multiple of four gives none.
std::optional<AlphaStats> alpha_stats(std::span<const std::uint8_t> rgba) {
    if (rgba.size() % 4 != 0) return std::nullopt;
    double lit = 0.0, alpha = 0.0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const double a = rgba[i + 3] / 255.0;
        lit += luminance(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0 * a;
        alpha += a;
    }
    const double texels = static_cast<double>(std::max<std::size_t>(rgba.size() / 4, 1));
    return AlphaStats{alpha > 0.0 ? static_cast<float>(lit / alpha) : 0.0f, static_cast<float>(alpha / texels)};
}

// Finds the factor for alpha that makes a linear blend over the grey match a gamma-space one. With
// v 0.6 and k 0.5 the gamma mix is 0.375; in linear light that lies 0.100 above the background,
// where full opacity lies 0.310 above. The opacity needed is 0.32, so the factor is about 0.65.
std::optional<float> alpha_fix_factor(glm::vec4 base, AlphaStats stats) {
    const float v = std::min(stats.luminance * luminance(base.r, base.g, base.b) * 0.6f, 1.0f);
    const float k = stats.alpha * base.a;
    // Fully clear and fully opaque surfaces look the same in both spaces, and a k of zero would be
    // divided by below.
    if (k <= 0.0f || k >= 1.0f) return std::nullopt;
    const float f = std::pow(v, 2.2f) - BLEND_BACKGROUND_LINEAR;
    // A colour this close to the background hardly shows its opacity, and the quotient would be
    // unstable. Every v below about 0.22 ends here.
    if (std::abs(f) < 0.02f) return std::nullopt;
    const float g = std::pow((1.0f - k) * BLEND_BACKGROUND + v * k, 2.2f) - BLEND_BACKGROUND_LINEAR;
    return std::clamp(g / f, 0.0f, 1.0f) / k;
}

// Judges each Blend material once and remembers its id in examined. A material whose texture is
// not there yet stays out of the set and is tried again on the next run.
void fix_transparent_alpha(ecs::Local<std::set<std::uint64_t>> examined, ecs::Res<assets::Assets<assets::Image>> images,
                           ecs::ResMut<assets::Assets<assets::Material>> materials) {
    // Gathered during the read-only walk and applied after it, so no material is changed while
    // for_each is running.
    std::vector<std::pair<assets::AssetId<assets::Material>, float>> factors;
    materials->for_each([&](assets::AssetId<assets::Material> id, const assets::Material& material) {
        if (material.alpha_mode != assets::AlphaMode::Blend || examined->contains(id.value)) return;
        AlphaStats stats;
        if (material.base_color_texture) {
            const assets::Image* texture = images->get(material.base_color_texture.image);
            if (!texture) return;  // looked at again once it is in
            // Only four bytes per texel can be measured. Other formats and empty data are recorded
            // as examined, so their alpha stays as it is.
            const auto counted = texture->data.empty() || texture->texel_size() != 4 ? std::nullopt : alpha_stats(texture->data);
            if (!counted) {
                examined->insert(id.value);
                return;
            }
            stats = *counted;
        }
        examined->insert(id.value);
        // The flag stays on the material itself, so a copy of a corrected material, which has a
        // new id, is not corrected twice.
        if (material.corrections & ALPHA_FIX) return;
        const glm::vec4 c = material.base_color;
        // alpha_fix_factor expects gamma-space colour; alpha is no colour and passes unconverted.
        const glm::vec4 srgb(assets::linear_to_srgb(c.r), assets::linear_to_srgb(c.g), assets::linear_to_srgb(c.b), c.a);
        if (const auto factor = alpha_fix_factor(srgb, stats)) factors.emplace_back(id, *factor);
    });
    for (const auto& [id, factor] : factors) {
        assets::Material* material = materials->get_mut(id);
        material->base_color.a = std::min(material->base_color.a * factor, 1.0f);
        material->corrections |= ALPHA_FIX;
    }
}

}  // namespace lighting
