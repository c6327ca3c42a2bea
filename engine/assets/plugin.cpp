/*
 * Wires the asset server into the app: build stores it as a world resource, registers the PNG and
 * audio loaders by extension, schedules finish_asset_loads in PreUpdate and sets up each asset
 * type. The loaders just pass the context's bytes, and for images its settings and limits, to the
 * decoders.
 */
#include "engine/assets/assets.hpp"

namespace quill::assets {

void finish_asset_loads(ecs::World& world) {
    // Does nothing in a world without a server.
    if (const auto* server = world.get_resource<AssetServer>()) server->finish_loads(world);
}

namespace {

core::Result<Image> load_png(LoadContext& ctx) {
    return decode_png(ctx.bytes(), ctx.settings<ImageLoaderSettings>(), ctx.max_image_side(), ctx.image_budget());
}

core::Result<AudioClip> load_sound(LoadContext& ctx) { return decode_audio(ctx.bytes()); }

}  // namespace

void AssetsPlugin::build(app::App& app) {
    auto& server = app.world().insert_resource(AssetServer(root, workers));
    server.register_loader<Image>({"png"}, load_png);
    server.register_loader<AudioClip>({"wav", "ogg", "flac"}, load_sound);
    app.add_systems(app::PreUpdate, ecs::configure(ecs::sys<finish_asset_loads>).in_set(AssetUpdate{}));
    init_asset<Image>(app);
    init_asset<Mesh>(app);
    init_asset<Material>(app);
    init_asset<AudioClip>(app);
    init_asset<SkinnedMeshInverseBindposes>(app);
}

}  // namespace quill::assets
