// The Team Fight bots' bodies moved by their animators: motion and hits into parameters and
// triggers, the pose into the bones, the spine and head bent toward the aim.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "bots/tdm_bots_bodies.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// At this rate the direction goes from standing (0, 0) to a full unit step in 0.25 s, and from
// forward to backward, a distance of 2, in 0.5 s.
constexpr float DIRECTION_RATE = 4.0f;  // units per second
constexpr float TURN_RATE = 4.0f;
constexpr float PITCH_RATE = 3.0f;  // rad/s
constexpr float PITCH_LIMIT = 1.2f;
constexpr float SPINE_SHARE = 0.35f;
constexpr float HEAD_LOWEST = -0.43633232f;  // -25 degrees
constexpr float HEAD_HIGHEST = 0.78539816f;  // 45 degrees
// A threshold, not the speed a jump gives: a bot that leaves the ground rising no faster than
// this, as when it walks off a ledge, does not trigger "Jump".
constexpr float JUMP_SPEED = 1.0f;
constexpr float STANDING_SPEED = 0.01f;
constexpr double POSE_TRACE_EVERY = 2.0;
constexpr double ANIM_TRACE_EVERY = 1.0;
constexpr float POSE_TRACE_DISTANCE = 0.3f;
// The point the arms tilt about, in the same space as the weapon model's translation.
constexpr glm::vec3 ARMS_PIVOT{0.0f, 1.375f, 0.0f};
const glm::vec3 X_AXIS{1.0f, 0.0f, 0.0f};

// Parent before child: chain_paths joins the names in this order and bend_spine adds up the
// transforms in it, so reordering breaks both.
constexpr std::array<std::string_view, 7> CHAIN{"royale_player_root_bone", "rp_pelvis_bone", "rp_spine_00", "rp_spine_01",
                                                "rp_spine_02",             "rp_spine_03",    "rp_head_bone"};
constexpr std::string_view UPPER_SPINE = "rp_spine_03";
constexpr std::array<std::string_view, 3> DAMAGE_TRIGGERS{"TakeDamage", "TakeDamage2", "TakeDamage3"};

// The seven paths, each the one before with the next name.
const std::array<std::string, CHAIN.size()>& chain_paths() {
    // Built on the first call and kept, since bend_spine asks for the paths for each bot and
    // frame. The third one is "royale_player_root_bone/rp_pelvis_bone/rp_spine_00"; they have to
    // match the keys of animator.bones exactly.
    static const auto paths = [] {
        std::array<std::string, CHAIN.size()> out;
        std::string path;
        for (std::size_t i = 0; i < CHAIN.size(); ++i) {
            path += (i == 0 ? "" : "/") + std::string(CHAIN[i]);
            out[i] = path;
        }
        return out;
    }();
    return paths;
}

ecs::Entity bone_entity(animator::BoneId id) {
    // The low 32 bits are the entity's first field, the high 32 its second. This has to stay the
    // inverse of Entity::bits(), which bend_spine uses to look a bone up in the rest pose.
    return ecs::Entity{static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32)};
}

float step_toward(float from, float to, float max_step) {
    const float gap = to - from;
    // Returns the target itself once it is within reach, so the value settles there instead of
    // swinging around it.
    return std::abs(gap) <= max_step ? to : from + std::copysign(max_step, gap);
}

glm::vec2 step_toward(glm::vec2 from, glm::vec2 to, float max_step) {
    const glm::vec2 gap = to - from;
    const float length = glm::length(gap);
    // With equal points the length is 0 and the first branch answers, so for a step of 0 or more
    // the division never sees a zero length.
    return length <= max_step ? to : from + gap * (max_step / length);
}

glm::vec2 wanted_direction(glm::vec3 velocity, float yaw) {
    const glm::vec3 flat{velocity.x, 0.0f, velocity.z};
    // Below 0.7 m/s (a tenth of RUN_SPEED) the bot counts as standing, so tiny drifts give no
    // direction.
    if (glm::length(flat) / RUN_SPEED < 0.1f) return glm::vec2(0.0f);
    // The sideways axis is -x at yaw 0, as BodyAnim::move_dir defines it: there a velocity of (0,
    // 0, 5) gives (0, 1) and (-5, 0, 0) gives (1, 0).
    const glm::vec3 right{-std::cos(yaw), 0.0f, std::sin(yaw)};
    const glm::vec3 forward{std::sin(yaw), 0.0f, std::cos(yaw)};
    const glm::vec2 along{glm::dot(flat, right), glm::dot(flat, forward)};
    const float length = glm::length(along);
    // The negated test also catches a velocity that is not a number, which slips past the speed
    // test above because comparisons with it are false.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec2(0.0f);
    return along / length;
}

// True in the frame that has just passed a multiple of `every`: with 2 s and a dt of 0.016, an
// elapsed time of 4.01 leaves 0.01 and fires, the next frame leaves 0.026 and does not. It needs
// an elapsed time that already includes dt.
bool trace_frame(float dt, double elapsed, double every) { return dt > std::fmod(elapsed, every); }

void write_pose(const animator::Pose& pose, ecs::Query<ecs::Transform&>& transforms) {
    for (const auto& [id, bone] : pose) {
        auto found = transforms.get(bone_entity(id));
        // A bone whose entity has no transform any more is skipped. Scale is not written either,
        // so the bones keep their own.
        if (!found) continue;
        auto& transform = std::get<0>(*found);
        transform->rotation = bone.rotation;
        transform->translation = bone.translation;
    }
}

// TRWK_BOT_CLIP: "name" or "name,seconds"; the seconds are the game clock's without a number.
animator::Pose fixed_clip_pose(const animator::Animator& animator, const animator::AnimLibrary& library, std::string_view value,
                               double elapsed) {
    const std::size_t comma = value.find(',');
    const std::string_view name = value.substr(0, comma);
    float seconds = static_cast<float>(elapsed);
    if (comma != std::string_view::npos) {
        const std::string_view number = value.substr(comma + 1);
        float read = 0.0f;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), read);
        // The whole text after the comma must be a finite number; "1.5x" or "inf" leaves the game
        // clock in charge.
        if (error == std::errc() && end == number.data() + number.size() && std::isfinite(read)) seconds = read;
    }
    // Bones without a track in the clip stay at rest, and an unknown clip name gives the plain
    // rest pose.
    animator::Pose pose = animator.rest_pose;
    const auto clip = library.clips.find(name);
    if (clip == library.clips.end()) return pose;
    const float length = clip->second.length;
    float t = 0.0f;
    if (length > 0.0f) {
        t = std::fmod(seconds, length);
        // fmod keeps the sign of its first argument, so -0.5 s in a 2 s clip becomes 1.5 s.
        if (t < 0.0f) t += length;
    }
    // Tracks are sampled by frame, not by second: 1.5 s at 30 fps is position 45. A rate below 1
    // counts as 1.
    const float position = std::max(std::max(clip->second.fps, 1.0f) * t, 0.0f);
    for (const animator::Track& track : clip->second.tracks) {
        const auto bone = animator.bones.find(track.path);
        if (bone == animator.bones.end()) continue;
        animator::BonePose& entry = pose[bone->second];
        entry = animator::sample_track(track, entry, position);
    }
    return pose;
}

glm::quat rotation_without_scale(const glm::mat3& m) {
    // The columns are brought to unit length first because quat_cast expects a pure rotation; a
    // scaled bone would otherwise distort the result.
    return glm::normalize(glm::quat_cast(glm::mat3(glm::normalize(m[0]), glm::normalize(m[1]), glm::normalize(m[2]))));
}

// A model-space frame walked down the chain: a position and a rotation-and-scale.
struct Frame {
    glm::vec3 position{0.0f};
    glm::mat3 basis{1.0f};
    void add(glm::vec3 translation, const glm::quat& rotation, glm::vec3 scale) {
        // The translation is in the parent's space, so it has to be applied before the basis takes
        // in this bone's own rotation and scale.
        position += basis * translation;
        basis = basis * glm::mat3_cast(rotation) * glm::mat3(glm::vec3(scale.x, 0, 0), glm::vec3(0, scale.y, 0), glm::vec3(0, 0, scale.z));
    }
};

void bend_spine(const animator::Animator& animator, std::optional<ecs::Entity> arms, float pitch, ecs::Query<ecs::Transform&>& transforms) {
    std::array<ecs::Entity, CHAIN.size()> bones;
    for (std::size_t i = 0; i < CHAIN.size(); ++i) {
        const auto found = animator.bones.find(chain_paths()[i]);
        // All seven bones are looked up before anything is written, so a skeleton lacking one is
        // left unbent, not half bent.
        if (found == animator.bones.end()) return;
        bones[i] = bone_entity(found->second);
    }
    // `animated` follows the bones with their bends, `rest` the same chain in the rest pose; their
    // difference at the upper spine is how far the animation has carried the shoulders.
    Frame animated;
    Frame rest;
    for (std::size_t i = 0; i < CHAIN.size(); ++i) {
        auto found = transforms.get(bones[i]);
        if (!found) return;
        auto& transform = std::get<0>(*found);
        const float angle = bend_angle(CHAIN[i], pitch);
        if (angle != 0.0f) {
            const glm::quat parent = rotation_without_scale(animated.basis);
            const glm::quat turn = glm::angleAxis(-angle, X_AXIS);
            // Turns the bone about the model's x axis, expressed in its parent's space, on top of
            // the rotation it has now. A positive pitch tilts +z toward +y. The parent frame
            // already holds the bends further down, so the bends add up along the chain.
            transform->rotation = glm::normalize(glm::inverse(parent) * turn * parent * transform.read().rotation);
        }
        const ecs::Transform& now = transform.read();
        // Read after the bend, so that the bones above start from the bent frame.
        animated.add(now.translation, now.rotation, now.scale);
        if (const auto at_rest = animator.rest_pose.find(bones[i].bits()); at_rest != animator.rest_pose.end())
            rest.add(at_rest->second.translation, at_rest->second.rotation, now.scale);
        if (CHAIN[i] != UPPER_SPINE || !arms) continue;
        auto arms_transform = transforms.get(*arms);
        if (!arms_transform) continue;
        // The arms take the whole pitch at once, while the spine bones below them share only 0.35
        // of it.
        const glm::quat tilt = glm::angleAxis(-pitch, X_AXIS);
        auto& held = std::get<0>(*arms_transform);
        held->rotation = tilt;
        // The last two terms keep ARMS_PIVOT in place under the tilt; the first then moves the
        // arms along with the upper spine.
        held->translation = (animated.position - rest.position) + ARMS_PIVOT - tilt * ARMS_PIVOT;
    }
}

void trace_pose(const animator::Animator& animator, const animator::AnimLibrary& library) {
    // Blended afresh instead of read from the bones, so the trace shows the animator's pose
    // without the aim bend.
    const animator::Pose pose = animator::blend_poses(animator, library);
    for (const auto& [path, id] : animator.bones) {
        const auto now = pose.find(id);
        const auto rest = animator.rest_pose.find(id);
        if (now == pose.end() || rest == animator.rest_pose.end()) continue;
        const glm::vec3 t = now->second.translation;
        const glm::quat q = now->second.rotation;
        const bool finite = std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
                            std::isfinite(q.z) && std::isfinite(q.w);
        if (finite && !(glm::distance(t, rest->second.translation) > POSE_TRACE_DISTANCE)) continue;
        quill::log::info("pose {}: rest {:.2} now {:.2} rot {:.2}", path, rest->second.translation, t, glm::vec4(q.x, q.y, q.z, q.w));
    }
}

}  // namespace

float bend_angle(std::string_view bone, float pitch) {
    // For a pitch of 0.6 each spine bone gets 0.07 and the head 0.39, together the full 0.6 unless
    // the head's limits cut it.
    if (bone == "rp_spine_01" || bone == "rp_spine_02" || bone == "rp_spine_03") return SPINE_SHARE * pitch / 3.0f;
    if (bone == "rp_head_bone") return std::clamp(pitch - SPINE_SHARE * pitch, HEAD_LOWEST, HEAD_HIGHEST);
    return 0.0f;
}

void drive_body_parameters(BodyAnim& body, animator::Animator& animator, const PlayerBot& bot, BotVitals& vitals, float dt,
                           double elapsed, bool simulate_hits) {
    const float speed = glm::length(glm::vec2(bot.velocity.x, bot.velocity.z));
    body.move_dir = step_toward(body.move_dir, wanted_direction(bot.velocity, bot.yaw), DIRECTION_RATE * dt);

    // Wraps the yaw change into -PI to PI, so crossing the seam is a small turn: from 3.1 to -3.1
    // gives about 0.083, not -6.2.
    float delta = std::fmod(bot.yaw - body.last_yaw + PI, 2.0f * PI);
    if (delta < 0.0f) delta += 2.0f * PI;
    delta -= PI;
    body.last_yaw = bot.yaw;
    const float degrees = delta * 180.0f / PI;
    // Half a turn per second is full deflection, with the sign reversed: yaw growing by 90 degrees
    // per second aims for -0.5. The division needs dt above 0, which animate_bot_bodies ensures.
    body.turn = step_toward(body.turn, std::clamp(-degrees / dt / 180.0f, -1.0f, 1.0f), TURN_RATE * dt);
    // Reaches its cap of 2 at 40 degrees per second.
    const float turn_rate = std::min(std::abs(degrees) * 0.05f / dt, 2.0f);

    animator.params["MovingSpeed"] = speed;
    animator.params["MovingDirectionX"] = body.move_dir.x;
    animator.params["MovingDirectionY"] = body.move_dir.y;
    animator.params["MovingRotationX"] = body.turn;
    animator.params["RotationSpeed"] = speed > STANDING_SPEED ? 0.0f : turn_rate;
    animator.params["IsGrounded"] = bot.grounded ? 1.0f : 0.0f;
    // Short losses of ground contact, up to 0.35 s, keep the grounded state.
    animator.params["State"] = !bot.grounded && bot.air_time > AIRBORNE_STATE ? 3.0f : 0.0f;

    // Compares with the last frame's contact, so was_grounded may only be updated afterwards.
    if (body.was_grounded && !bot.grounded && bot.velocity.y > JUMP_SPEED) animator.triggers.emplace("Jump");
    body.was_grounded = bot.grounded;

    if (simulate_hits && trace_frame(dt, elapsed, SIMULATED_HIT_EVERY)) vitals.flinch_timer = FLINCH_TIME;
    // Only a rise counts: the timer running down triggers nothing, while one raised from 0.1 back
    // to 0.27 in mid-flinch triggers again.
    if (vitals.flinch_timer > body.last_flinch) {
        const float u = next_draw(vitals.rng);
        // A draw of 0.5 gives 1.5, so index 1, "TakeDamage2"; the minimum keeps the index inside
        // the array.
        const auto k = std::min(static_cast<std::size_t>(std::floor(u * 3.0f)), DAMAGE_TRIGGERS.size() - 1);
        animator.triggers.emplace(DAMAGE_TRIGGERS[k]);
    }
    body.last_flinch = vitals.flinch_timer;
}

void animate_bot_bodies(ecs::Res<app::GameTime> time, ecs::Res<TdmBotOptions> options, ecs::Option<ecs::Res<TdmConfig>> config,
                        ecs::Query<const PlayerBot&, BotVitals&, BodyAnim&, animator::Animator&> bodies,
                        ecs::Query<ecs::Transform&> transforms) {
    const float dt = static_cast<float>(time->delta);
    if (!(dt > 0.0f) || !config || !config->body_animator) return;
    const std::shared_ptr<const animator::AnimLibrary> library = config->body_animator;
    const double elapsed = time->elapsed;
    const bool trace_poses = options->trace_pose && trace_frame(dt, elapsed, POSE_TRACE_EVERY);
    const bool trace_anims = options->trace_anim && trace_frame(dt, elapsed, ANIM_TRACE_EVERY);
    for (auto [bot, vitals_mut, body_mut, animator_mut] : bodies) {
        // No bones means the animator is not bound yet; dead bodies are posed by pose_dead_bots.
        if (animator_mut.read().bones.empty() || vitals_mut.read().health <= 0.0f) continue;
        BodyAnim& body = *body_mut;
        animator::Animator& animator = *animator_mut;
        // Runs before the switches below, so parameters, triggers and the flinch draw go on even
        // when no pose is written.
        drive_body_parameters(body, animator, bot, *vitals_mut, dt, elapsed, options->bot_hit);
        if (options->no_body_anim) continue;
        if (options->bot_clip) {
            write_pose(fixed_clip_pose(animator, *library, *options->bot_clip, elapsed), transforms);
            continue;
        }
        animator::step_animator(animator, *library, dt);
        // Has to come before bend_spine, which turns the bones from their current rotation:
        // without a fresh pose each frame the bends would pile up.
        write_pose(animator::blend_poses(animator, *library), transforms);
        // Without a target the spine eases back to level, at PITCH_RATE from the 1.2 limit in 0.4
        // s.
        const float wanted = bot.target ? std::clamp(bot.aim_pitch, -PITCH_LIMIT, PITCH_LIMIT) : 0.0f;
        body.spine_pitch = step_toward(body.spine_pitch, wanted, PITCH_RATE * dt);
        bend_spine(animator, bot.weapon_model, body.spine_pitch, transforms);
        if (trace_poses) trace_pose(animator, *library);
        if (trace_anims)
            quill::log::info("bot anim {}: {} speed={:.1} dir={:.2} rotX={:.2} grounded={}", team_name(vitals_mut.read().team),
                      animator::current_state_name(animator, *library).value_or("-"),
                      glm::length(glm::vec2(bot.velocity.x, bot.velocity.z)), body.move_dir, body.turn, bot.grounded);
    }
}

}  // namespace tdm_bots
