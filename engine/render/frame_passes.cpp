#include "engine/render/frame_passes.hpp"

#include <algorithm>

namespace quill::render {
namespace {

using Kind = PassTarget::Kind;

bool is_output(const PassTarget& target) { return target.kind == Kind::Window || target.kind == Kind::Image; }

bool touches(const std::vector<PassTarget>& targets, const PassTarget& target) {
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

std::vector<FrameOutput> frame_outputs(const FrameData& frame, glm::ivec2 window_size) {
    std::vector<FrameOutput> outputs;
    for (std::size_t i = 0; i < frame.views.size(); ++i) {
        const ViewData& view = frame.views[i];
        if (!view.target.image || view.target.texture == 0) continue;
        const PassTarget target{Kind::Image, *view.target.image};
        auto found = std::find_if(outputs.begin(), outputs.end(), [&](const FrameOutput& o) { return o.target == target; });
        if (found == outputs.end()) found = outputs.insert(outputs.end(), FrameOutput{target, view.target.texture, view.target.size, {}});
        found->views.push_back(i);
    }
    FrameOutput window{PassTarget{Kind::Window, 0}, 0, window_size, {}};
    for (std::size_t i = 0; i < frame.views.size(); ++i)
        if (!frame.views[i].target.image) window.views.push_back(i);
    outputs.push_back(std::move(window));
    std::erase_if(outputs, [](const FrameOutput& o) { return o.views.empty() || o.size.x <= 0 || o.size.y <= 0; });
    return outputs;
}

}  // namespace

FramePlan plan_frame(const FrameData& frame, glm::ivec2 window_size, bool shadowed, const DirectCheck& direct) {
    FramePlan plan;
    plan.outputs = frame_outputs(frame, window_size);
    const PassTarget shadow_map{Kind::ShadowMap, 0};
    if (shadowed) plan.passes.push_back(Pass{PassKind::Shadow, 0, {}, {shadow_map}});
    std::vector<PassTarget> view_reads;
    if (shadowed) view_reads.push_back(shadow_map);
    for (std::size_t o = 0; o < plan.outputs.size(); ++o) {
        const FrameOutput& output = plan.outputs[o];
        if (direct(output, frame.views[output.views.front()])) {
            plan.passes.push_back(Pass{PassKind::Views, o, view_reads, {output.target}});
            continue;
        }
        const PassTarget transient{Kind::Transient, plan.transient_sizes.size()};
        plan.transient_sizes.push_back(output.size);
        plan.passes.push_back(Pass{PassKind::Views, o, view_reads, {transient}});
        plan.passes.push_back(Pass{PassKind::Encode, o, {transient}, {output.target}});
    }
    plan.passes = needed_passes(std::move(plan.passes));
    plan.transient_slots = pool_slots(plan.passes, plan.transient_sizes);
    return plan;
}

std::vector<Pass> needed_passes(std::vector<Pass> passes) {
    std::vector<PassTarget> needed;
    std::vector<bool> keep(passes.size(), false);
    for (std::size_t i = passes.size(); i-- > 0;) {
        const Pass& pass = passes[i];
        keep[i] = std::any_of(pass.writes.begin(), pass.writes.end(),
                              [&](const PassTarget& t) { return is_output(t) || touches(needed, t); });
        if (keep[i]) needed.insert(needed.end(), pass.reads.begin(), pass.reads.end());
    }
    std::vector<Pass> kept;
    for (std::size_t i = 0; i < passes.size(); ++i)
        if (keep[i]) kept.push_back(std::move(passes[i]));
    return kept;
}

std::vector<std::size_t> pool_slots(const std::vector<Pass>& passes, const std::vector<glm::ivec2>& sizes) {
    std::vector<std::size_t> slots(sizes.size(), 0);
    std::vector<glm::ivec2> slot_sizes;
    std::vector<bool> slot_free;
    auto last_read = [&passes](std::uint64_t transient) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < passes.size(); ++i)
            if (touches(passes[i].reads, PassTarget{Kind::Transient, transient})) last = i;
        return last;
    };
    std::vector<bool> assigned(sizes.size(), false);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        for (const PassTarget& written : passes[i].writes) {
            if (written.kind != Kind::Transient || assigned[written.key]) continue;
            const glm::ivec2 size = sizes[written.key];
            std::size_t slot = 0;
            while (slot < slot_sizes.size() && !(slot_free[slot] && slot_sizes[slot] == size)) ++slot;
            if (slot == slot_sizes.size()) {
                slot_sizes.push_back(size);
                slot_free.push_back(true);
            }
            slot_free[slot] = false;
            slots[written.key] = slot;
            assigned[written.key] = true;
        }
        for (std::size_t t = 0; t < sizes.size(); ++t)
            if (assigned[t] && last_read(t) == i) slot_free[slots[t]] = true;
    }
    return slots;
}

}  // namespace quill::render
