/*
 * Plans a frame as an ordered list of passes over named targets, without issuing any GL calls.
 * plan_frame groups the views by output, appends each output's passes through OutputPlanner, drops
 * the passes that contribute to no output, and finally assigns transients to pool slots. Targets
 * are compared by kind and key, and those matches are the only link between a pass and the ones it
 * depends on. List order is execution order, so both the pruning and the slot lifetimes rely on
 * writers standing before their readers.
 */
#include "engine/render/frame_passes.hpp"

#include <algorithm>

namespace quill::render {
namespace {

using Kind = PassTarget::Kind;

// Outputs are the roots of the pruning: a pass that writes one is kept whether or not anything
// reads it.
bool is_output(const PassTarget& target) { return target.kind == Kind::Window || target.kind == Kind::Image; }

bool touches(const std::vector<PassTarget>& targets, const PassTarget& target) {
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// Groups views by what they draw into, keeping frame order within each group. Outputs left without
// views or with an empty size are dropped, so later code may take the front and back view of any
// output.
std::vector<FrameOutput> frame_outputs(const FrameData& frame, glm::ivec2 window_size) {
    std::vector<FrameOutput> outputs;
    for (std::size_t i = 0; i < frame.views.size(); ++i) {
        const ViewData& view = frame.views[i];
        // An image whose texture is still 0 can't be drawn into, so its views are skipped for this
        // frame.
        if (!view.target.image || view.target.texture == 0) continue;
        const PassTarget target{Kind::Image, *view.target.image};
        auto found = std::find_if(outputs.begin(), outputs.end(), [&](const FrameOutput& o) { return o.target == target; });
        // The first view of an image supplies the output's texture and size; later views of it
        // only add their index.
        if (found == outputs.end()) found = outputs.insert(outputs.end(), FrameOutput{target, view.target.texture, view.target.size, {}});
        found->views.push_back(i);
    }
    FrameOutput window{PassTarget{Kind::Window, 0}, 0, window_size, {}};
    for (std::size_t i = 0; i < frame.views.size(); ++i)
        if (!frame.views[i].target.image) window.views.push_back(i);
    // The window goes last, after the images its views may show.
    outputs.push_back(std::move(window));
    std::erase_if(outputs, [](const FrameOutput& o) { return o.views.empty() || o.size.x <= 0 || o.size.y <= 0; });
    return outputs;
}

}  // namespace

bool needs_post(const FrameData& frame, const FrameOutput& output) {
    return std::any_of(output.views.begin(), output.views.end(), [&](std::size_t i) {
        const ViewPost& post = frame.views[i].post;
        return post.hdr || post.msaa > 1 || post.scene_effects() || post.final_effects();
    });
}

std::uint32_t output_samples(const FrameData& frame, const FrameOutput& output) {
    std::uint32_t samples = 1;
    // The highest request wins, since all views of an output share one transient.
    for (const std::size_t i : output.views) samples = std::max(samples, frame.views[i].post.msaa);
    return samples;
}

namespace {

// Appends the passes of one output at a time to the plan. It holds references to the frame and the
// plan, so both must outlive it.
struct OutputPlanner {
    const FrameData& frame;
    // What each pass that draws scene geometry reads: the shadow map when the frame has one,
    // otherwise nothing.
    std::vector<PassTarget> view_reads;
    FramePlan& plan;

    void add(PassKind kind, std::size_t output, std::vector<PassTarget> reads, std::vector<PassTarget> writes, std::size_t first = 0,
             std::size_t count = 0) {
        plan.passes.push_back(Pass{kind, output, std::move(reads), std::move(writes), first, count});
    }

    // A view's effects over its own picture, each reading the transient and writing it again.
    void scene_effects(std::size_t o, std::size_t view, const PassTarget& transient) {
        const ViewPost& post = frame.views[view].post;
        const PassTarget prepass{Kind::Post, post_key(o, PostSlot::Prepass)};
        // Only ambient occlusion and motion blur read the prepass, so TAA alone doesn't cause one.
        if (post.ambient_occlusion || post.motion_blur) add(PassKind::Prepass, o, view_reads, {prepass}, view);
        if (post.ambient_occlusion) add(PassKind::AmbientOcclusion, o, {prepass, transient}, {transient}, view);
        if (post.motion_blur) add(PassKind::MotionBlur, o, {prepass, transient}, {transient}, view);
        if (post.taa) add(PassKind::Taa, o, {transient}, {transient}, view);
    }

    // Splits an output's views into runs, ending a run at each view with scene effects so that
    // they apply before the next view draws. For three views where only the second has effects,
    // this gives a pass over views 0 and 1, the effects of view 1, then a pass over view 2.
    void views_and_scene_effects(std::size_t o, const PassTarget& transient, bool multisampled) {
        const std::vector<std::size_t>& views = plan.outputs[o].views;
        std::size_t first = 0;
        for (std::size_t k = 0; k < views.size(); ++k) {
            // A multisampled transient has to be resolved before effects can work on it, so there
            // the views aren't split and form a single run.
            const bool effects = !multisampled && frame.views[views[k]].post.scene_effects();
            if (!effects && k + 1 < views.size()) continue;
            // The range counts positions in the output's own view list, whereas scene_effects is
            // given the index into the frame's views.
            add(PassKind::Views, o, view_reads, {transient}, first, k + 1 - first);
            if (effects) scene_effects(o, views[k], transient);
            first = k + 1;
        }
        if (!multisampled) return;
        add(PassKind::Resolve, o, {transient}, {transient});
        // Views without scene effects add nothing here, so the loop needs no test.
        for (const std::size_t view : views) scene_effects(o, view, transient);
    }

    void final_passes(std::size_t o, const PassTarget& transient) {
        const FrameOutput& output = plan.outputs[o];
        // The last view's settings cover the whole output, because this stage runs once over the
        // finished picture.
        const ViewPost& post = frame.views[output.views.back()].post;
        std::vector<PassTarget> encode_reads{transient};
        if (post.bloom) {
            const PassTarget bloom{Kind::Post, post_key(o, PostSlot::Bloom)};
            add(PassKind::Bloom, o, {transient}, {bloom});
            encode_reads.push_back(bloom);
        }
        const PassTarget encoded{Kind::Post, post_key(o, PostSlot::Encoded)};
        const bool anti_aliased = post.fxaa || post.smaa;
        // Anti-aliasing works on the encoded picture, so the encode then goes to an intermediate
        // target and the last anti-aliasing pass writes the output instead.
        add(PassKind::Encode, o, encode_reads, {anti_aliased ? encoded : output.target});
        // FXAA takes precedence when a view carries both.
        if (post.fxaa) {
            add(PassKind::Fxaa, o, {encoded}, {output.target});
        } else if (post.smaa) {
            const PassTarget edges{Kind::Post, post_key(o, PostSlot::Edges)};
            const PassTarget weights{Kind::Post, post_key(o, PostSlot::Weights)};
            add(PassKind::SmaaEdges, o, {encoded}, {edges});
            add(PassKind::SmaaWeights, o, {edges}, {weights});
            add(PassKind::SmaaBlend, o, {encoded, weights}, {output.target});
        }
    }
};

}  // namespace

FramePlan plan_frame(const FrameData& frame, glm::ivec2 window_size, bool shadowed, const DirectCheck& direct) {
    FramePlan plan;
    plan.outputs = frame_outputs(frame, window_size);
    const PassTarget shadow_map{Kind::ShadowMap, 0};
    // Planned before any output, so the map is ready for the views that read it. If no views pass
    // is left to read it, needed_passes removes it.
    if (shadowed) plan.passes.push_back(Pass{PassKind::Shadow, 0, {}, {shadow_map}});
    OutputPlanner planner{frame, {}, plan};
    if (shadowed) planner.view_reads.push_back(shadow_map);
    for (std::size_t o = 0; o < plan.outputs.size(); ++o) {
        const FrameOutput& output = plan.outputs[o];
        // The caller's check is only asked when no view needs post-processing. It receives the
        // first view, the one that starts the picture.
        if (!needs_post(frame, output) && direct(output, frame.views[output.views.front()])) {
            planner.add(PassKind::Views, o, planner.view_reads, {output.target}, 0, output.views.size());
            continue;
        }
        // The key is the index that the size and sample count take when pushed below, so the two
        // lists must grow together.
        const PassTarget transient{Kind::Transient, plan.transient_sizes.size()};
        const std::uint32_t samples = output_samples(frame, output);
        plan.transient_sizes.push_back(output.size);
        plan.transient_samples.push_back(samples);
        planner.views_and_scene_effects(o, transient, samples > 1);
        planner.final_passes(o, transient);
    }
    // Pruning has to precede the slot assignment, which measures lifetimes by position in the
    // final list.
    plan.passes = needed_passes(std::move(plan.passes));
    plan.transient_slots = pool_slots(plan.passes, plan.transient_sizes, plan.transient_samples);
    return plan;
}

std::vector<Pass> needed_passes(std::vector<Pass> passes) {
    std::vector<PassTarget> needed;
    std::vector<bool> keep(passes.size(), false);
    // Walks backwards so that a pass's readers have been judged before the pass itself. With views
    // into a transient and an encode into the window, the encode is kept as an output writer, its
    // read marks the transient as needed, and that keeps the views pass.
    for (std::size_t i = passes.size(); i-- > 0;) {
        const Pass& pass = passes[i];
        keep[i] = std::any_of(pass.writes.begin(), pass.writes.end(),
                              [&](const PassTarget& t) { return is_output(t) || touches(needed, t); });
        if (keep[i]) needed.insert(needed.end(), pass.reads.begin(), pass.reads.end());
    }
    std::vector<Pass> kept;
    // A second, forward walk restores the execution order.
    for (std::size_t i = 0; i < passes.size(); ++i)
        if (keep[i]) kept.push_back(std::move(passes[i]));
    return kept;
}

std::vector<std::size_t> pool_slots(const std::vector<Pass>& passes, const std::vector<glm::ivec2>& sizes,
                                    const std::vector<std::uint32_t>& samples) {
    std::vector<std::size_t> slots(sizes.size(), 0);
    std::vector<glm::ivec2> slot_sizes;
    std::vector<std::uint32_t> slot_samples;
    std::vector<bool> slot_free;
    // The position of the last pass reading a transient, or 0 if none does. Effects that rewrite
    // the transient also read it, so they extend its life.
    auto last_read = [&passes](std::uint64_t transient) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < passes.size(); ++i)
            if (touches(passes[i].reads, PassTarget{Kind::Transient, transient})) last = i;
        return last;
    };
    std::vector<bool> assigned(sizes.size(), false);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        for (const PassTarget& written : passes[i].writes) {
            // Only the first write takes a slot; later passes that write the same transient stay
            // in it.
            if (written.kind != Kind::Transient || assigned[written.key]) continue;
            const glm::ivec2 size = sizes[written.key];
            const std::uint32_t sample_count = samples[written.key];
            // Takes the lowest free slot matching in both size and samples. Two equal outputs
            // planned as views, encode, views, encode share slot 0, because the first encode frees
            // it before the second views pass.
            std::size_t slot = 0;
            while (slot < slot_sizes.size() && !(slot_free[slot] && slot_sizes[slot] == size && slot_samples[slot] == sample_count)) ++slot;
            if (slot == slot_sizes.size()) {
                slot_sizes.push_back(size);
                slot_samples.push_back(sample_count);
                slot_free.push_back(true);
            }
            slot_free[slot] = false;
            slots[written.key] = slot;
            assigned[written.key] = true;
        }
        // Slots are freed only after this pass's writes have been placed, so a new transient never
        // lands in a slot the same pass is still reading.
        for (std::size_t t = 0; t < sizes.size(); ++t)
            if (assigned[t] && last_read(t) == i) slot_free[slots[t]] = true;
    }
    return slots;
}

}  // namespace quill::render
