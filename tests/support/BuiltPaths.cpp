/*
 * Defines the path constants that tests use to find the programs and bundles they start. Each path
 * comes from a macro that the build may set to a string literal, with an empty string as the
 * fallback. The two bundles and the Standalone also pass through builtOrInstalled, which lets an
 * environment variable replace the built path when the program starts.
 */
#include "BuiltPaths.h"

#ifndef THUDLANTERN_BUILT_VST3
// The fallback keeps this source compiling in a program that was not given the path; a test sees
// that as an empty string, not a null pointer.
#define THUDLANTERN_BUILT_VST3 ""
#endif
#ifndef THUDLANTERN_BUILT_LV2
#define THUDLANTERN_BUILT_LV2 ""
#endif
#ifndef THUDLANTERN_BUILT_STANDALONE
#define THUDLANTERN_BUILT_STANDALONE ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_RENDER
#define THUDLANTERN_BUILT_THUDLANTERN_RENDER ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_DEMO_GEN
#define THUDLANTERN_BUILT_THUDLANTERN_DEMO_GEN ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_ART
#define THUDLANTERN_BUILT_THUDLANTERN_ART ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_SNAPSHOT
#define THUDLANTERN_BUILT_THUDLANTERN_SNAPSHOT ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_GALLERY
#define THUDLANTERN_BUILT_THUDLANTERN_GALLERY ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_DISPLAY_PICTURE
#define THUDLANTERN_BUILT_THUDLANTERN_DISPLAY_PICTURE ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_LV2_DESCRIBE
#define THUDLANTERN_BUILT_THUDLANTERN_LV2_DESCRIBE ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_STATS_COUNTER
#define THUDLANTERN_BUILT_THUDLANTERN_STATS_COUNTER ""
#endif
#ifndef THUDLANTERN_BUILT_THUDLANTERN_UI_SETTINGS_WORKER
#define THUDLANTERN_BUILT_THUDLANTERN_UI_SETTINGS_WORKER ""
#endif

#include <cstdlib>

namespace
{
// The release checks run the hosted tests again on an installed copy of a bundle or the Standalone
// (where a package or the installer put it), named in this variable, instead of the one the build
// made.
const char* builtOrInstalled (const char* variable, const char* built)
{
    const char* installed = std::getenv (variable);
    // A variable that is set but empty counts as unset. The result may point into the environment
    // itself, so the variable must not be changed while the path is in use.
    return installed != nullptr && *installed != '\0' ? installed : built;
}
} // namespace

namespace Thudlantern::Testing::Built
{
// Read once during static initialisation: setting the variable later has no effect, and another
// source's static initialiser may still see null here.
const char* const vst3Bundle = builtOrInstalled ("THUDLANTERN_TEST_VST3_BUNDLE", THUDLANTERN_BUILT_VST3);
const char* const lv2Bundle = builtOrInstalled ("THUDLANTERN_TEST_LV2_BUNDLE", THUDLANTERN_BUILT_LV2);
const char* const standalone = builtOrInstalled ("THUDLANTERN_TEST_STANDALONE", THUDLANTERN_BUILT_STANDALONE);
// From here on the values are plain literals, set before any code runs.
const char* const renderTool = THUDLANTERN_BUILT_THUDLANTERN_RENDER;
const char* const demoGenTool = THUDLANTERN_BUILT_THUDLANTERN_DEMO_GEN;
const char* const artTool = THUDLANTERN_BUILT_THUDLANTERN_ART;
const char* const snapshotTool = THUDLANTERN_BUILT_THUDLANTERN_SNAPSHOT;
const char* const galleryTool = THUDLANTERN_BUILT_THUDLANTERN_GALLERY;
const char* const displayPictureTool = THUDLANTERN_BUILT_THUDLANTERN_DISPLAY_PICTURE;
const char* const lv2DescribeTool = THUDLANTERN_BUILT_THUDLANTERN_LV2_DESCRIBE;
const char* const statsCounter = THUDLANTERN_BUILT_THUDLANTERN_STATS_COUNTER;
const char* const uiSettingsWorker = THUDLANTERN_BUILT_THUDLANTERN_UI_SETTINGS_WORKER;
} // namespace Thudlantern::Testing::Built
