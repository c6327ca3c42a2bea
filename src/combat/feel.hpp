#pragma once
// Camera feel and hit feedback: the messages that kick the camera and mark hits.

namespace feel {

// A shot's recoil on the camera (a message).
struct ShotKick {};

// A hit or kill mark to show (a message).
struct HitMark {};

// Where a shot struck (a message).
struct ShotImpact {};

}  // namespace feel
