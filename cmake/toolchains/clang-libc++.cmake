# This machine with clang++ and LLVM's C++ library, libc++, as on macOS and FreeBSD. (clang is
# the C compiler too, for gtest's project, which links C with the same flags.)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
