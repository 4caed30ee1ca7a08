# The WASI system, as the toolchain file wasi.cmake names it: a program is one .wasm module,
# linked whole; there are no shared libraries.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
