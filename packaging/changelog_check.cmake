# Run with cmake -P: the newest entry of the Debian CHANGELOG names the software's VERSION, as its
# upstream part: without an epoch, a Debian revision, or a binary-only rebuild's "+bN".
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${CHANGELOG}" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^prova \\(([0-9]+:)?([0-9][A-Za-z0-9.+~-]*)\\) ")
    message(FATAL_ERROR "${CHANGELOG} starts with '${newest}', not with 'prova (<version>) '")
endif()
set(named "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\\+b[0-9]+$" "" upstream "${named}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
if(NOT upstream STREQUAL VERSION)
    message(FATAL_ERROR "${CHANGELOG} names version ${upstream} (${named}), but the software is ${VERSION}: "
        "the version is set in CMakeLists.txt")
endif()
message(STATUS "${CHANGELOG} names version ${VERSION}")
