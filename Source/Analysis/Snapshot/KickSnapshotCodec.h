#pragma once

#include "Analysis/Snapshot/KickSpectrumFrame.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace Thudlantern
{
// The kick snapshot as saved-state text: int32 2048, float32 peak and the
// 2048 float32 bins, little-endian, in standard Base64 (10936 characters).
juce::String encodeKickSnapshot (const KickSpectrumFrame& frame);

// The saved snapshot, marked valid, or nothing when the text is not Base64,
// the count is not 2048 or fewer than 8196 bytes follow the count.
std::optional<KickSpectrumFrame> decodeKickSnapshot (const juce::String& text);
} // namespace Thudlantern
