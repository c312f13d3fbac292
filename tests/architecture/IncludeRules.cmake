# The rooms of the code and what each may include (docs/ARCHITECTURE.md draws the same map). A
# room that reaches into one it must not know breaks the layering silently, so the test reads
# every include of our sources and names each one that crosses a line.
#
#   cmake -DSOURCE_DIR=<the source tree> -P IncludeRules.cmake
cmake_minimum_required(VERSION 3.22)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# room folder | the roots its quoted includes may start with, comma-separated. QuillforgeData.h
# and ThudlanternData.h are the generated headers of the kit's and the plug-in's compiled-in
# fonts and pictures.
set(rules
  "Source/Engine|Engine/"
  "Source/Analysis|Analysis/,Engine/,Quillforge/Runtime/"
  "Source/Processor|Processor/,Analysis/,Engine/,Quillforge/Runtime/"
  "Source/Editor|Editor/,Processor/,Analysis/,Engine/,Quillforge/Kit/,Quillforge/Runtime/,ThudlanternData.h,QuillforgeData.h"
  "Quillforge/Kit|Quillforge/Kit/,Quillforge/Runtime/,QuillforgeData.h"
  "Quillforge/Runtime|Quillforge/Runtime/")
# The one way back: the processor makes its editor.
set(allowed_exceptions "Source/Processor/ThudlanternProcessor.cpp|Editor/ThudlanternEditor.h")

set(crossings "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 room)
  list(GET parts 1 roots)
  string(REPLACE "," ";" roots "${roots}")
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${room}/*.h" "${SOURCE_DIR}/${room}/*.cpp")
  if(NOT files)
    list(APPEND crossings "${room}: no sources found (has the room moved? update this map and the page)")
  endif()
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target "${CMAKE_MATCH_1}")
        set(ok FALSE)
        foreach(root IN LISTS roots)
          string(FIND "${target}" "${root}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        endforeach()
        if(NOT ok AND "${file}|${target}" IN_LIST allowed_exceptions)
          set(ok TRUE)
        endif()
        if(NOT ok)
          list(APPEND crossings "${file} includes \"${target}\"")
        endif()
      elseif(room STREQUAL "Source/Engine" AND line MATCHES "<juce")
        # The engine is plain C++, tested on buffers without the framework.
        list(APPEND crossings "${file} includes the framework: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(crossings)
  list(JOIN crossings "\n  " text)
  message(FATAL_ERROR "includes that cross a room's bounds:\n  ${text}")
endif()
message(STATUS "every include stays within its room's bounds")
