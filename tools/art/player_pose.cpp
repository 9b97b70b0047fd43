#include "art/player_pose.h"

#include <cmath>

namespace duskmire::art {

namespace {

constexpr float pi = 3.14159265F;
constexpr float hip_x = 32.0F;
constexpr float ground_ankle = 59.0F;
constexpr Vec2 shoulder{32.0F, 36.0F};

float ease(float t) { return t * t * (3.0F - 2.0F * t); }

// One leg through the walk cycle, phase in [0, 1): planted and sliding back for the first
// half, then lifted and swung forward.
Vec2 walk_foot(float phase) {
    constexpr float reach = 5.0F;
    if (phase < 0.5F) {
        const float t = phase / 0.5F;
        return {hip_x + reach - 2.0F * reach * t, ground_ankle};
    }
    const float t = (phase - 0.5F) / 0.5F;
    return {hip_x - reach + 2.0F * reach * ease(t), ground_ankle - 4.0F * std::sin(pi * t)};
}

// The arm swings against the leg on its side.
Vec2 walk_hand(float phase, float bob) {
    const float swing = std::cos(2.0F * pi * phase);  // +1 when that side's foot is forward
    const float angle = -0.6F * swing;
    return {shoulder.x + 9.5F * std::sin(angle) + 1.0F, shoulder.y + bob + 9.5F * std::cos(angle)};
}

}  // namespace

PlayerPose blend(const PlayerPose& a, const PlayerPose& b, float t) {
    auto f = [t](float x, float y) { return x + (y - x) * t; };
    return PlayerPose{f(a.bob, b.bob),
                      lerp(a.near_foot, b.near_foot, t),
                      lerp(a.far_foot, b.far_foot, t),
                      lerp(a.near_hand, b.near_hand, t),
                      lerp(a.far_hand, b.far_hand, t),
                      f(a.scarf_lift, b.scarf_lift),
                      f(a.hair_lift, b.hair_lift)};
}

PlayerPose idle_pose() { return PlayerPose{}; }

PlayerPose walk_pose(int frame) {
    // Lowest just after each foot lands, highest while the legs pass each other.
    static constexpr float bobs[10] = {0, 1, 0, -1, 0, 0, 1, 0, -1, 0};
    const float phase = static_cast<float>(frame) / 10.0F;
    PlayerPose pose;
    pose.bob = bobs[frame];
    pose.near_foot = walk_foot(phase);
    pose.far_foot = walk_foot(std::fmod(phase + 0.5F, 1.0F));
    pose.near_hand = walk_hand(phase, pose.bob);
    pose.far_hand = walk_hand(phase + 0.5F, pose.bob);
    pose.scarf_lift = 0.5F + 0.5F * std::sin(2.0F * pi * phase * 2.0F);
    return pose;
}

PlayerPose jump_pose(int frame) {
    PlayerPose pose;
    pose.bob = -1.0F;
    pose.near_foot = {hip_x + 4.5F, 53.0F};  // knee drawn up
    pose.far_foot = {hip_x - 3.5F, 58.0F};   // pushing off
    // Reaching forwards and swinging the other arm back, clear of the face.
    pose.near_hand = {shoulder.x + 9.0F, shoulder.y - 1.0F - static_cast<float>(frame)};
    pose.far_hand = {shoulder.x - 7.0F, shoulder.y - 2.0F + static_cast<float>(frame)};
    pose.scarf_lift = frame == 0 ? -1.0F : -0.6F;
    pose.hair_lift = -0.5F;
    return pose;
}

PlayerPose fall_pose(int frame) {
    const float flail = frame == 0 ? 0.0F : 1.0F;
    PlayerPose pose;
    pose.bob = 0.0F;
    pose.near_foot = {hip_x + 3.0F - flail, 58.0F - flail};
    pose.far_foot = {hip_x - 2.5F + flail, 59.0F};
    // Both arms thrown up and out, flapping between the two frames.
    pose.near_hand = {shoulder.x + 11.0F, shoulder.y - 5.0F + flail};
    pose.far_hand = {shoulder.x - 9.0F, shoulder.y - 9.0F - flail};
    pose.scarf_lift = 1.0F - 0.3F * flail;
    pose.hair_lift = 1.0F;
    return pose;
}

PlayerPose fall_start_pose(int frame) {
    return blend(jump_pose(1), fall_pose(0), (static_cast<float>(frame) + 1.0F) / 4.0F);
}

}  // namespace duskmire::art
