# SPDX-License-Identifier: GPL-3.0-or-later
# The uninstall target: removes every file the last install put in place
# (install_manifest.txt), then the folders that install created, once empty,
# the deepest first. Folders that were there before the install stay.
# MANIFEST and CREATED: the two lists, in the build folder.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file ${files})
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
if(EXISTS "${CREATED}")
  file(STRINGS "${CREATED}" folders)
  # Deepest first: a longer path under a shorter one sorts after it.
  list(SORT folders)
  list(REVERSE folders)
  foreach(folder ${folders})
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      message(STATUS "Removing the folder ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
endif()
