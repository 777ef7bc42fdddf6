# cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DMODULE=<Quelbar.vst3 DLL> -P CheckWindowsModule.cmake
#
# Reads the Windows module's PE headers (objdump -p) and fails unless it is a
# 64-bit (PE32+) DLL that exports GetPluginFactory, InitDll and ExitDll and
# nothing else, imports no DLL but Windows' own, and carries a version
# resource in US English. The resource's texts are read back through
# Windows' own version API in WindowsModuleTest.cpp, under wine.
cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()

set(faults "")

if(NOT headers MATCHES "file format pei-x86-64" OR NOT headers MATCHES "Magic[\t ]+020b")
    string(APPEND faults "not a PE32+ image for x86-64\n")
endif()
if(NOT headers MATCHES "Characteristics[^\n]*\n([\t ]+[^\n]*\n)*[\t ]+DLL\n")
    string(APPEND faults "not a DLL\n")
endif()

# The export table's names follow the line "[Ordinal/Name Pointer] Table".
# (CMake lists do not survive square brackets: they are taken off first.)
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)*" export_table "${headers}")
string(REPLACE "[Ordinal/Name Pointer] Table\n" "" export_table "${export_table}")
string(REGEX REPLACE "\t\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" exports "${export_table}")
list(REMOVE_ITEM exports "")
list(SORT exports)
if(NOT exports STREQUAL "ExitDll;GetPluginFactory;InitDll")
    string(APPEND faults "exports: ${exports}\n")
endif()

# Imports: only the system libraries of Windows that JUCE asks for, and the
# C runtime that ships with Windows. No mingw runtime, zlib, libpng or libjpeg.
set(windows_dlls
    advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 rpcrt4
    shell32 shlwapi user32 version wininet winmm ws2_32 wsock32)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
foreach(dll IN LISTS imports)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    if(NOT name IN_LIST windows_dlls)
        string(APPEND faults "imports ${dll}, which Windows does not have\n")
    endif()
endforeach()

# The resource directory: type 16 (a version resource), language 0x409.
string(REGEX MATCH "The \\.rsrc Resource Directory section:\n([^\n]+\n)+" resources "${headers}")
if(NOT resources MATCHES "Type Table[^\n]*\n[^\n]*Entry: ID: 0x000010,"
   OR NOT resources MATCHES "Language Table[^\n]*\n[^\n]*Entry: ID: 0x000409,")
    string(APPEND faults "no version resource in US English:\n${resources}\n")
endif()

if(faults)
    message(FATAL_ERROR "${MODULE}:\n${faults}")
endif()
list(JOIN imports " " import_list)
message(STATUS "${MODULE}: PE32+ DLL; exports ${exports}; imports ${import_list}; version resource (0x409)")
