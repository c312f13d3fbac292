# Precompiled headers: the JUCE headers nearly every one of our sources includes, parsed once per
# variant by the shared-code library (Source/CMakeLists.txt) and reused by every test, tool and
# benchmark that uses it (cmake/SharedCode.cmake), instead of once for every source. They are only
# a speed-up: THUDLANTERN_PCH=OFF builds the same code without them.
option(THUDLANTERN_PCH "Precompile the JUCE headers for our sources" ON)
set(THUDLANTERN_PRECOMPILED_HEADERS
  <juce_audio_processors/juce_audio_processors.h>
  <juce_audio_formats/juce_audio_formats.h>
  <juce_dsp/juce_dsp.h>)
