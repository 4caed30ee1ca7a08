# The portable archives of the self-contained programs (the archive presets): a .tar.gz for Linux,
# a .zip for Windows. Each also holds the licences of the runtimes linked into the programs, with
# a notice naming the exact versions whose sources apply, read off the Debian packages that hold
# them; the Linux one also what LGPL-2.1 section 6 asks for: the programs' object files and the
# command that links them again, against another build of the C library. (The Debian package is
# built by dpkg-buildpackage from debian/.)
find_program(PROVA_DPKG_QUERY dpkg-query)
check_cxx_symbol_exists(__GLIBCXX__ cstddef PROVA_LIBSTDCXX)
set(archive_format "")

# The Debian package, in OWNER, that holds the static LIBRARY this compiler links. When that
# file changes (an upgrade), the programs are linked again and the notice is written again.
function(prova_runtime_owner library owner)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(REAL_PATH "${path}" path)
    set_property(TARGET ${PROVA_PROGRAM_NAMES} APPEND PROPERTY LINK_DEPENDS "${path}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    execute_process(COMMAND ${PROVA_DPKG_QUERY} -S "${path}"
        OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE ":.*" "" package "${package}")
    set(${owner} "${package}" PARENT_SCOPE)
endfunction()

# Whose sources the static LIBRARY this compiler links was built from: the Debian source package
# SOURCE (a regular expression: glibc, gcc-[0-9]+), as PROVA_<WHAT>_SOURCE, _VERSION and _UPSTREAM
# (the version without its Debian revision), and the package holding the library as
# PROVA_<WHAT>_OWNER. That is the holding package's own source, unless that only packages a build
# of another source package, as a cross compiler's runtimes (cross-toolchain-base, gcc-12-cross)
# and MinGW-w64's GCC (gcc-mingw-w64) do: then the one its Built-Using field names.
function(prova_runtime_source what library source)
    prova_runtime_owner(${library} owner)
    execute_process(COMMAND ${PROVA_DPKG_QUERY} -W "-f=\${source:Package}\n\${source:Version}\n\${Built-Using}" ${owner}
        OUTPUT_VARIABLE fields OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" fields "${fields}")
    list(GET fields 0 own_source)
    list(GET fields 1 own_version)
    list(LENGTH fields count)
    set(built_using "")
    if(count GREATER 2)
        list(GET fields 2 built_using)
    endif()
    if(built_using MATCHES "(^|, )(${source}) \\(= ([^)]+)\\)")
        set(package "${CMAKE_MATCH_2}")
        set(version "${CMAKE_MATCH_3}")
    elseif(own_source MATCHES "^(${source})$")
        set(package "${own_source}")
        set(version "${own_version}")
    else()
        message(FATAL_ERROR "${owner} holds ${library}, but neither its source package (${own_source}) nor its "
            "Built-Using (${built_using}) is ${source}")
    endif()
    string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
    string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
    set(PROVA_${what}_SOURCE "${package}" PARENT_SCOPE)
    set(PROVA_${what}_VERSION "${version}" PARENT_SCOPE)
    set(PROVA_${what}_UPSTREAM "${upstream}" PARENT_SCOPE)
    set(PROVA_${what}_OWNER "${owner}" PARENT_SCOPE)
endfunction()

if(PROVA_BUILD_PROGRAMS AND PROVA_SELF_CONTAINED AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND PROVA_DPKG_QUERY
    AND PROVA_LIBSTDCXX)
    set(archive_format TGZ)
    # The notice names what the programs contain: the static C library and C++ runtime.
    prova_runtime_source(GLIBC libc.a glibc)
    prova_runtime_source(GCC libstdc++.a "gcc-[0-9]+")
    string(REPLACE "LINKER:" "-Wl," relink_options "${link_options}")
    list(JOIN relink_options " " PROVA_RELINK_OPTIONS)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/RUNTIME-NOTICE.in RUNTIME-NOTICE @ONLY)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/relink.in relink @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/RUNTIME-NOTICE" ${CMAKE_CURRENT_LIST_DIR}/licenses/LGPL-2.1 ${CMAKE_CURRENT_LIST_DIR}/licenses/GPL-3
        ${CMAKE_CURRENT_LIST_DIR}/licenses/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/runtime COMPONENT runtime EXCLUDE_FROM_ALL)
    foreach(program IN LISTS PROVA_PROGRAM_NAMES)
        install(FILES $<TARGET_OBJECTS:${program}> DESTINATION ${CMAKE_INSTALL_LIBDIR}/prova/relink
            RENAME ${program}.o COMPONENT runtime EXCLUDE_FROM_ALL)
    endforeach()
    install(PROGRAMS "${PROJECT_BINARY_DIR}/relink" DESTINATION ${CMAKE_INSTALL_LIBDIR}/prova/relink
        COMPONENT runtime EXCLUDE_FROM_ALL)
elseif(PROVA_BUILD_PROGRAMS AND PROVA_SELF_CONTAINED AND WIN32 AND PROVA_DPKG_QUERY AND PROVA_LIBSTDCXX)
    set(archive_format ZIP)
    # The runtimes of MinGW-w64's GCC: GCC's own (libstdc++, libgcc), and MinGW-w64's (its C
    # start-up code, libmingwex, winpthreads), whose files carry the many licences that the
    # copyright file of Debian's package of them lists, copied beside the notice.
    prova_runtime_source(GCC libstdc++.a "gcc-[0-9]+")
    prova_runtime_source(MINGW libmingwex.a mingw-w64)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/RUNTIME-NOTICE-windows.in RUNTIME-NOTICE @ONLY)
    configure_file(/usr/share/doc/${PROVA_MINGW_OWNER}/copyright MINGW-W64-COPYRIGHT COPYONLY)
    install(FILES "${PROJECT_BINARY_DIR}/RUNTIME-NOTICE" ${CMAKE_CURRENT_LIST_DIR}/licenses/GPL-3
        ${CMAKE_CURRENT_LIST_DIR}/licenses/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1 "${PROJECT_BINARY_DIR}/MINGW-W64-COPYRIGHT"
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/runtime COMPONENT runtime EXCLUDE_FROM_ALL)
    # Windows has no man: the manual pages also come as web pages, which mandoc writes.
    find_program(PROVA_MANDOC mandoc)
    if(PROVA_MANDOC)
        set(web_pages "")
        foreach(program IN LISTS PROVA_PROGRAM_NAMES)
            set(page "${PROJECT_BINARY_DIR}/manual/${program}.html")
            add_custom_command(OUTPUT "${page}"
                COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/manual"
                COMMAND sh -c "\"$1\" -T html \"$2\" >\"$3\"" sh ${PROVA_MANDOC}
                    "${PROJECT_BINARY_DIR}/man/${program}.1" "${page}"
                DEPENDS "${PROJECT_BINARY_DIR}/man/${program}.1" VERBATIM)
            list(APPEND web_pages "${page}")
        endforeach()
        add_custom_target(manual_web_pages ALL DEPENDS ${web_pages})
        install(FILES ${web_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/manual COMPONENT archive EXCLUDE_FROM_ALL)
    else()
        set(why "mandoc is not installed (Debian package mandoc): the Windows archive's manual pages are written with it")
        install(CODE "message(FATAL_ERROR \"${why}\")"
            COMPONENT archive EXCLUDE_FROM_ALL)
    endif()
endif()
if(archive_format)

    # Every file in the archive carries the release's time, so that the same commit gives the
    # same bytes wherever and whenever it is built.
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(CPACK_PROVA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    else()
        set(CPACK_PROVA_SOURCE_DATE_EPOCH "${PROVA_RELEASED}")
    endif()
    string(TOLOWER "prova-${PROVA_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_PACKAGE_FILE_NAME)
    set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
    set(CPACK_GENERATOR ${archive_format})
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    # What the archive holds: the install's, but the repository's README, which sets up a clone,
    # and the archive's own (component archive), its README at the top.
    set(CPACK_COMPONENTS_ALL programs docs runtime archive)
    set(processor_x86_64 x86-64)
    set(processor_i686 "32-bit x86 (i686)")
    set(processor_aarch64 "64-bit ARM (aarch64)")
    if(DEFINED processor_${CMAKE_SYSTEM_PROCESSOR})
        set(processor "${processor_${CMAKE_SYSTEM_PROCESSOR}}")
    else()
        set(processor "${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    if(archive_format STREQUAL "ZIP")
        set(readme "${PROJECT_BINARY_DIR}/archive-readme/README.txt")
        prova_readme(${CMAKE_CURRENT_LIST_DIR}/README-windows.in "${readme}" ${CPACK_PACKAGE_FILE_NAME}.zip
            FOR "${processor}" CRLF)
    else()
        set(readme "${PROJECT_BINARY_DIR}/archive-readme/README.md")
        prova_readme(${CMAKE_CURRENT_LIST_DIR}/README-linux.in "${readme}" ${CPACK_PACKAGE_FILE_NAME}.tar.gz
            FOR "${processor}")
    endif()
    install(FILES "${readme}" DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
    # Everything under one folder named after the archive.
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_project_config.cmake")
    set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/cpack_post_build.cmake")
    include(CPack)

    # What the archive's checks need to know of this build, for packaging/archive_check.cmake,
    # here and in packaging/download_check, which checks every target's archive.
    list(JOIN CPACK_COMPONENTS_ALL " " components)
    file(CONFIGURE OUTPUT archive-facts.cmake CONTENT [[
set(BUILD "@PROJECT_BINARY_DIR@")
set(SOURCE "@PROJECT_SOURCE_DIR@")
set(CXX "@CMAKE_CXX_COMPILER@")
set(VERSION "@PROVA_VERSION@")
set(DATE "@PROVA_RELEASE_DATE@")
set(PROGRAMS "@PROVA_PROGRAM_WORDS@")
set(SUFFIX "@CMAKE_EXECUTABLE_SUFFIX@")
set(COMPONENTS @components@)
set(FORMAT "@archive_format@")
]] @ONLY)

    # The archive's checks, run by hand with `ctest --preset archive` (label archive): a copy of
    # the archive is made and unpacked; its files are those the install rules name; it says what
    # it holds (its README, NEWS and runtime notice); the whole suite passes against its programs
    # and fails against a copy whose greeting lost its last blank; and its objects link again
    # into this build's programs, to the byte.
    if(archive_format STREQUAL "TGZ" AND BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
        set(check "${PROJECT_BINARY_DIR}/archive-check")
        set(unpacked "${check}/unpacked/${CPACK_ARCHIVE_FILE_NAME}")
        set(script -DFACTS=${PROJECT_BINARY_DIR}/archive-facts.cmake -DCHECK=${check} -DUNPACKED=${unpacked}
            -P ${CMAKE_CURRENT_LIST_DIR}/archive_check.cmake)
        add_test(NAME Archive/Made COMMAND ${CMAKE_COMMAND} -DSTEP=make ${script})
        add_test(NAME Archive/HoldsWhatTheInstallRulesName COMMAND ${CMAKE_COMMAND} -DSTEP=contents ${script})
        add_test(NAME Archive/SaysWhatItHolds COMMAND ${CMAKE_COMMAND} -DSTEP=says ${script})
        add_test(NAME Archive/LinksAgainIntoTheSamePrograms COMMAND ${CMAKE_COMMAND} -DSTEP=relink ${script})
        add_test(NAME Archive/PassesTheSuite COMMAND prova_tests)
        set_tests_properties(Archive/PassesTheSuite PROPERTIES
            ENVIRONMENT "PROVA_PROGRAMS=${unpacked}/bin;PROVA_PROGRAMS_LINK=self-contained")
        # The suite must see a greeting without its last blank.
        add_test(NAME Archive/BrokenGreetingFailsTheSuite
            COMMAND prova_tests --gtest_filter=GoodInput/Runs.PrintExactlyTheExpectedBytes/Greeting)
        set_tests_properties(Archive/BrokenGreetingFailsTheSuite PROPERTIES
            ENVIRONMENT "PROVA_PROGRAMS=${check}/broken"
            PASS_REGULAR_EXPRESSION "\\[  FAILED  \\] GoodInput/Runs.PrintExactlyTheExpectedBytes/Greeting")
        set_tests_properties(Archive/Made PROPERTIES FIXTURES_SETUP prova_archive)
        set_tests_properties(Archive/HoldsWhatTheInstallRulesName Archive/SaysWhatItHolds
            Archive/LinksAgainIntoTheSamePrograms Archive/PassesTheSuite Archive/BrokenGreetingFailsTheSuite
            PROPERTIES FIXTURES_REQUIRED prova_archive)
        set_tests_properties(Archive/Made Archive/HoldsWhatTheInstallRulesName Archive/SaysWhatItHolds
            Archive/LinksAgainIntoTheSamePrograms Archive/PassesTheSuite Archive/BrokenGreetingFailsTheSuite
            PROPERTIES LABELS archive)
    endif()
endif()
