# Two builds of our code in one tree: the plain one, which ships and runs the tests, and with
# THUDLANTERN_SANITIZED a second one under the address and undefined-behaviour sanitizers, which
# runs the same tests again. The test sources themselves compile once and link into both; what is
# compiled twice is the code under test: ours, and JUCE's core, data structures and graphics (the
# XML reader behind state loading and the image decoders). JUCE's other modules are not ours and
# are most of the compile time, so both builds link one uninstrumented copy of them.
option(THUDLANTERN_SANITIZED "Also build the sanitized programs and tests (label 'sanitized')" OFF)
option(THUDLANTERN_WERROR "Treat warnings in our own code as errors" OFF)

if(THUDLANTERN_SANITIZED AND MSVC)
  message(FATAL_ERROR "THUDLANTERN_SANITIZED needs GCC or Clang")
endif()

# -O1 keeps the instrumented code quick to compile and still quick enough to run the suite; the
# vptr check stays on, although it is the costliest to compile, because it catches calls through
# destroyed components.
set(THUDLANTERN_SANITIZER_COMPILE_OPTIONS
  -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g1 -O1)
set(THUDLANTERN_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined)

# The name of a target's sanitized twin: Thudlantern_VST3 -> Thudlantern_sanitized_VST3,
# anything else -> <name>_sanitized.
function(thudlantern_sanitized_name out name)
  if(name MATCHES "^Thudlantern(_(VST3|LV2|Standalone|AAX))?$")
    string(REGEX REPLACE "^Thudlantern" "Thudlantern_sanitized" twin "${name}")
  else()
    set(twin "${name}_sanitized")
  endif()
  set(${out} "${twin}" PARENT_SCOPE)
endfunction()

# The variants to build: "" always, "_sanitized" when enabled.
if(THUDLANTERN_SANITIZED)
  set(THUDLANTERN_VARIANTS plain sanitized)
else()
  set(THUDLANTERN_VARIANTS plain)
endif()

# Maps a list of targets to their twins in a variant; a target without a twin stays as it is
# (GoogleTest, the test support objects, system libraries).
function(thudlantern_variant_targets out variant)
  set(result "")
  foreach(item IN LISTS ARGN)
    if(variant STREQUAL "sanitized")
      thudlantern_sanitized_name(twin "${item}")
      if(TARGET "${twin}")
        set(item "${twin}")
      endif()
    endif()
    list(APPEND result "${item}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(thudlantern_variant_name out name variant)
  if(variant STREQUAL "sanitized")
    thudlantern_sanitized_name(name "${name}")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

function(thudlantern_sanitize target)
  target_compile_options(${target} PRIVATE ${THUDLANTERN_SANITIZER_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${THUDLANTERN_SANITIZER_LINK_OPTIONS})
endfunction()

# A sanitized program also carries the sanitizers' settings (tests/sanitizers/SanitizerOptions.cpp).
function(thudlantern_sanitize_program target)
  thudlantern_sanitize(${target})
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/sanitizers/SanitizerOptions.cpp)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/sanitizers/SanitizerOptions.cpp TARGET_DIRECTORY ${target}
    PROPERTY COMPILE_DEFINITIONS THUDLANTERN_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp")
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/sanitizers/SanitizerOptions.cpp TARGET_DIRECTORY ${target}
    PROPERTY SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# A library of our code that links the shared code: built once per variant, sanitized in the
# sanitized one. LINK names plain targets; each variant links the matching twins.
#   thudlantern_library(<name> SOURCES ... [LINK ...] [PUBLIC_INCLUDES ...] [PRIVATE_INCLUDES ...] [NO_SHARED_CODE])
function(thudlantern_library name)
  cmake_parse_arguments(ARG "NO_SHARED_CODE" "" "SOURCES;LINK;PUBLIC_INCLUDES;PRIVATE_INCLUDES" ${ARGN})
  foreach(variant IN LISTS THUDLANTERN_VARIANTS)
    thudlantern_variant_name(target ${name} ${variant})
    add_library(${target} STATIC ${ARG_SOURCES})
    thudlantern_warnings(${target})
    if(NOT ARG_NO_SHARED_CODE)
      thudlantern_use_shared_code(${target} ${variant})
    endif()
    thudlantern_variant_targets(libs ${variant} ${ARG_LINK})
    target_link_libraries(${target} PUBLIC ${libs})
    target_include_directories(${target} PUBLIC ${ARG_PUBLIC_INCLUDES} PRIVATE ${ARG_PRIVATE_INCLUDES})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(variant STREQUAL "sanitized")
      thudlantern_sanitize(${target})
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endfunction()

# A program of our code: like a library, plus the sanitized twin only when a test runs it
# (SANITIZED_TWIN).
#   thudlantern_program(<name> SOURCES ... [LINK ...] [PRIVATE_INCLUDES ...] [SANITIZED_TWIN])
function(thudlantern_program name)
  cmake_parse_arguments(ARG "SANITIZED_TWIN" "" "SOURCES;LINK;PRIVATE_INCLUDES" ${ARGN})
  set(variants plain)
  if(ARG_SANITIZED_TWIN AND THUDLANTERN_SANITIZED)
    list(APPEND variants sanitized)
  endif()
  foreach(variant IN LISTS variants)
    thudlantern_variant_name(target ${name} ${variant})
    add_executable(${target} ${ARG_SOURCES})
    thudlantern_warnings(${target})
    thudlantern_use_shared_code(${target} ${variant})
    thudlantern_variant_targets(libs ${variant} ${ARG_LINK})
    target_link_libraries(${target} PRIVATE ${libs})
    target_include_directories(${target} PRIVATE ${ARG_PRIVATE_INCLUDES})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(WIN32 AND NOT MSVC)
      # Windows hands a program its arguments in the ANSI code page, which loses any other
      # character of a file name; our programs take the wide ones (tools/common/ToolMain.h).
      target_link_options(${target} PRIVATE -municode)
    endif()
    if(variant STREQUAL "sanitized")
      thudlantern_sanitize_program(${target})
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} EXCLUDE_FROM_ALL ON
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sanitized)
    endif()
  endforeach()
endfunction()

# JUCE's modules that both variants link from one uninstrumented build (thudlantern_juce_modules).
set(THUDLANTERN_SHARED_JUCE_MODULES
  juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
  juce_dsp juce_events juce_gui_basics juce_gui_extra)

function(thudlantern_shared_juce_module_sources out)
  set(sources "")
  foreach(module IN LISTS THUDLANTERN_SHARED_JUCE_MODULES)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    list(APPEND sources ${module_sources})
  endforeach()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

function(thudlantern_all_juce_module_sources out)
  get_property(modules GLOBAL PROPERTY _juce_module_names)
  set(sources "")
  foreach(module IN LISTS modules)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    if(module_sources)
      list(APPEND sources ${module_sources})
    endif()
  endforeach()
  foreach(kind VST3 LV2 Standalone AAX utils)
    if(TARGET juce_audio_plugin_client_${kind})
      get_target_property(module_sources juce_audio_plugin_client_${kind} INTERFACE_SOURCES)
      list(APPEND sources ${module_sources})
    endif()
  endforeach()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()
