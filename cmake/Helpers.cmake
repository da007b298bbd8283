# Build helpers shared by every folder.

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so a new layer or component is picked up by creating its folder.
function(vlk_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The environment every test runs in: libraries load from the build tree,
# fonts come from the project's own fontconfig set, the settings store
# (registry) lives in the build tree, never in the user's own configuration,
# a creation of an object of another program starts no program and never
# reaches the user's own running programs (tests that want one name their
# own folders), and the network layer reaches no host but this computer
# (trusting the tests' own certificate authority as well). No test shows a
# window on the user's screen or waits for a real user: programs stay
# headless and no display is named (the display tests start a screen of
# their own).
set(VLK_TEST_ENV
  "VLK_HEADLESS=1"
  "DISPLAY="
  "NO_AT_BRIDGE=1"
  "VLK_LIBRARY_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
  "VLK_DATA_DIR=${CMAKE_SOURCE_DIR}/data"
  "VLK_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures"
  "FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/tests/fixtures/fonts/fonts.conf"
  "VLK_PROGRAM_DIR=${CMAKE_BINARY_DIR}/test-home/no-programs"
  "VLK_NET_LOOPBACK_ONLY=1"
  "VLK_NET_CA_FILE=${CMAKE_SOURCE_DIR}/tests/fixtures/tls/ca.pem"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# The environment of one test: the common one, with a home of the test's own
# (settings store, per-user and machine folders, runtime folder), because the
# test programs of a run go in parallel and one that writes a setting must not
# change what another reads.
function(vlk_test_env out name)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  set(${out} ${VLK_TEST_ENV}
      "VLK_SETTINGS_ROOT=${home}/settings"
      "XDG_DATA_HOME=${home}/data"
      "XDG_CONFIG_HOME=${home}/config"
      "XDG_CACHE_HOME=${home}/cache"
      "VLK_SYSTEM_ROOT=${home}/system"
      "VLK_RUNTIME_DIR=${home}/run"
      PARENT_SCOPE)
endfunction()

# A test whose process runs WebKit (or another toolkit that keeps
# thread-local blocks the leak checker misreads): thread-local storage is not
# scanned, so something held only there would show as a leak, never hide one.
# The dynamic loader's own tables then show as leaks; lsan.supp holds them
# by their functions' names, which need the symbolizer and the C library's
# debugging symbols (scripts/install-deps.sh installs both). Where those are
# missing, allocations are traced with the full unwinder instead, so that
# such a leak's stack goes on past the loader (built without frame pointers)
# to the toolkit library that loaded something; it makes a program under
# test four to five times slower, the screen tests' windows among them.
find_program(VLK_LLVM_SYMBOLIZER llvm-symbolizer)
if(VLK_LLVM_SYMBOLIZER AND IS_DIRECTORY /usr/lib/debug/.build-id)
  set(VLK_TOOLKIT_UNWIND "external_symbolizer_path=${VLK_LLVM_SYMBOLIZER}")
else()
  set(VLK_TOOLKIT_UNWIND "fast_unwind_on_malloc=0")
endif()
function(vlk_test_toolkit_leak_scan name)
  if(TEST ${name})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${VLK_TOOLKIT_UNWIND}"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0:use_tls=0")
  endif()
endfunction()

# vlk_add_test(<name> [NO_UNITY] LABEL <label> SOURCES <files...> [LIBS <targets...>])
# One GoogleTest executable, registered in CTest with its label. With
# VLK_UNITY_TESTS its test sources compile in batches of eight, one unit per
# batch; NO_UNITY keeps one unit per file for an executable whose files
# define the same file-local names.
function(vlk_add_test name)
  cmake_parse_arguments(T "NO_UNITY" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT VLK_TESTS AND NOT VLK_FUZZ)
    # The bench preset builds the fake server's folder for its libraries only.
    return()
  endif()
  if(VLK_FUZZ)
    # The fuzz build compiles only the fuzz targets; the test target still
    # exists (never built, never run) so that test folders configure alike.
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(VLK_FUZZ)
    return()
  endif()
  if(TARGET vlk_test_pch)
    target_precompile_headers(${name} REUSE_FROM vlk_test_pch)
    # A library source compiled into a test is compiled as its library sees
    # it, without the tests' forced includes, with the sanitizers' checks
    # that the test code goes without.
    foreach(src ${T_SOURCES})
      get_filename_component(abs ${src} ABSOLUTE)
      if(NOT abs MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
        set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
        if(VLK_SANITIZE_CHECKS)
          set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${VLK_SANITIZE_CHECKS})
        endif()
      endif()
    endforeach()
  endif()
  if(VLK_UNITY_TESTS AND NOT T_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  # Test code that reaches the shared basic modules through a static library
  # needs a component name; a test that names none is its own component.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL vlk_default_component_name ${name})")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  vlk_test_env(env ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${env}")
endfunction()

# vlk_optimised_test_sources(<files...>): test helpers whose loops run at each
# look a screen test takes (a window's pixels, made again and again while it
# waits) are compiled optimised whatever the test code's options, and so
# without the tests' precompiled header, which is made without.
function(vlk_optimised_test_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# A test on a private screen (tests/platform/display starts its Xvfb): X
# input through XTest, the display backend built first. GTK: the test uses
# the toolkit itself, whose flags (-pthread) differ from the shared test
# header's. DEPENDS: further targets the test starts or loads.
function(vlk_add_screen_test name)
  cmake_parse_arguments(S "GTK" "LABEL;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  set(libs ${S_LIBS} PkgConfig::VLK_TEST_X vlkScreenPixels)
  if(S_GTK)
    if(NOT TARGET PkgConfig::VLK_SCREEN_GTK)
      pkg_check_modules(VLK_SCREEN_GTK REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
    endif()
    list(APPEND libs PkgConfig::VLK_SCREEN_GTK)
  endif()
  set(timeout)
  if(S_TIMEOUT)
    set(timeout TIMEOUT ${S_TIMEOUT})
  endif()
  vlk_add_test(${name} LABEL ${S_LABEL} ${timeout} SOURCES ${S_SOURCES} LIBS ${libs})
  if(TARGET ${name})
    add_dependencies(${name} vlkdisplay ${S_DEPENDS})
    if(S_GTK)
      set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()

# vlk_screen_slot(<tests...>): tests that start the program (JUX, the label
# editor, README's run command) on a screen of their own. Nothing of theirs
# is shared (screen, folders, channel, ports are each run's own), only the
# cores: eight of them side by side on a loaded machine missed their waits,
# so the test presets (tests/support/screens.json) let two run at once.
function(vlk_screen_slot)
  foreach(t ${ARGN})
    if(TEST ${t})
      set_tests_properties(${t} PROPERTIES RESOURCE_GROUPS "screens:1")
    endif()
  endforeach()
endfunction()

# vlk_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> CORPUS <dir> LABEL <label>)
# With VLK_FUZZ a libFuzzer target that runs a few seconds on its corpus
# (label fuzz); otherwise the same entry point linked to a replay main that
# runs every seed as an ordinary test under the component's label (compiled
# once for all of them, tests/CMakeLists.txt).
function(vlk_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;LABEL;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(VLK_FUZZ_SECONDS)
    set(F_SECONDS ${VLK_FUZZ_SECONDS})
  elseif(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  if(VLK_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    vlk_test_env(env ${name})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -E env ${env}
                     sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${name}>' -max_total_time=${F_SECONDS} -rss_limit_mb=2048 -timeout=10 '${work}' '${F_CORPUS}'")
    math(EXPR limit "${F_SECONDS} + 600")
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
    add_dependencies(fuzz_all ${name})
  elseif(VLK_TESTS)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS} vlk_fuzz_replay_main)
    add_test(NAME ${name} COMMAND ${name} ${F_CORPUS})
    vlk_test_env(env ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${F_LABEL};fuzz-replay" TIMEOUT 300
                         ENVIRONMENT "${env}")
  endif()
endfunction()

# vlk_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
function(vlk_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# vlk_component(<name> SOURCES <files...> [LIBS <targets...>])
# A deliverable shared library lib<name>.so with its public headers in
# include/ and its own copy of the shared basic modules.
# vlk_unity_library(<target>): with VLK_UNITY_LIBRARIES the library's
# sources compile in batches of eight, one unit per batch, so that the
# headers they share are parsed once a batch instead of once a file. A
# library's file-local names (anonymous namespaces, statics, macros) are
# therefore unique across the library. The builds without it (the fuzz
# preset, which the clang check reads) still compile each file alone, so a
# file that leans on a neighbour's includes is still caught. Inside a batch
# a file is an included file to the compiler, which then warns about every
# class that holds a type of an anonymous namespace; in a file of its own
# that is no fault (as for the tests' batches).
function(vlk_unity_library target)
  if(VLK_UNITY_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(vlk_component name)
  cmake_parse_arguments(C "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${C_SOURCES})
  target_link_libraries(${name} PUBLIC platform ${C_LIBS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Called at the end of a test folder: links the shared basic modules under the
# test's own name unless the folder named its component with vlk_link_common.
function(vlk_default_component_name target)
  get_target_property(named ${target} VLK_COMPONENT_NAME)
  if(NOT named)
    vlk_link_common(${target} NAME ${target})
  endif()
endfunction()
