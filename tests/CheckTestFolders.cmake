# Run by CTest (cmake -DSOURCE_DIR=<repository> -P): tests/unit mirrors src/. Every folder below
# tests/unit is named after a folder of src/ (tests/unit/engine/voice holds the tests of
# src/engine/voice), apart from tests/unit/support, which holds helpers shared across folders;
# no file sits at tests/unit's root.
set(unit "${SOURCE_DIR}/tests/unit")
set(faults "")

file(GLOB rootFiles LIST_DIRECTORIES false "${unit}/*")
foreach(file IN LISTS rootFiles)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    list(APPEND faults "${name}: a file at the root of tests/unit (move it beside the tests of its source)")
endforeach()

file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${unit}" "${unit}/*")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${unit}/${folder}" AND NOT folder MATCHES "^support(/|$)"
       AND NOT IS_DIRECTORY "${SOURCE_DIR}/src/${folder}")
        list(APPEND faults "tests/unit/${folder}: no folder src/${folder}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "tests/unit does not mirror src/:\n  ${text}")
endif()
