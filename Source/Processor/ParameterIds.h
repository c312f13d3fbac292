#pragma once

// Every parameter id and saved-state key is spelled here once; hosts store automation and
// projects under these strings, so they never change.
namespace Thudlantern::ParamIds
{
inline constexpr const char* root = "root";
inline constexpr const char* oct = "oct";
inline constexpr const char* tune = "tune";
inline constexpr const char* depth = "depth";
inline constexpr const char* width = "width";
inline constexpr const char* slope = "slope";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* releaseSync = "releaseSync";
inline constexpr const char* releaseSyncDivision = "releaseSyncDivision";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* delta = "delta";
inline constexpr const char* hpf = "hpf";
inline constexpr const char* length = "length";

// Host order.
inline constexpr const char* all[] = { root,   oct,         tune,                depth,  width,
                                       slope,  attack,      release,             releaseSync,
                                       releaseSyncDivision, bypass, delta, hpf, length };
} // namespace Thudlantern::ParamIds

namespace Thudlantern::StateKeys
{
inline constexpr const char* parameterTreeType = "PARAMS";

// Detection results stored in the parameter state tree: prefix + key.
inline constexpr const char* subPrefix = "sub_";
inline constexpr const char* punchPrefix = "punch_";
inline constexpr const char* hasPosition = "hasPosition";
inline constexpr const char* rootIndex = "rootIndex";
inline constexpr const char* octIndex = "octIndex";
inline constexpr const char* tuneSemitones = "tuneSemitones";
inline constexpr const char* statusText = "statusText";
inline constexpr const char* activeDetectionMode = "activeDetectionMode";

// The saved chunk: the live tree plus the A/B slots and the last kick spectrum.
inline constexpr const char* parameterType = "PARAM";
inline constexpr const char* parameterIdProperty = "id";
inline constexpr const char* parameterValue = "value";
inline constexpr const char* presetSlotAIsActive = "presetSlotAIsActive";
inline constexpr const char* kickSpectrumSnapshot = "kickSpectrumSnapshot";
inline constexpr const char* presetSlotA = "PresetSlotA";
inline constexpr const char* presetSlotB = "PresetSlotB";

// Max mode: on/off and the values to go back to when it ends.
inline constexpr const char* maxEnabled = "maxEnabled";
inline constexpr const char* savedDepthBeforeMax = "savedDepthBeforeMax";
inline constexpr const char* savedWidthBeforeMax = "savedWidthBeforeMax";
inline constexpr const char* savedSlopeBeforeMax = "savedSlopeBeforeMax";
} // namespace Thudlantern::StateKeys
