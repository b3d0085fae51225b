# What differs between the Linux build and the Windows x64 cross build, apart from the
# toolchain file (cmake/toolchains/x86_64-w64-mingw32.cmake). The sources are the same.

# Libraries the framework's image and compression code needs but does not link itself.
# On Linux the framework's own package configuration brings libpng, libjpeg and zlib. In
# the Windows build they are the static MinGW builds that scripts/build-windows-deps.sh
# makes (zlib from Debian's MinGW package).
add_library(VelmoraPlatformLibraries INTERFACE)

if(WIN32)
    # zlib's MinGW package also has an import library for zlib1.dll: the static one is
    # named, before libpng's search looks for zlib on its own.
    find_library(ZLIB_LIBRARY_RELEASE NAMES libz.a REQUIRED)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(VelmoraPlatformLibraries INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endif()

# velmora_runtime_path(<variable> <path>): a build-tree path as the test programs see it
# when they run. Programs of the Windows build run under Wine, which shows the Linux file
# system as drive Z:, so an absolute path gets that drive in front.
function(velmora_runtime_path variable path)
    if(WIN32 AND CMAKE_CROSSCOMPILING)
        set(${variable} "Z:${path}" PARENT_SCOPE)
    else()
        set(${variable} "${path}" PARENT_SCOPE)
    endif()
endfunction()
