#pragma once

namespace Thudlantern
{
// Which vector width lagSums may use. The widest the processor has is the default; the others
// exist so the narrower paths (the only ones on some builds) can be checked on any machine.
enum class LagSumKernel
{
    widest,
    sse2,
    scalar
};

// sums[L - firstLag] = sum over k < frameLength - L of frame[k + L] * frame[k], for every lag L in
// firstLag ... lastLag (1 <= firstLag <= lastLag <= frameLength - 1).
//
// Every sum adds its products in ascending k, exactly as a plain loop per lag does, so the results
// are bit-identical to that loop whatever the instruction set; the speed comes from summing many
// lags side by side. The frame holds widened floats, which makes each product exact. Pure; any
// thread.
void lagSums (const double* frame, int frameLength, int firstLag, int lastLag, double* sums,
              LagSumKernel kernel = LagSumKernel::widest) noexcept;
} // namespace Thudlantern
