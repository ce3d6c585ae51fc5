# Embedded resources: everything under src/resources/embedded is carried inside the program as
# binary data, together with the carried font (src/resources/fonts, licence beside it) and the
# factory content the build makes: the generator in src/resources/generator synthesises the
# factory samples, presets, default preset and themes with their art, and the samples, presets
# and themes are zipped into "Samples.zip", "Presets.zip" and "Themes.zip"; the user's manual
# "Quarnel Manual.pdf" is made from its HTML source in src/resources/manual by WeasyPrint.
function(quarnel_add_resources target)
    set(generator_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/generator)
    set(content_dir ${CMAKE_CURRENT_BINARY_DIR}/resources/factory)
    set(stage ${content_dir}/stage)
    set(parameter_table ${generator_dir}/ParameterTable.txt)

    add_executable(quarnel_factory_content
        ${generator_dir}/FactoryContentGenerator.cpp
        ${generator_dir}/ThemeFiles.cpp
        ${generator_dir}/ThemeArt.cpp)
    target_compile_features(quarnel_factory_content PRIVATE cxx_std_17)
    target_compile_options(quarnel_factory_content PRIVATE -Wall -Wextra -Wshadow -Werror)

    set(factory_outputs
        ${content_dir}/Samples.zip
        ${content_dir}/Presets.zip
        ${content_dir}/Themes.zip
        ${content_dir}/defaultPreset.quarnel)

    # The binary-data step checks at configure time that its inputs exist: start from empty
    # stand-ins, which the first build replaces before anything embeds them.
    foreach(output IN LISTS factory_outputs)
        if(NOT EXISTS ${output})
            file(WRITE ${output} "")
        endif()
    endforeach()

    add_custom_command(OUTPUT ${factory_outputs}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        COMMAND quarnel_factory_content ${parameter_table} ${stage}
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
                ${CMAKE_COMMAND} -E tar cf ${content_dir}/Samples.zip --format=zip --mtime=2024-01-01 Samples
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
                ${CMAKE_COMMAND} -E tar cf ${content_dir}/Presets.zip --format=zip --mtime=2024-01-01 Presets
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
                ${CMAKE_COMMAND} -E tar cf ${content_dir}/Themes.zip --format=zip --mtime=2024-01-01 Themes
        COMMAND ${CMAKE_COMMAND} -E copy ${stage}/defaultPreset.quarnel ${content_dir}/defaultPreset.quarnel
        DEPENDS quarnel_factory_content ${parameter_table} ${generator_dir}/ThemeNodes.txt
        COMMENT "Making the factory samples, presets, themes and default preset"
        VERBATIM)

    # The manual: HTML, style sheet and the committed pictures of the editor
    # (scripts/manual-screenshots.sh retakes them).
    find_program(QUARNEL_WEASYPRINT weasyprint)
    if(NOT QUARNEL_WEASYPRINT)
        message(FATAL_ERROR "weasyprint makes the user's manual: run scripts/setup.sh")
    endif()
    set(manual_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/manual)
    set(manual_pdf "${CMAKE_CURRENT_BINARY_DIR}/resources/manual/Quarnel Manual.pdf")
    file(GLOB manual_sources CONFIGURE_DEPENDS ${manual_dir}/*.html ${manual_dir}/*.css ${manual_dir}/images/*.png)
    if(NOT EXISTS "${manual_pdf}")
        file(WRITE "${manual_pdf}" "")
    endif()
    # A fixed date and identifier keep the PDF the same from build to build.
    add_custom_command(OUTPUT "${manual_pdf}"
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1704067200
                ${QUARNEL_WEASYPRINT} --quiet --pdf-identifier quarnel-manual
                ${manual_dir}/manual.html "${manual_pdf}"
        DEPENDS ${manual_sources}
        COMMENT "Making the user's manual"
        VERBATIM)
    list(APPEND factory_outputs "${manual_pdf}")

    file(GLOB QUARNEL_EMBEDDED CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/embedded/*)
    list(APPEND QUARNEL_EMBEDDED ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/fonts/CarlitoBold.ttf)

    juce_add_binary_data(QuarnelResources
        HEADER_NAME QuarnelBinaryData.h
        NAMESPACE QuarnelBinaryData
        SOURCES ${QUARNEL_EMBEDDED} ${factory_outputs})
    set_target_properties(QuarnelResources PROPERTIES POSITION_INDEPENDENT_CODE ON)

    # The binary-data step depends only on its list of inputs: make a rebuilt archive reach it.
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_QuarnelResources/JuceLibraryCode/BinaryData1.cpp
        APPEND
        DEPENDS ${factory_outputs} ${QUARNEL_EMBEDDED})
endfunction()
