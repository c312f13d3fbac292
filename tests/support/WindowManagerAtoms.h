#pragma once

// A bare virtual X server has no window manager, so the window-manager atoms JUCE only looks up
// (never creates) do not exist, and the first window it opens fails with BadAtom. Creating them
// once on the server, as any window manager would, lets tests open real windows there. Does
// nothing where there is no X server.

namespace Thudlantern::Testing
{
void internWindowManagerAtoms();
} // namespace Thudlantern::Testing
