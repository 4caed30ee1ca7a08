# A target built with Debian's cross compiler for `prova_triplet` (from the Debian package
# `prova_compiler_package`), which finds the target's libraries and headers in /usr/<triplet>.
# Included by each target's file, which names the system, the processor, the triplet and the package.

# A missing compiler stops configuring here, naming its package, before CMake tries to identify
# it: a failed identification would leave guesses in the cache for the next try.
find_program(prova_compiler ${prova_triplet}-g++ NO_CACHE)
if(NOT prova_compiler)
    message(FATAL_ERROR "prova: ${prova_triplet}-g++, the C++ compiler for this target, is not installed: "
        "install Debian's package ${prova_compiler_package}")
endif()
set(CMAKE_CXX_COMPILER ${prova_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${prova_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
