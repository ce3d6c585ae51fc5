# Sanitizer builds: AddressSanitizer with UndefinedBehaviorSanitizer (sanitize preset) and
# ThreadSanitizer (tsan preset, scripts/tsan.sh). Both instrument everything that is compiled
# after this file is included, JUCE's modules too.
option(QUARNEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUARNEL_TSAN "Build with ThreadSanitizer (the real-time test without its probe; scripts/tsan.sh)" OFF)

if(QUARNEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUARNEL_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
