/* JUCE's LV2 description helper loads the built plug-in and exits without unloading it; in a
   build with the sanitizers' runtime linked in, that exit is no leak to report. */
const char* __asan_default_options (void);
const char* __asan_default_options (void) { return "detect_leaks=0"; }
