# Build time. Nearly every source of ours and every test includes <JuceHeader.h> (every JUCE
# module's headers, the larger part of compiling a small file), so:
#
#   QUARNEL_PCH          <JuceHeader.h> precompiled once per target for our sources, the unit
#                        tests and the fuzz targets. On by default with clang (the fuzz build),
#                        which reads a precompiled header lazily: a JUCE-heavy source compiles in
#                        about 40 % of its time. g++ maps its whole precompiled image (some
#                        350 MB) into every compile, which costs about what it saves on a heavy
#                        source and more than it saves on a light one, so it is off for g++.
#   QUARNEL_UNITY_TESTS  the unit tests compiled in batches (unity build, default ON): the
#                        headers are parsed once per batch instead of once per file. A test file
#                        whose file-local names clash with another's is kept out of the batches
#                        (source property SKIP_UNITY_BUILD_INCLUSION, tests/CMakeLists.txt).
#   QUARNEL_UNITY_SOURCES the shared code's own sources compiled in batches the same way
#                        (default ON); a source that clashes is kept out the same way.
#
# JUCE's own module sources are compiled as they come, without the precompiled header.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(quarnel_pch_default ON)
else()
    set(quarnel_pch_default OFF)
endif()
option(QUARNEL_PCH "Precompile <JuceHeader.h> for our sources, tests and fuzz targets" ${quarnel_pch_default})
option(QUARNEL_UNITY_TESTS "Compile the unit tests in batches (unity build)" ON)
option(QUARNEL_UNITY_SOURCES "Compile the shared code's own sources in batches (unity build)" ON)
set(QUARNEL_UNITY_BATCH_SIZE 8 CACHE STRING "Unit test sources per unity batch")

# quarnel_precompile_juce_header(<target> [<header>...])
# Precompiles <JuceHeader.h> and the given headers for <target>'s own sources when QUARNEL_PCH
# is on. Call it from the directory that declares <target>: JUCE's module sources compiled
# there are left out.
function(quarnel_precompile_juce_header target)
    if(NOT QUARNEL_PCH)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE <JuceHeader.h> ${ARGN})
    # The module units a JUCE target compiles are the .cpp files at each module's top level.
    file(GLOB juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    set_source_files_properties(${juce_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# quarnel_compile_in_batches(<target>)
# Compiles <target>'s sources in unity batches when QUARNEL_UNITY_SOURCES is on. Sources with
# options of their own (JUCE's module units) are compiled on their own.
function(quarnel_compile_in_batches target)
    if(NOT QUARNEL_UNITY_SOURCES)
        return()
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON
        UNITY_BUILD_MODE BATCH
        UNITY_BUILD_BATCH_SIZE ${QUARNEL_UNITY_BATCH_SIZE})
endfunction()

# quarnel_compile_juce_modules_as_they_come()
# Targets of ours carry our warning set; JUCE's module units compiled in this directory get no
# warnings of ours (-w), as the framework's code is not ours to hold to them.
function(quarnel_compile_juce_modules_as_they_come)
    file(GLOB juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    set_source_files_properties(${juce_module_sources} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
