# wex_add_test(NAME SOURCES src... LIBS lib... [GUI])
# One GoogleTest executable registered as one CTest test. Every test runs on the
# offscreen platform inside the private session bus that scripts/test starts.
function(wex_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen"
            "WEX_BUILD_DIR=${CMAKE_BINARY_DIR}"
            "WEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(WEX_SANITIZE)
        list(APPEND env
             "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
             "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
             "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# wex_add_library(NAME [QT] SOURCES src... LIBS lib...)
function(wex_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
