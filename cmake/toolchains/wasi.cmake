# WebAssembly for WASI (wasm32-wasi), with Debian's clang-19, wasi-libc and LLVM's C++ library
# built for wasm32. The programs are .wasm modules; here they run under node's WASI, which
# wasi-run.mjs starts them in.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# What the WASI system is to CMake, which has no file for it yet: wasi/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/wasi")

# The Debian packages the build needs, each followed by a file it installs: without one of them,
# configuring stops and names them. (Only one libc++-N-dev-wasm32 installs at a time: N is the
# compiler's.)
set(prova_wasi_packages
    clang-19 /usr/bin/clang++-19
    lld-19 /usr/bin/wasm-ld-19
    wasi-libc /usr/lib/wasm32-wasi/libc.a
    libc++-19-dev-wasm32 /usr/lib/llvm-19/lib/wasm32-wasi/libc++.a
    libc++abi-19-dev-wasm32 /usr/lib/llvm-19/lib/wasm32-wasi/libc++abi.a
    libclang-rt-19-dev-wasm32 /usr/lib/llvm-19/lib/clang/19/lib/wasi/libclang_rt.builtins-wasm32.a)
set(prova_wasi_missing "")
set(prova_wasi_all "")
while(prova_wasi_packages)
    list(POP_FRONT prova_wasi_packages package file)
    list(APPEND prova_wasi_all ${package})
    if(NOT EXISTS "${file}")
        list(APPEND prova_wasi_missing ${package})
    endif()
endwhile()
if(prova_wasi_missing)
    list(JOIN prova_wasi_missing ", " missing)
    list(JOIN prova_wasi_all " " all)
    message(FATAL_ERROR "The WASI build needs Debian's packages ${missing}, which are not installed:\n"
        "  apt-get install ${all}")
endif()

set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Debian's libc++abi for wasm32 has no exception runtime: the programs build without exceptions,
# and say they ran out of memory through their new handler.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# A module the browser downloads: its size counts more than its speed. Stripped of the names and
# debugging sections that the libraries bring, it is a fifth of the size.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags of release builds for WASI: the smallest module")
set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,--strip-all)

# Here the programs run under node's WASI (Debian's nodejs, 20 or later), without its warning
# that WASI is experimental on their standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings "${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs")
