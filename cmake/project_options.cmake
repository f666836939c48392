# The build's options, and the per-target warning and runtime settings that two of them steer.

option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(STATIC_RUNTIME "Link the C++ runtime statically into the programs" ON)
option(MEMORY_LIMIT_TESTS "Run the cases that limit the address space (not under sanitizers)" ON)
option(X86_PROCESSOR_TESTS
    "Run the end-to-end cases under qemu-user as x86-64 processors of fewer vector widths too" OFF)
option(BUILD_BENCHMARKS "Build the micro-benchmarks where Google Benchmark is found" ON)
option(BUILD_FUZZERS "Build the libFuzzer targets (clang)" OFF)

# Warnings are set per target so that test helpers built from other sources (GoogleTest's)
# keep their own flags.
function(set_project_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wconversion -Wshadow
        $<$<BOOL:${WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

# A program linked against the shared libstdc++ spends most of a short run loading and
# relocating it; linked statically it starts about as fast as a plain C program. (A Windows
# build links everything statically through its toolchain file.)
function(link_runtime_statically target)
    if(STATIC_RUNTIME AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()
