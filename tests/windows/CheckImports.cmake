# cmake -DOBJDUMP=<objdump> -DLIBRARIES=<dll;dll...> -P CheckImports.cmake
# Lists the DLLs each library imports and fails on any that is not part of Windows itself
# (a MinGW runtime such as libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll, or a
# library's own DLL such as zlib1.dll).

cmake_minimum_required(VERSION 3.22)

# Part of every 64-bit Windows 10 and 11, in System32. Names compare without case.
set(system_dlls
    advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32
    iphlpapi kernel32 msvcrt ntdll ole32 oleaut32 opengl32 rpcrt4 secur32 setupapi shell32
    shlwapi user32 userenv uxtheme version winhttp wininet winmm winspool ws2_32 wsock32)

set(failed FALSE)

foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND "${OBJDUMP}" -p "${library}"
        OUTPUT_VARIABLE dump RESULT_VARIABLE result)

    if(NOT result EQUAL 0)
        message(SEND_ERROR "${OBJDUMP} could not read ${library}")
        set(failed TRUE)
        continue()
    endif()

    string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${dump}")

    if(NOT entries)
        message(SEND_ERROR "${library}: no import table found")
        set(failed TRUE)
    endif()

    set(imports "")

    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^DLL Name: " "" dll "${entry}")
        string(STRIP "${dll}" dll)
        list(APPEND imports "${dll}")

        string(TOLOWER "${dll}" name)
        string(REGEX REPLACE "\\.(dll|drv)$" "" name "${name}")

        if(NOT name IN_LIST system_dlls)
            message(SEND_ERROR "${library} imports ${dll}, which is not a Windows system DLL")
            set(failed TRUE)
        endif()
    endforeach()

    get_filename_component(file_name "${library}" NAME)
    list(JOIN imports ", " import_list)
    message(STATUS "${file_name} imports: ${import_list}")
endforeach()

if(failed)
    message(FATAL_ERROR "a Windows deliverable needs a DLL that Windows does not have")
endif()
