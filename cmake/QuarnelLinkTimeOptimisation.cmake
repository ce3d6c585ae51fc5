# Link-time optimisation (QUARNEL_LTO, off in every preset; -DQUARNEL_LTO=ON turns it on): the
# voice's stages, the modulation matrix and the filters sit in files of their own, so only the
# linker can inline the calls between them. The output stays the same bit for bit (the golden
# renders pass with it). Measured on the voice render it saves 1 to 3 % of the instructions,
# while a clean build takes about a fifth longer and the compiler's flow-based warnings (array
# bounds, overflowing copies, ...) come from the link instead of the compile, as plain warnings
# outside -Werror; so the release and bench builds (what ships and what is measured) leave it
# off. The instrumented builds (sanitizers, fuzzing) never use it.
#
# Objects carry a plain -flto, so their cache entries do not depend on the machine; the
# parallelism belongs to the optimising link alone: QUARNEL_LTO_JOBS (-flto=<n>; scripts/build.sh
# passes its job count, "auto" takes every core). Links run one at a time, each with that many
# jobs, so a build never runs more than its job count of link-time compilers.
option(QUARNEL_LTO "Build with link-time optimisation" OFF)
set(QUARNEL_LTO_JOBS "auto" CACHE STRING "Parallel jobs of each optimising link (-flto=<n>, or auto)")

if(QUARNEL_LTO)
    if(QUARNEL_SANITIZE OR QUARNEL_TSAN OR QUARNEL_BUILD_FUZZ)
        message(STATUS "Link-time optimisation: off in the instrumented builds")
    else()
        include(CheckIPOSupported)
        check_ipo_supported(RESULT quarnel_lto_supported OUTPUT quarnel_lto_reason LANGUAGES C CXX)

        if(quarnel_lto_supported)
            message(STATUS "Link-time optimisation: on (${QUARNEL_LTO_JOBS} jobs per link)")
            set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)

            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                set(CMAKE_C_COMPILE_OPTIONS_IPO -flto -fno-fat-lto-objects)
                set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto -fno-fat-lto-objects)
                add_link_options(-flto=${QUARNEL_LTO_JOBS})
                set_property(GLOBAL APPEND PROPERTY JOB_POOLS quarnel_link=1)
                set(CMAKE_JOB_POOL_LINK quarnel_link)
            endif()
        else()
            message(WARNING "Link-time optimisation is not available with this toolchain: ${quarnel_lto_reason}")
        endif()
    endif()
endif()
