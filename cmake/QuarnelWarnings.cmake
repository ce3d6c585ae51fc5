# The warning set of our own sources and tests; JUCE's module sources stay as they come.
# The g++ builds hold the line on warnings; clang (the fuzz build only) has other opinions
# (-Wshadow against libc names) and only reports them.
set(QUARNEL_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND QUARNEL_WARNINGS -Werror)
endif()
