# cmake -DMODULE=<path to Quelbar.so> -P CheckModule.cmake
# Fails when the module has a symbol that does not resolve (as ldd -r reports
# it) or exports anything beyond the VST 3 entry points of Linux.
execute_process(COMMAND ldd -r "${MODULE}"
    OUTPUT_VARIABLE ldd_output ERROR_VARIABLE ldd_errors RESULT_VARIABLE ldd_result)
if(NOT ldd_result EQUAL 0 OR "${ldd_output}${ldd_errors}" MATCHES "undefined symbol|not found")
    message(FATAL_ERROR "ldd -r ${MODULE}:\n${ldd_output}${ldd_errors}")
endif()

execute_process(COMMAND nm -D --defined-only --extern-only "${MODULE}"
    OUTPUT_VARIABLE nm_output RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm -D failed on ${MODULE}")
endif()

string(REGEX MATCHALL "[^ \n]+\n" symbols "${nm_output}")
string(REPLACE "\n" "" symbols "${symbols}")
list(SORT symbols)
set(expected GetPluginFactory ModuleEntry ModuleExit)
if(NOT symbols STREQUAL expected)
    message(FATAL_ERROR "exports of ${MODULE}: ${symbols}\nexpected: ${expected}")
endif()
message(STATUS "${MODULE}: all symbols resolve; exports ${symbols}")
