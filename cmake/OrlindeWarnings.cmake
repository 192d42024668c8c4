# Our own code builds with warnings as errors; third-party headers come in as system includes.
function(orlinde_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A GoogleTest executable of ours, registered with ctest. GUI tests get a QApplication
# on the offscreen platform, GUIAPP tests a QGuiApplication there; the others a
# QCoreApplication.
function(orlinde_test name)
  cmake_parse_arguments(T "GUI;GUIAPP;TOOL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  orlinde_warnings(${name})
  # Test files each keep their own helpers in anonymous namespaces; batching them buys little.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(T_GUI)
    set(main orlinde_gui_test_main)
  elseif(T_GUIAPP)
    set(main orlinde_guiapp_test_main)
  else()
    set(main orlinde_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${main} GTest::gtest GTest::gmock)
  if(ORLINDE_SANITIZE AND (T_GUI OR T_GUIAPP))
    # Qt's JPEG plugin loads libjpeg, whose thread-local data then lives in dynamic TLS, and
    # LeakSanitizer's exit check can crash walking that ("Tracer caught signal 11"). Loaded
    # with the program, its TLS is static.
    find_library(ORLINDE_LIBJPEG NAMES jpeg libjpeg.so.62)
    if(ORLINDE_LIBJPEG)
      target_link_options(${name} PRIVATE "LINKER:--push-state,--no-as-needed" ${ORLINDE_LIBJPEG} "LINKER:--pop-state")
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE
    ORLINDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORLINDE_DEFAULT_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus/files")
  # The environment lives on the tests, so that any ctest run (preset or not) gets it.
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  # A tool (screenshots for looking at) is built like a test but run by hand only.
  if(T_TOOL)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}")
endfunction()
