# Our own code builds warning-free; JUCE's module sources keep their own warning level. With
# THUDLANTERN_WERROR (what `make` passes) a warning in our code stops the build.
set(THUDLANTERN_WARNING_OPTIONS -Wall -Wextra)
if(THUDLANTERN_WERROR)
  list(APPEND THUDLANTERN_WARNING_OPTIONS -Werror)
endif()

function(thudlantern_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${THUDLANTERN_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE ${THUDLANTERN_WARNING_OPTIONS})
  endif()
endfunction()

function(thudlantern_source_warnings)
  if(NOT MSVC)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "${THUDLANTERN_WARNING_OPTIONS}")
  endif()
endfunction()

# Consumers of the shared-code library (tests, tools, benchmarks) see the same JUCE headers and
# configuration without compiling JUCE's modules again, and reuse its precompiled JUCE headers
# (which is why they are position-independent and hide their symbols like it: a type declared in
# the precompiled headers keeps the visibility it was compiled with). VARIANT "sanitized" links
# the sanitized twin instead.
#   thudlantern_use_shared_code(<target> [sanitized] [HOSTS_PLUGINS])
# A program that loads plug-in bundles says HOSTS_PLUGINS (see thudlantern_link_juce_audio_processors).
function(thudlantern_use_shared_code target)
  cmake_parse_arguments(ARG "HOSTS_PLUGINS" "" "" ${ARGN})
  set(shared Thudlantern)
  if("sanitized" IN_LIST ARG_UNPARSED_ARGUMENTS)
    set(shared Thudlantern_sanitized)
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "OBJECT_LIBRARY")
    target_link_libraries(${target} PRIVATE ${shared})
  endif()
  if(ARG_HOSTS_PLUGINS)
    thudlantern_link_juce_audio_processors(${target} HOSTS_PLUGINS)
  else()
    thudlantern_link_juce_audio_processors(${target})
  endif()
  thudlantern_shared_code_headers(${target} ${shared})
endfunction()

# JUCE's juce_audio_processors, which the shared-code archive leaves out, for a binary that links
# the shared code (cmake/juce_modules): the plug-in's own, without plug-in hosting, or with
# HOSTS_PLUGINS the test host library's, with the framework's VST3 and LV2 hosts. A library of ours
# leaves the choice to the binaries that link it.
function(thudlantern_link_juce_audio_processors target)
  cmake_parse_arguments(ARG "HOSTS_PLUGINS" "" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  if(ARG_HOSTS_PLUGINS)
    target_link_libraries(${target} PRIVATE thudlantern_plugin_host)
  else()
    target_link_libraries(${target} PRIVATE thudlantern_juce_audio_processors)
  endif()
endfunction()

# The shared code's headers, definitions and precompiled headers, without linking it: for objects
# that link into the plain and the sanitized programs alike.
function(thudlantern_shared_code_headers target shared)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${shared},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${shared},COMPILE_DEFINITIONS>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${shared},COMPILE_OPTIONS>)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND NOT MSVC)
    # A program's code would be compiled for a position-independent executable, which the
    # precompiled headers of a library's code do not fit.
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
  if(THUDLANTERN_PCH)
    target_precompile_headers(${target} REUSE_FROM ${shared})
  endif()
endfunction()
