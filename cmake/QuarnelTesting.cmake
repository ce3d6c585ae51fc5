# quarnel_add_test_binary(<name> [BATCHED] SOURCES <source>...)
#
# A GoogleTest program over the plug-in's shared code (so JUCE's modules compile once), with
# tests/TestMain.cpp (which gives every run its own temporary HOME, so no test touches a real
# Documents folder) and our warning set; each test is discovered and run in its own process.
# BATCHED: many sources, so the program gets a precompiled <JuceHeader.h> and <gtest/gtest.h>
# and its sources are compiled in unity batches (cmake/QuarnelBuildSpeed.cmake).
function(quarnel_add_test_binary name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "BATCHED" "" "SOURCES")
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/TestMain.cpp)
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:Quarnel,INCLUDE_DIRECTORIES>
        ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:Quarnel,INTERFACE_COMPILE_DEFINITIONS>)
    target_link_libraries(${name} PRIVATE Quarnel GTest::gtest ${CMAKE_DL_LIBS})
    target_compile_options(${name} PRIVATE ${QUARNEL_WARNINGS})
    if(ARG_BATCHED)
        quarnel_precompile_juce_header(${name} <gtest/gtest.h>)
        if(QUARNEL_UNITY_TESTS)
            set_target_properties(${name} PROPERTIES
                UNITY_BUILD ON
                UNITY_BUILD_MODE BATCH
                UNITY_BUILD_BATCH_SIZE ${QUARNEL_UNITY_BATCH_SIZE})
            # A test file's fixtures live in its anonymous namespace; inside a batch the file is
            # an included one, for which g++ reports such a base of a TEST_F class.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
            endif()
        endif()
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()
