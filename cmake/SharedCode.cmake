# How the tests, the tools and the benchmarks use the plug-in's code without compiling JUCE again:
# they link the shared-code library of their variant (cmake/Variants.cmake) and take its JUCE
# headers, definitions and precompiled headers. Each JUCE compile costs minutes on two cores, so
# JUCE's modules compile once per variant (cmake/juce_modules) and only juce_audio_processors a
# second time, with the plug-in hosts, for the programs that load our bundles.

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
