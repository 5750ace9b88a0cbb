# Fails when a module of game/ includes a header of a layer above its own, or
# anything of tools/ (the game builds without tools/). From the bottom up:
#   0  kirano_game, the logic without speech (its sources in game/CMakeLists.txt)
#   1  the rest of kirano_quadrim: messages, drawing, announcements (sufala) ...
#   2  suundocmd, the recorded commands on the board, undo and redo
#   3  sunotecmd, the note-mode commands, which enter digits through suundocmd
#   4  sujoga, the play loop and its key dispatch
# A module may include headers of its own layer and those below it.
cmake_minimum_required(VERSION 3.20)

file(READ ${GAME_DIR}/CMakeLists.txt lists)
string(REGEX MATCH "add_library\\(kirano_game STATIC([^)]*)\\)" logic "${lists}")
string(REGEX MATCHALL "[a-z_]+\\.cpp" logic "${CMAKE_MATCH_1}")
if(NOT logic)
  message(FATAL_ERROR "${GAME_DIR}/CMakeLists.txt: no sources of kirano_game found")
endif()
list(TRANSFORM logic REPLACE "\\.cpp$" "")

function(layer_of module out)
  if(module IN_LIST logic)
    set(${out} 0 PARENT_SCOPE)
  elseif(module STREQUAL "suundocmd")
    set(${out} 2 PARENT_SCOPE)
  elseif(module STREQUAL "sunotecmd")
    set(${out} 3 PARENT_SCOPE)
  elseif(module STREQUAL "sujoga")
    set(${out} 4 PARENT_SCOPE)
  else()
    set(${out} 1 PARENT_SCOPE)
  endif()
endfunction()

file(GLOB files ${GAME_DIR}/*.h ${GAME_DIR}/*.cpp)
set(faults "")
foreach(file ${files})
  get_filename_component(module ${file} NAME_WE)
  get_filename_component(name ${file} NAME)
  layer_of(${module} own)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "^tools/")
      string(APPEND faults "game/${name} includes ${header}\n")
    elseif(header MATCHES "^game/([a-z_]+)\\.h$")
      layer_of(${CMAKE_MATCH_1} other)
      if(other GREATER own)
        string(APPEND faults
          "game/${name} (layer ${own}) includes ${header} (layer ${other})\n")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the game's layers:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of game/ keep to their layers")
