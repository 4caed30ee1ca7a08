# The READMEs of the downloads, each written from a template of its own by
# prova_readme(TEMPLATE OUTPUT DOWNLOAD FOR [SUFFIX] [CRLF]): OUTPUT, the README of the download
# whose file is DOWNLOAD (prova-<version>-<target>.tar.gz, or .zip), for FOR (the systems it runs
# on, in words), with Windows' line ends where CRLF is given. SUFFIX is the programs' file suffix
# (this build's, CMAKE_EXECUTABLE_SUFFIX, unless given). The template is filled with @ONLY's
# @NAME@ from:
#   PROVA_VERSION, PROVA_DATE    the version, and the release's date in words (CMakeLists.txt);
#   PROVA_PROGRAM_WORDS          the programs' names, between blanks;
#   PROVA_README_DOWNLOAD        DOWNLOAD, and PROVA_README_FOLDER, the folder it unpacks to;
#   PROVA_README_PROCESSOR       FOR;
#   PROVA_README_PROGRAMS        a Markdown list of the programs, with their file suffix, each
#                                with what it does (its manual page's one-line description);
#   PROVA_README_CHECKING        the section on checking a download (README-checking.in), which
#                                names the project key's fingerprint (PROVA_RELEASE_KEY), if any.
set(PROVA_README_CHECKING_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/README-checking.in")
function(prova_readme template output download)
    cmake_parse_arguments(PARSE_ARGV 3 arg "CRLF" "FOR;SUFFIX" "")
    if(NOT "SUFFIX" IN_LIST ARGN)
        set(arg_SUFFIX "${CMAKE_EXECUTABLE_SUFFIX}")
    endif()
    set(PROVA_README_DOWNLOAD "${download}")
    string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" PROVA_README_FOLDER "${download}")
    set(PROVA_README_PROCESSOR "${arg_FOR}")
    set(programs "")
    foreach(program IN LISTS PROVA_PROGRAM_NAMES)
        file(STRINGS "${PROJECT_SOURCE_DIR}/man/${program}.1" what REGEX "^\\.Nd ")
        string(REGEX REPLACE "^\\.Nd " "" what "${what}")
        list(APPEND programs "  - `${program}${arg_SUFFIX}`: ${what}")
    endforeach()
    list(JOIN programs "\n" PROVA_README_PROGRAMS)
    if(PROVA_RELEASE_KEY)
        set(PROVA_README_KEY "The project's key has the fingerprint ${PROVA_RELEASE_KEY}.")
    else()
        set(PROVA_README_KEY
            "The project has no key of its own yet, so there is no fingerprint to compare\nwith: this README will name it once there is.")
    endif()
    file(READ "${PROVA_README_CHECKING_TEMPLATE}" checking)
    string(CONFIGURE "${checking}" PROVA_README_CHECKING @ONLY)
    string(REGEX REPLACE "\n$" "" PROVA_README_CHECKING "${PROVA_README_CHECKING}")
    # Filled in memory first, so that Windows' line ends reach the lines the variables bring too.
    set(newlines UNIX)
    if(arg_CRLF)
        set(newlines CRLF)
    endif()
    file(READ "${template}" text)
    string(CONFIGURE "${text}" text @ONLY)
    file(CONFIGURE OUTPUT "${output}" CONTENT "${text}" NEWLINE_STYLE ${newlines})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${template}" "${PROVA_README_CHECKING_TEMPLATE}")
endfunction()
