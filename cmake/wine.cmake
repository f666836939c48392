# Running the tests of a Windows build under Wine.
# One persistent wineserver serves the whole run, started by a setup test and stopped by a
# cleanup test, so that no case pays Wine's start-up; the Wine prefix lives in the build tree,
# away from the user's own.
include_guard(DIRECTORY)

set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# No debug chatter on standard error, and no offer to install Mono or Gecko.
set(WINE_ENVIRONMENT "WINEPREFIX=${WINE_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

function(set_emulator_test_properties)
    if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
        set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine
            ENVIRONMENT "${WINE_ENVIRONMENT}")
    endif()
endfunction()

function(add_wine_fixture)
    find_program(WINESERVER_PROGRAM wineserver REQUIRED)
    find_program(WINEBOOT_PROGRAM wineboot REQUIRED)
    # The server and the services that wineboot starts outlive this test: their output goes
    # to a log, or CTest would wait for them to close its pipe.
    add_test(NAME wine_start
        COMMAND sh -c "mkdir -p \"$WINEPREFIX\" && { \"$0\" -p && \"$1\" --init; } \
            </dev/null >\"$WINEPREFIX/start.log\" 2>&1 || { cat \"$WINEPREFIX/start.log\"; exit 1; }"
            ${WINESERVER_PROGRAM} ${WINEBOOT_PROGRAM})
    # Nothing to stop when the start failed; that failure is already reported.
    add_test(NAME wine_stop COMMAND sh -c "\"$0\" --kill || true" ${WINESERVER_PROGRAM})
    set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENVIRONMENT}")
    set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${WINE_ENVIRONMENT}")
endfunction()
