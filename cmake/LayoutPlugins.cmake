# Helpers that build plug-ins as loadable modules whose only visible symbols
# are the exports marked in their sources.

function(layout_plugin_common target)
  set_target_properties(${target} PROPERTIES
    PREFIX "lib"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# layout_add_algorithm_plugin(<target> <sources>...)
# An algorithm plug-in linked against the core, placed in the host's
# algorithms/ folder.
function(layout_add_algorithm_plugin target)
  add_library(${target} MODULE ${ARGN})
  layout_plugin_common(${target})
  target_link_libraries(${target} PRIVATE layoutcore)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${LAYOUT_ALGORITHM_DIR})
endfunction()

# layout_add_driver_plugin(<target> <sources>...)
# A device driver: no Qt, only the device records, placed in the host's
# drivers/ folder.
function(layout_add_driver_plugin target)
  add_library(${target} MODULE ${ARGN})
  layout_plugin_common(${target})
  target_link_libraries(${target} PRIVATE lumbradevice)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${LAYOUT_DRIVER_DIR})
endfunction()
