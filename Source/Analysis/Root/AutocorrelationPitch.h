#pragma once

#include <vector>

namespace Thudlantern
{
struct AutocorrelationEstimate
{
    double frequency = 0.0; // sampleRate / lag; 0 when the rate leaves no lag range
    int lag = 0;            // the winning lag in samples; 0 without a lag range
    bool atEdge = false;    // the winning lag is the shortest or the longest searched
};

// Pitch of one Hann-windowed frame from the lag (30 Hz to 120 Hz) with the largest
// autocorrelation, each lag normalised by its number of products. Owned by one thread at a time;
// the workspace is sized once in the constructor.
class AutocorrelationPitch
{
public:
    static constexpr double kLowestHz = 30.0;
    static constexpr double kHighestHz = 120.0;

    AutocorrelationPitch (int frameLength, double sampleRate);

    int minLag() const noexcept { return shortestLag; }
    int maxLag() const noexcept { return longestLag; }

    // windowed: frameLength samples, already multiplied by the Hann window.
    AutocorrelationEstimate estimate (const float* windowed) noexcept;

private:
    int frameLength;
    double sampleRate;
    int shortestLag;
    int longestLag;
    std::vector<double> frame; // the windowed frame widened once, so the products are exact
    std::vector<double> sums;  // one per lag, shortest first
};
} // namespace Thudlantern
