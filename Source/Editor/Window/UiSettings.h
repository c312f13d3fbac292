#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Thudlantern
{
// The window scale the user last chose by dragging the corner, kept per user in a small XML file that
// every plug-in instance in every process shares, in both plug-in formats:
//   <ThudlanternUI version="1" scale="0.8000"/>
// after the XML header, CR LF line ends.

// (user application data)/Quillforge/Thudlantern/ui.xml
juce::File getSettingsFile();

// The same under any folder standing in for the user's application data folder, so that tests
// never touch the user's own file.
juce::File getSettingsFile (const juce::File& applicationDataFolder);

// The name of the machine-wide lock that guards `file`: derived from its path, so writers of
// different files (a test's throw-away folder, another user's) never wait for each other. On Linux
// the lock is a file that outlives the process; tests use the name to tidy up after themselves.
juce::String settingsLockName (const juce::File& file);

// Nothing, at once, unless the file is a regular file of at most 4096 bytes holding our element
// with a plain number in range; otherwise the saved scale clamped to 0.45 ... 3. Never reports: a
// bad file (or a folder, a pipe, a device in its place) just means the default scale.
std::optional<float> loadSavedScale (const juce::File& file);

// Writes `scale` with four decimals. False, with the previous file left as it was, when the scale is
// out of range or not finite, the folder cannot be made, something other than a regular file is in
// the file's place, another writer holds the file for too long, or the write or the rename fails.
bool saveScale (const juce::File& file, float scale);

// The scale the window opens at on a display whose user area is the given size in logical pixels
// (0 x 0 when there is no display): the saved scale, or 0.8, shrunk to fit the display.
float chooseStartupScale (int userAreaWidth, int userAreaHeight, std::optional<float> saved);

struct WindowSize
{
    int width = 0, height = 0;
};

// The window's size in logical pixels at `scale`.
WindowSize windowSizeForScale (float scale);
} // namespace Thudlantern
