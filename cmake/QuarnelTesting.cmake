# quarnel_add_test_binary(<name> SOURCES <source>...)
#
# A GoogleTest program over the plug-in's shared code (so JUCE's modules compile once), with
# tests/TestMain.cpp, our warning set, and each discovered test run with its own temporary
# HOME (QUARNEL_TEST_TMP), so no test touches a real Documents folder.
function(quarnel_add_test_binary name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES")
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/TestMain.cpp)
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:Quarnel,INCLUDE_DIRECTORIES>
        ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:Quarnel,INTERFACE_COMPILE_DEFINITIONS>)
    target_link_libraries(${name} PRIVATE Quarnel GTest::gtest ${CMAKE_DL_LIBS})
    target_compile_options(${name} PRIVATE ${QUARNEL_WARNINGS})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "QUARNEL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/home")
endfunction()
