# Embedded resources: everything under src/resources/embedded is carried inside the program
# as binary data. Archives that the build makes are added by later steps.
function(quarnel_add_resources target)
    file(GLOB QUARNEL_EMBEDDED CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/embedded/*)
    if(NOT QUARNEL_EMBEDDED)
        set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/resources/empty.txt)
        file(WRITE ${placeholder} "")
        set(QUARNEL_EMBEDDED ${placeholder})
    endif()
    juce_add_binary_data(QuarnelResources
        HEADER_NAME QuarnelBinaryData.h
        NAMESPACE QuarnelBinaryData
        SOURCES ${QUARNEL_EMBEDDED})
    set_target_properties(QuarnelResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
