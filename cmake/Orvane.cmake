# Shared build rules: warnings, sanitizers, and the helpers that every folder uses to declare
# its library, tests, benchmarks and fuzz targets.

add_compile_options(-Wall -Wextra)
add_compile_definitions(ORVANE_SCRAMBLE_KEY=${ORVANE_SCRAMBLE_KEY})

if(ORVANE_SANITIZE)
  # float-cast-overflow is not part of g++'s "undefined" group: an out-of-range float to integer
  # conversion would otherwise pass unseen here and stop only the fuzz build.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(ORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# orvane_library(NAME DIR <dir> [DEPS libs...] [EXCLUDE files...])
# A static library of every .cpp under <dir> but the EXCLUDE files; <dir> and its sub-folders are
# its public include paths.
function(orvane_library NAME)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${ARG_EXCLUDE})
  endif()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// This library has no sources yet.\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${NAME} STATIC ${srcs})
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  set(incs ${ARG_DIR})
  foreach(h ${hdrs})
    get_filename_component(d ${h} DIRECTORY)
    list(APPEND incs ${d})
  endforeach()
  list(REMOVE_DUPLICATES incs)
  target_include_directories(${NAME} PUBLIC ${incs})
  if(ARG_DEPS)
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# orvane_test(NAME SOURCES files... [LIBS libs...] [ENV VAR=value...] [LABELS labels...] [X11])
# One GoogleTest program, registered as one CTest test. ENV sets its environment
# (for example SDL_VIDEODRIVER=offscreen for tests that need OpenGL). An X11 test runs on an X
# server of its own (tests/with-x-display.sh) and carries the label x11; every other test runs
# with no X or Wayland display at all, whatever the shell that started ctest has. WRAPPER names a
# script that runs the program (with its arguments) inside what the script sets up.
function(orvane_test NAME)
  cmake_parse_arguments(ARG "X11" "WRAPPER" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
  set(labels ${ARG_LABELS})
  if(ARG_X11)
    add_test(NAME ${NAME} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-x-display.sh $<TARGET_FILE:${NAME}>
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND labels x11)
  else()
    if(ARG_WRAPPER)
      add_test(NAME ${NAME} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${NAME}> WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    else()
      add_test(NAME ${NAME} COMMAND ${NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_tests_properties(${NAME} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  endif()
  # Every run starts from an empty per-user folder of its own: what the game saves there (options,
  # profiles, the scoring password) never comes from the user running the tests, an earlier run
  # or another test.
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.home)
  add_test(NAME ${NAME}.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${home})
  set_tests_properties(${NAME}.clean PROPERTIES FIXTURES_SETUP ${NAME}.home)
  # No test reaches a D-Bus session bus (SDL's X driver asks for one): a desktop's bus is not the
  # tests' to talk to, and where there is none libdbus tries to launch one and leaks its answer.
  set(env "ORVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" "ORVANE_BUILD_DIR=${PROJECT_BINARY_DIR}"
      "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/no-session-bus-for-tests"
      "HOME=${home}" "XDG_DATA_HOME=${home}/data" "ORVANE_SECRET_DIR=${home}/secret" ${ARG_ENV})
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 FIXTURES_REQUIRED ${NAME}.home)
  if(labels)
    set_tests_properties(${NAME} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# orvane_bench(NAME SOURCES files... [LIBS libs...])
function(orvane_bench NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
endfunction()

# orvane_fuzz(NAME SOURCES files... [LIBS libs...])
# A libFuzzer target; its seed corpus lives in fuzz/corpus/NAME. The targets' shared helpers are
# in fuzz/ itself.
function(orvane_fuzz NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS})
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORVANE_FUZZ_TARGETS ${NAME})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(orvane_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(c ${children})
    get_filename_component(d ${c} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# orvane_module_tests(LIBS libs... [ENV VAR=value...] [EXTRA sources...] [X11 names...]
#                     [WRAPPER script WRAPPED names...])
# Every <Name>Test.cpp of the current folder becomes its own test program test_<folder>_<Name>,
# linked with LIBS and the EXTRA sources (shared helpers of the folder). The programs whose <Name>
# is listed after X11 run on an X server of their own, those listed after WRAPPED through the
# WRAPPER script (see orvane_test).
function(orvane_module_tests)
  cmake_parse_arguments(ARG "" "WRAPPER" "LIBS;ENV;EXTRA;X11;WRAPPED" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(n ${ARG_X11})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${n}Test.cpp)
      message(FATAL_ERROR "X11 names ${n}, but there is no ${n}Test.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "Test$" "" stem ${stem})
    set(x11)
    if(stem IN_LIST ARG_X11)
      set(x11 X11)
    endif()
    set(wrapper)
    if(stem IN_LIST ARG_WRAPPED)
      set(wrapper WRAPPER ${ARG_WRAPPER})
    endif()
    orvane_test(test_${folder}_${stem} SOURCES ${t} ${ARG_EXTRA} LIBS ${ARG_LIBS} ENV ${ARG_ENV} ${x11} ${wrapper})
  endforeach()
endfunction()

# orvane_module_benches(LIBS libs...): every <Name>Bench.cpp becomes bench_<folder>_<Name>.
function(orvane_module_benches)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
  foreach(b ${benches})
    get_filename_component(stem ${b} NAME_WE)
    string(REGEX REPLACE "Bench$" "" stem ${stem})
    orvane_bench(bench_${folder}_${stem} SOURCES ${b} ${ARG_EXTRA} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# orvane_module_fuzzers(LIBS libs...): every fuzz_<reader>.cpp becomes the target fuzz_<reader>.
function(orvane_module_fuzzers)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(stem ${f} NAME_WE)
    orvane_fuzz(${stem} SOURCES ${f} ${ARG_EXTRA} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
