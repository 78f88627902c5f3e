# SPDX-License-Identifier: GPL-3.0-or-later
# One static library per layer, so that every layer says what it stands on.
# dravo_layer(<folder> [DEPENDS <folder>...] [QT <component>...]) makes the
# library dravo_<folder> from the sources its folder adds, and checks at
# every build that the folder includes headers only of itself and of the
# layers below it: an upward include fails the build.

set(DRAVO_LAYER_FOLDERS "" CACHE INTERNAL "")

function(dravo_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;QT")
  set(allowed ${folder})
  foreach(dep ${arg_DEPENDS})
    get_property(below GLOBAL PROPERTY DRAVO_LAYER_ALLOWED_${dep})
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY DRAVO_LAYER_ALLOWED_${folder} ${allowed})
  set(DRAVO_LAYER_FOLDERS ${DRAVO_LAYER_FOLDERS} ${folder} CACHE INTERNAL "")

  add_library(dravo_${folder} STATIC)
  target_include_directories(dravo_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(dravo_${folder} PUBLIC DRAVO_VERSION="${PROJECT_VERSION}")
  list(TRANSFORM arg_DEPENDS PREPEND dravo_ OUTPUT_VARIABLE dep_targets)
  list(TRANSFORM arg_QT PREPEND Qt6:: OUTPUT_VARIABLE qt_targets)
  target_link_libraries(dravo_${folder} PUBLIC ${dep_targets} ${qt_targets})

  add_custom_target(dravo_${folder}_layer_check
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DALLOWED=${allowed}"
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake
    COMMENT "Checking the includes of ${folder}/"
    VERBATIM)
  add_dependencies(dravo_${folder} dravo_${folder}_layer_check)
  add_subdirectory(${folder})
endfunction()

# dravo_headless_program(<target>): checks after every link that the
# program needs none of Qt's graphical libraries (QtGui, QtWidgets), which
# only the windowed library may bring (app/CMakeLists.txt): a headless
# start then maps none of them.
function(dravo_headless_program target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DREADELF=${CMAKE_READELF}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckHeadlessProgram.cmake
    VERBATIM)
endfunction()
