# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when PROGRAM needs one of Qt's graphical libraries; READELF reads
# what it needs (without one, nothing is checked).
if(NOT READELF)
  return()
endif()
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\[libQt6(Gui|Widgets|OpenGL)[^]]*\\]" graphical "${dynamic}")
if(graphical)
  list(JOIN graphical " " shown)
  message(FATAL_ERROR "${PROGRAM} needs ${shown}; only the windowed library may link Qt's graphical libraries")
endif()
