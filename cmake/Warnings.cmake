# Our own code builds warning-free; JUCE's module sources keep their own warning level.
function(thudlantern_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()

function(thudlantern_source_warnings)
  if(NOT MSVC)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")
  endif()
endfunction()

# Consumers of the shared-code library (tests, tools, benchmarks) see the same JUCE headers and
# configuration without compiling JUCE's modules again.
function(thudlantern_use_shared_code target)
  target_link_libraries(${target} PRIVATE Thudlantern)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Thudlantern,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Thudlantern,COMPILE_DEFINITIONS>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:Thudlantern,COMPILE_OPTIONS>)
endfunction()
