# SPDX-License-Identifier: GPL-3.0-or-later
# Run at install time, before anything is installed: notes which of the
# folders the install puts files in (and their parents under the prefix)
# do not exist yet, so that the uninstall target removes those it emptied
# and no other. FOLDERS: relative to the prefix; LIST: where to write them.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(created "")
foreach(folder ${FOLDERS})
  while(NOT folder STREQUAL "" AND NOT folder STREQUAL ".")
    if(NOT IS_DIRECTORY "${prefix}/${folder}")
      list(APPEND created "${prefix}/${folder}")
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
if(NOT IS_DIRECTORY "${prefix}")
  list(APPEND created "${prefix}")
endif()
list(REMOVE_DUPLICATES created)
string(REPLACE ";" "\n" text "${created}")
file(WRITE "${LIST}" "${text}\n")
