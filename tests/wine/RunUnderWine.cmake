# cmake -DPREFIX=<wine prefix> -DPROGRAM=<Windows program> [-DARGUMENTS=<args>] [-DDISPLAY_DRIVER=x11]
#       -P RunUnderWine.cmake
#
# Runs a Windows program under wine, headless, in a wine prefix of its own
# (created on first use, with wine's null display driver so that windows can
# be created without a display), and waits until wine has shut down: a
# wineserver left running would serve the next run.
#
# With DISPLAY_DRIVER=x11 the prefix keeps wine's X11 driver and the program
# gets the caller's X display (a virtual one from xvfb-run): the null driver
# reports no monitor, and JUCE's window code needs one.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
# No Mono or Gecko installers, no menu entries, and no debugger that waits
# for someone to attach when the program crashes: the crash fails the run.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d")
# Wine links the prefix's user folders (Documents, ...) to those of the home
# folder: give it one inside the prefix, so nothing outside the build tree is
# touched.
set(ENV{HOME} "${PREFIX}/home")
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{XDG_DATA_HOME})
if(NOT DISPLAY_DRIVER STREQUAL "x11")
    unset(ENV{DISPLAY})
endif()
unset(ENV{WAYLAND_DISPLAY})

function(run_wine)
    execute_process(COMMAND wine ${ARGN} RESULT_VARIABLE result)
    execute_process(COMMAND wineserver -w)
    set(result ${result} PARENT_SCOPE)
endfunction()

# A wineserver left behind by an aborted run (a timeout, say) would serve
# this one: stop it first.
execute_process(COMMAND wineserver -k OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND wineserver -w)

if(NOT EXISTS "${PREFIX}/user.reg")
    file(MAKE_DIRECTORY "${PREFIX}/home")
    if(DISPLAY_DRIVER STREQUAL "x11")
        set(driver x11)
    else()
        set(driver null)
    endif()
    run_wine(reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d ${driver} /f)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${PREFIX}")
        message(FATAL_ERROR "cannot create the wine prefix ${PREFIX}")
    endif()
endif()

separate_arguments(arguments UNIX_COMMAND "${ARGUMENTS}")
run_wine("${PROGRAM}" ${arguments})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} under wine: ${result}")
endif()
