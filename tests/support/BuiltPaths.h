#pragma once

// Where the programs and bundles a test starts were built. The test sources compile once and link
// into the plain and the sanitized test programs, and each of those runs the programs and bundles
// of its own build, so the paths are not compiled into the tests: each test program compiles
// BuiltPaths.cpp with its own. A path the program was not given is empty. The bundles' and the
// Standalone's paths give way to THUDLANTERN_TEST_VST3_BUNDLE, THUDLANTERN_TEST_LV2_BUNDLE and
// THUDLANTERN_TEST_STANDALONE when those are set: the release checks run the hosted tests on the
// copies a package or the installer installed.
namespace Thudlantern::Testing::Built
{
extern const char* const vst3Bundle;
extern const char* const lv2Bundle;
extern const char* const standalone;
extern const char* const renderTool;
extern const char* const demoGenTool;
extern const char* const artTool;
extern const char* const snapshotTool;
extern const char* const galleryTool;
extern const char* const displayPictureTool;
extern const char* const lv2DescribeTool;
extern const char* const statsCounter;
extern const char* const uiSettingsWorker;
} // namespace Thudlantern::Testing::Built
