# Thread sanitizer for the whole build, JUCE's modules included, so that races
# between the audio, analyser and message threads show up in the tests. Use a
# separate build directory: every object is compiled differently.
option(THUDLANTERN_TSAN "Build everything with the thread sanitizer" OFF)

if(THUDLANTERN_TSAN)
  if(MSVC)
    message(FATAL_ERROR "THUDLANTERN_TSAN needs GCC or Clang")
  endif()
  add_compile_options(-fsanitize=thread -g -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  message(STATUS "Thread sanitizer enabled")
endif()
