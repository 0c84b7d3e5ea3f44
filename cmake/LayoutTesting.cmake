# layout_add_test_program(<target> SOURCES <files>... [LIBRARIES <libs>...])
# A GoogleTest program run inside an offscreen QApplication; each test case
# becomes a CTest test. The helpers of tests/support are on its include path.
function(layout_add_test_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} PRIVATE hosttestmain Qt5::Test GTest::gtest GTest::gmock ${ARG_LIBRARIES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# layout_add_test_module(<target> <sources>...)
# A loadable library that only the tests build and load.
function(layout_add_test_module target)
  add_library(${target} MODULE ${ARGN})
  layout_plugin_common(${target})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
