# The libFuzzer build (fuzz preset, clang, scripts/fuzz.sh): everything, JUCE included, gets
# coverage feedback and ASan/UBSan; only the fuzz targets (fuzz/) link libFuzzer itself.
option(QUARNEL_BUILD_FUZZ "Build the libFuzzer targets (clang; instruments everything for coverage, ASan and UBSan)" OFF)

if(QUARNEL_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (use the fuzz preset)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                        -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan-juce.txt)
    add_link_options(-fsanitize=address,undefined)
endif()
