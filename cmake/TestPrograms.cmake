# Test programs in both variants (cmake/Variants.cmake). A program's sources compile once, plain,
# into an object library; the plain program links them with the plain code under test and, with
# THUDLANTERN_SANITIZED, a sanitized twin links the same objects with the sanitized code under
# test and the sanitized programs and bundles its tests start.
#
#   thudlantern_test_program(<name>
#     SOURCES ...            the test sources
#     LINK ...               plain targets the tests link (each variant links the matching twins)
#     RUNS ...               targets the tests start, told to the program through BuiltPaths.cpp:
#                            Thudlantern_VST3, Thudlantern_LV2, Thudlantern_Standalone, or a program
#     INCLUDES ... DEFINES ... OPTIONS ...   for the test sources
#     LABELS <label>         a CTest label for the plain tests (the twin's are labelled "sanitized")
#     TEST_PREFIX <prefix>   before each discovered test's name
#     NO_SHARED_CODE         the tests do not use JUCE or the plug-in's shared code
#     NO_DISCOVERY           the caller adds the tests itself
#     HOSTS_PLUGINS          the tests load plug-in bundles: the program links the test host
#                            library (JUCE's VST3 and LV2 hosts; tests/support/PluginFormats.h)
#     THREAD_SANITIZER_RUN   the thread-sanitizer run covers these tests: in a THUDLANTERN_TSAN
#                            tree they are labelled "tsan" and thudlantern_tsan_tests builds them)

set(THUDLANTERN_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
file(MAKE_DIRECTORY "${THUDLANTERN_TEST_HOME}")

# Every test runs with a home of its own under the build tree, so that nothing installed for the
# user (an older copy of the plug-in in ~/.lv2, say, which JUCE's LV2 host would load in place of
# the one just built) and no settings file of the user's reach the tests, and no test writes into
# the user's home.
# (One variable only: GoogleTest's discovery cannot hand on a list of them. The sanitizers'
# settings are compiled into the sanitized programs.)
set(THUDLANTERN_TEST_ENVIRONMENT "HOME=${THUDLANTERN_TEST_HOME}")

# The path a RUNS entry stands for, in a variant.
function(thudlantern_built_path out item variant)
  thudlantern_variant_name(target ${item} ${variant})
  if(item MATCHES "^Thudlantern_(VST3|LV2)$")
    set(path "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>")
    set(key ${CMAKE_MATCH_1})
  elseif(item STREQUAL "Thudlantern_Standalone")
    set(path "$<TARGET_FILE:${target}>")
    set(key STANDALONE)
  else()
    set(path "$<TARGET_FILE:${target}>")
    string(TOUPPER "${item}" key)
    string(REPLACE "-" "_" key "${key}")
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    thudlantern_windows_path(path "${path}")
  endif()
  set(${out} "THUDLANTERN_BUILT_${key}=\"${path}\"" PARENT_SCOPE)
endfunction()

function(thudlantern_test_program name)
  cmake_parse_arguments(ARG "NO_SHARED_CODE;NO_DISCOVERY;THREAD_SANITIZER_RUN;HOSTS_PLUGINS" "TEST_PREFIX"
    "SOURCES;LINK;RUNS;INCLUDES;DEFINES;OPTIONS;LABELS" ${ARGN})

  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  if(NOT ARG_NO_SHARED_CODE)
    thudlantern_shared_code_headers(${name}_objects Thudlantern)
  endif()
  thudlantern_warnings(${name}_objects)
  target_include_directories(${name}_objects PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  target_compile_definitions(${name}_objects PRIVATE ${ARG_DEFINES})
  target_compile_options(${name}_objects PRIVATE ${ARG_OPTIONS})
  # Only the usage requirements (headers, definitions): object libraries link no objects here.
  target_link_libraries(${name}_objects PRIVATE GTest::gtest ${ARG_LINK})
  set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)

  foreach(variant IN LISTS THUDLANTERN_VARIANTS)
    thudlantern_variant_name(program ${name} ${variant})
    add_executable(${program} ${CMAKE_SOURCE_DIR}/tests/support/BuiltPaths.cpp)
    target_link_libraries(${program} PRIVATE ${name}_objects)
    thudlantern_warnings(${program})
    thudlantern_variant_targets(libs ${variant} ${ARG_LINK})
    target_link_libraries(${program} PRIVATE ${libs})
    if(NOT ARG_NO_SHARED_CODE)
      thudlantern_variant_targets(shared ${variant} Thudlantern)
      target_link_libraries(${program} PRIVATE ${shared})
      if(ARG_HOSTS_PLUGINS)
        thudlantern_link_juce_audio_processors(${program} HOSTS_PLUGINS)
      else()
        thudlantern_link_juce_audio_processors(${program})
      endif()
    endif()
    foreach(item IN LISTS ARG_RUNS)
      thudlantern_built_path(define ${item} ${variant})
      # The program's own sources are BuiltPaths.cpp alone; its tests are in the objects.
      target_compile_definitions(${program} PRIVATE "${define}")
      thudlantern_variant_name(ran ${item} ${variant})
      add_dependencies(${program} ${ran})
    endforeach()

    set(labels ${ARG_LABELS})
    set(environment ${THUDLANTERN_TEST_ENVIRONMENT})
    set(prefix "${ARG_TEST_PREFIX}")
    set(timeout 300)
    if(THUDLANTERN_TSAN AND ARG_THREAD_SANITIZER_RUN)
      set(labels tsan)
      set(timeout 900)
      set_property(GLOBAL APPEND PROPERTY THUDLANTERN_TSAN_TEST_PROGRAMS ${program})
    endif()
    if(variant STREQUAL "sanitized")
      # The sanitized code under test goes first on the link line, whole, so that where a header's
      # inline function is also compiled into the plain test objects, the instrumented copy is the
      # one the program keeps.
      foreach(lib IN LISTS libs shared)
        if(lib MATCHES "_sanitized$" AND TARGET ${lib})
          get_target_property(type ${lib} TYPE)
          if(type STREQUAL "STATIC_LIBRARY")
            target_link_options(${program} PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:${lib}>" "LINKER:--no-whole-archive")
          endif()
        endif()
      endforeach()
      thudlantern_sanitize_program(${program})
      set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON)
      set_property(GLOBAL APPEND PROPERTY THUDLANTERN_SANITIZED_TEST_PROGRAMS ${program})
      # One label: GoogleTest's discovery cannot hand on a list of them either.
      set(labels sanitized)
      set(prefix "sanitized.${prefix}")
      set(timeout 900)
    endif()

    set_property(GLOBAL APPEND PROPERTY THUDLANTERN_TEST_PROGRAMS_${variant} ${program})
    if(NOT ARG_NO_DISCOVERY)
      set(properties TIMEOUT ${timeout} ENVIRONMENT "${environment}")
      if(labels)
        list(APPEND properties LABELS ${labels})
      endif()
      set(discover_args DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
      if(CMAKE_CROSSCOMPILING)
        # Listing the tests runs the program (under Wine), which wants the virtual display the
        # tests run on, not the build's.
        list(APPEND discover_args DISCOVERY_MODE PRE_TEST)
      endif()
      if(prefix)
        list(APPEND discover_args TEST_PREFIX "${prefix}")
      endif()
      gtest_discover_tests(${program} ${discover_args})
    endif()
  endforeach()
endfunction()

# Adds a test that runs a program of both variants: thudlantern_add_variant_test(<name> <program>
# [LABELS ...] ARGS ...). The sanitized twin's test is named "sanitized.<name>".
function(thudlantern_add_variant_test name program)
  cmake_parse_arguments(ARG "" "" "ARGS;LABELS" ${ARGN})
  foreach(variant IN LISTS THUDLANTERN_VARIANTS)
    thudlantern_variant_name(target ${program} ${variant})
    set(test_name ${name})
    set(labels ${ARG_LABELS})
    set(environment ${THUDLANTERN_TEST_ENVIRONMENT})
    if(variant STREQUAL "sanitized")
      set(test_name "sanitized.${name}")
      list(APPEND labels sanitized)
    endif()
    add_test(NAME ${test_name} COMMAND ${target} ${ARG_ARGS})
    set_tests_properties(${test_name} PROPERTIES TIMEOUT 900 ENVIRONMENT "${environment}")
    if(labels)
      set_tests_properties(${test_name} PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
endfunction()
