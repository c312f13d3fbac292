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

# libFuzzer for the state fuzzer: every object gets the fuzzer's coverage hooks and the address
# and undefined-behaviour sanitizers, so what the fuzzer finds in JUCE's XML reader or in ours
# stops it at once. Clang only; use a build directory of its own (`make fuzz` does).
option(THUDLANTERN_FUZZ "Build the state fuzzer with libFuzzer (Clang)" OFF)

if(THUDLANTERN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "THUDLANTERN_FUZZ needs Clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  message(STATUS "State fuzzer enabled")
endif()

# The address and undefined-behaviour sanitizers are a variant of their own in the normal build
# tree: THUDLANTERN_SANITIZED in cmake/Variants.cmake.
