# Fails when a source file includes a header of a layer above its own, or a Qt header in a
# layer that is built without Qt. Run by the build (cmake/KorvaneLayers.cmake) on every change
# of a source file, and by the tests on small trees that break a rule on purpose.
# Usage: cmake -DSOURCE_DIR=<tree with src/ and tools/> [-DSTAMP=<file touched on success>] -P CheckLayers.cmake
#
# The layers, bottom up: base <- eds, comms, params <- logic <- qtbase, app, tools. Inside the
# windows layer, the rooms of src/app sit below the shell, which puts them together, and the
# common room (command ids, link control, About box, pictures) below every other room; below
# them all, the frame's plain logic (framelogic: command enabling, the Groups menu, title texts,
# window placement), which is built without Qt like the logic layer.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

# Each rule: a folder, then what no file in it includes. "Qt" stands for every Qt header; the
# Qt-free layers are also built without Qt (the sanitizer build), so they include none at all.
set(_above_logic "src/qtbase src/app tools")
set(_rooms "src/app/connect src/app/docdialogs src/app/edsmaint src/app/history src/app/paramview src/app/print src/app/statusview")
set(KORVANE_LAYER_RULES
  "src/base: src/eds src/comms src/params src/logic ${_above_logic} Qt"
  "src/eds: src/logic ${_above_logic} Qt"
  "src/comms: src/logic ${_above_logic} Qt"
  "src/params: src/logic ${_above_logic} Qt"
  "src/logic: ${_above_logic} Qt"
  "src/qtbase: src/app tools"
  "src/app/framelogic: src/qtbase src/app/common ${_rooms} src/app/shell tools Qt"
  "src/app/common: ${_rooms} src/app/shell tools"
  "src/app/connect: src/app/shell tools"
  "src/app/docdialogs: src/app/shell tools"
  "src/app/edsmaint: src/app/shell tools"
  "src/app/history: src/app/shell tools"
  "src/app/paramview: src/app/shell tools"
  "src/app/print: src/app/shell tools"
  "src/app/statusview: src/app/shell tools"
  "tools/cli: src/qtbase src/app Qt"
  "tools/drivesim: src/qtbase src/app Qt"
  "tools/peers: src/qtbase src/app Qt")

# The folder of the rules a path lies in (the longest match), empty when none.
function(_korvane_owner path out)
  set(best "")
  foreach(rule ${KORVANE_LAYER_RULES})
    string(REGEX REPLACE ":.*" "" folder "${rule}")
    string(LENGTH "${folder}" n)
    string(LENGTH "${best}" b)
    if(path MATCHES "^${folder}/" AND n GREATER b)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.c
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.c)

# Headers by file name: quoted includes name headers without their folder.
foreach(f ${_files})
  if(f MATCHES "\\.h$")
    get_filename_component(name ${f} NAME)
    if(DEFINED _header_${name})
      message(FATAL_ERROR "${name} is in both ${_header_${name}} and ${f}: quoted includes "
                          "name headers without their folder, so header names must be unique")
    endif()
    set(_header_${name} ${f})
  endif()
endforeach()

set(_faults "")
foreach(f ${_files})
  _korvane_owner(${f} owner)
  set(forbidden "")
  foreach(rule ${KORVANE_LAYER_RULES})
    string(REGEX REPLACE ":.*" "" folder "${rule}")
    if(folder STREQUAL owner)
      string(REGEX REPLACE "^[^:]*: *" "" parts "${rule}")
      string(REPLACE " " ";" forbidden "${parts}")
    endif()
  endforeach()
  if(NOT forbidden)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "include[ \t]*<(Q[A-Za-z0-9_]*(/[^>]*)?)>")
      if("Qt" IN_LIST forbidden)
        list(APPEND _faults "${f}: <${CMAKE_MATCH_1}> (no Qt in ${owner})")
      endif()
    elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      get_filename_component(dir ${f} DIRECTORY)
      if(EXISTS ${SOURCE_DIR}/${dir}/${inc})
        file(RELATIVE_PATH target ${SOURCE_DIR} ${SOURCE_DIR}/${dir}/${inc})
      else()
        get_filename_component(name ${inc} NAME)
        if(NOT DEFINED _header_${name})
          continue()  # generated or from another package
        endif()
        set(target ${_header_${name}})
      endif()
      foreach(up ${forbidden})
        if(target MATCHES "^${up}/")
          list(APPEND _faults "${f}: \"${inc}\" is in ${up}, which ${owner} never includes")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers (see docs/ARCHITECTURE.md):\n  ${text}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
