# SPDX-License-Identifier: GPL-3.0-or-later
# Every room of the platform layer is a library whose headers are named from
# the top of the sources ("platform/base/errors.h"), as everywhere. A room sees
# only its own folder and those of the rooms it links, through a view of the
# tree in the build folder that holds just them, so that a room that includes
# a header of a room above it, or of one it does not link, fails to compile
# rather than building on code it must not know.
function(tunovar_room target)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME room)
  set(view ${CMAKE_CURRENT_BINARY_DIR}/view)
  file(MAKE_DIRECTORY ${view}/platform)
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/platform/${room} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${view})
endfunction()
