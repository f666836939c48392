# Running the tests of a Windows build under Wine.
# A wineserver started by a setup test serves the run, and stays up for a minute after its
# last program ends, so that no case pays Wine's start-up; the Wine prefix lives in the build
# tree, away from the user's own. Runs side by side share the prefix and its server: a run
# that finds the server up uses it, and no run stops it, as that would end the programs of
# another; it goes by itself once no run needs it.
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
    # Status 2 from the server: one is up for the prefix already. The server and the
    # services that wineboot starts outlive this test: their output goes to a log of this
    # run's own, or CTest would wait for them to close its pipe. (Two starts at once on a new
    # prefix are safe: Wine makes it once and the other waits.)
    add_test(NAME wine_start
        COMMAND sh -c "mkdir -p \"$WINEPREFIX\" && \
            log=$(mktemp \"$WINEPREFIX/start.XXXXXX\") || exit 1; \
            { { \"$0\" -p60 || [ $? -eq 2 ]; } && \"$1\" --init; } </dev/null >\"$log\" 2>&1; \
            status=$?; [ $status -eq 0 ] || cat \"$log\"; rm -f \"$log\"; exit $status"
            ${WINESERVER_PROGRAM} ${WINEBOOT_PROGRAM})
    set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENVIRONMENT}")
endfunction()
