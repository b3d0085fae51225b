# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
#
# The posix thread model, because the framework uses std::thread and std::mutex. The C and
# C++ runtimes and winpthread are linked statically, so that the plug-in DLLs import only
# Windows system DLLs: a host loads them from its own folder, where no MinGW runtime lives.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${VELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${VELMORA_MINGW_TRIPLE}-windres)

# libpng and libjpeg, which Debian's framework package leaves out and has no MinGW package
# for, are built by scripts/build-windows-deps.sh into this prefix.
set(VELMORA_WINDOWS_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../build-windows-deps/prefix"
    CACHE PATH "Prefix of the static MinGW builds of libpng and libjpeg")
get_filename_component(VELMORA_WINDOWS_DEPS_PREFIX "${VELMORA_WINDOWS_DEPS_PREFIX}" ABSOLUTE)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE} "${VELMORA_WINDOWS_DEPS_PREFIX}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's framework package, which is the same for every target (its juceaide tool is a
# program of the build machine and works unchanged), lives in the build machine's
# multiarch folder, where a search for a Windows target does not look.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Folder of JUCEConfig.cmake")

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# The released DLLs carry no symbol table: Windows debuggers read none of it, and it would
# double their size.
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run under Wine (ctest, and the test discovery before it), in a Wine prefix
# of the build tree's own and without Wine's debug output. Programs that open windows also
# need a display: scripts/test.sh runs the suite inside xvfb-run.
find_program(VELMORA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(VELMORA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        /usr/bin/env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" WINEDEBUG=-all "${VELMORA_WINE}")
endif()
