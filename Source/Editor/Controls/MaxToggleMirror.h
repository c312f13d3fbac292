#pragma once

#include "Quillforge/Kit/Buttons/CubeToggle.h"

class ThudlanternProcessor;

namespace Thudlantern
{
// The max toggle has no parameter behind it: max mode is the processor's. A click toggles it there,
// and the toggle shows what the processor then holds; a change made elsewhere (the host, the
// status row's A/B actions, a loaded state) reaches the toggle on the window's next timer step.
// Message thread only.
class MaxToggleMirror
{
public:
    MaxToggleMirror (ThudlanternProcessor&, Quillforge::CubeToggle&);
    ~MaxToggleMirror();

    // True when the toggle had to follow the processor.
    bool follow();

private:
    void show (bool on);

    ThudlanternProcessor& processor;
    Quillforge::CubeToggle& toggle;
    bool shown = false; // what the toggle was last set to
};
} // namespace Thudlantern
