# Finds the libraries the project builds on, all from Debian's packages.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Concurrent)
find_package(Boost 1.74 REQUIRED COMPONENTS system filesystem)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(Threads REQUIRED)

# polyclipping ships a pkg-config file but no CMake package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
if(NOT TARGET Clipper::Clipper)
  add_library(Clipper::Clipper ALIAS PkgConfig::POLYCLIPPING)
endif()

if(LAYOUT_BUILD_TESTS)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(LAYOUT_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
