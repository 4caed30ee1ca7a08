# CI's checks, every one a test of this build (the ci preset, PROVA_CI=ON), which builds nothing
# itself: `ctest --preset ci -j N` runs them all, N tests' worth of cores at once, ordered by the
# fixtures below (a clean Debian system's tarball, the package built in it, wine's server, the
# test build that other checks run their suite from, and that suite passed); `-L AREA` runs one
# area (suite, targets, downloads, dist, lint, bench, archive, debian, web, js) and `-R NAME` one
# check, with the fixtures it needs. Each test runs a subcommand of .ci/check, which keeps the
# test's whole output in
# logs/<name>.log here (the name with "." for "/"), and skips where it lacks root or a tool, or
# fails under PROVA_TEST_TOOLS_REQUIRED (as in CI). The systems, tarballs and packages go in
# PROVA_CI_WORK.
find_program(PROVA_BASH bash REQUIRED)
find_program(PROVA_NICE nice REQUIRED)
set(PROVA_CI_WORK "${PROJECT_BINARY_DIR}/work" CACHE PATH
    "The run's folder: the clean Debian systems, their tarballs and what is built in them")
# The jobs of each check that builds or tests with several: ctest counts that many cores for it
# (PROCESSORS), so that `ctest -j` is the run's cores. Half the run's cores, from one to four: much
# of each such check (configuring, apt, dpkg, lintian) runs on one core, and a check of its own
# beside it keeps the other busy, where one check taking every core would leave all but one idle.
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
math(EXPR cores "${cores} / 2")
if(cores GREATER 4)
    set(cores 4)
elseif(cores LESS 1)
    set(cores 1)
endif()
set(PROVA_CI_JOBS ${cores} CACHE STRING "Jobs of each check that builds or tests with several (its PROCESSORS)")
set(PROVA_CI_LOGS "${PROJECT_BINARY_DIR}/logs")
enable_testing()

# A check NAME in area AREA, running `.ci/check COMMAND...`, within TIMEOUT seconds. JOBS: it runs
# PROVA_CI_JOBS jobs. SUITE: it runs the suite (against other programs, or built another way), so
# it runs only once suite/gcc passed (the gcc_suite fixture): a broken test fails there, once,
# under its own name, and every check marked SUITE is reported as not run because of it. ROOT,
# TOOLS: what it needs. SETUP, REQUIRES, CLEANUP: fixtures it makes, needs, removes. LOCK: what it
# must not share with a check that locks the same. COST: about how many seconds it took on two
# cores, so that ctest starts the long ones first and the run does not end on one long check with
# the other cores idle (ctest's own figures replace these after a run). URGENT: it is on the run's
# longest path (a clean system's tarball, then the package built in it, then the apt repository's
# checks, or a check that one of those waits for): it runs at the usual priority and every other
# check at a lower one (nice 10), which has time to spare, so that a busy machine delays it least.
function(prova_ci_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ROOT;JOBS;SUITE;URGENT" "AREA;TIMEOUT;COST" "TOOLS;SETUP;REQUIRES;CLEANUP;LOCK;ENVIRONMENT;COMMAND")
    set(options "")
    if(arg_ROOT)
        list(APPEND options --root)
    endif()
    if(arg_TOOLS)
        list(JOIN arg_TOOLS " " tools)
        list(APPEND options --tools "${tools}")
    endif()
    if(arg_SUITE)
        list(APPEND arg_REQUIRES test_build gcc_suite)
    endif()
    string(REPLACE "/" "." log "${name}")
    set(priority ${PROVA_NICE} -n 10)
    if(arg_URGENT)
        set(priority "")
    endif()
    add_test(NAME ${name}
        COMMAND ${priority} ${PROVA_BASH} ${PROJECT_SOURCE_DIR}/.ci/check --log ${PROVA_CI_LOGS}/${log}.log ${options} ${arg_COMMAND}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    # The cores ctest counts for the check are the jobs it runs (.ci/check reads PROVA_CI_JOBS).
    set(processors 1)
    if(arg_JOBS)
        set(processors ${PROVA_CI_JOBS})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${arg_AREA} TIMEOUT ${arg_TIMEOUT} PROCESSORS ${processors}
        SKIP_RETURN_CODE 77
        ENVIRONMENT "PROVA_CI_WORK=${PROVA_CI_WORK};PROVA_CI_JOBS=${processors};PROVA_TEST_TOOLS_REQUIRED=${PROVA_TEST_TOOLS_REQUIRED};${arg_ENVIRONMENT}")
    foreach(property IN ITEMS SETUP REQUIRES CLEANUP LOCK COST)
        set(value ${arg_${property}})
        if(value)
            set(name_of_SETUP FIXTURES_SETUP)
            set(name_of_REQUIRES FIXTURES_REQUIRED)
            set(name_of_CLEANUP FIXTURES_CLEANUP)
            set(name_of_LOCK RESOURCE_LOCK)
            set(name_of_COST COST)
            set_property(TEST ${name} PROPERTY ${name_of_${property}} ${value})
        endif()
    endforeach()
endfunction()

# The README's quick start, in a fresh clone of its own (the release build, its first program
# run, the test build and its suite). Then the test build, which other checks run their suite
# from; its suite, with g++, which every check marked SUITE waits for. Then the suite built and
# run with clang++; with clang++ and libc++; under the sanitizers; on a debug build, under
# memcheck.
prova_ci_test(suite/quick-start AREA suite JOBS TIMEOUT 900 COST 40 TOOLS git COMMAND quick-start)
prova_ci_test(suite/test-build AREA suite JOBS URGENT TIMEOUT 900 COST 30 SETUP test_build COMMAND build test)
prova_ci_test(suite/gcc AREA suite JOBS URGENT TIMEOUT 900 COST 10 REQUIRES test_build SETUP gcc_suite COMMAND preset test)
prova_ci_test(suite/clang AREA suite JOBS SUITE TIMEOUT 1500 COST 45 TOOLS clang++ COMMAND suite test-clang)
prova_ci_test(suite/libcxx AREA suite JOBS SUITE TIMEOUT 1500 COST 50 TOOLS clang++ COMMAND suite test-libcxx)
prova_ci_test(suite/sanitize AREA suite JOBS SUITE TIMEOUT 1500 COST 75 COMMAND suite sanitize)
prova_ci_test(suite/memcheck AREA suite JOBS SUITE TIMEOUT 1500 COST 65 TOOLS valgrind COMMAND suite debug)

# The programs for each other target, and the test build's suite against them under their
# emulators (node's WASI for WebAssembly); wine's server runs for the Windows programs' checks.
prova_ci_test(targets/wine-started AREA targets TIMEOUT 600 COST 10 TOOLS wine wineserver wineboot
    SETUP wine COMMAND wine-start)
prova_ci_test(targets/wine-stopped AREA targets TIMEOUT 120 TOOLS wineserver CLEANUP wine COMMAND wine-stop)
# Each target (the configure presets that inherit "cross"), with what its row of
# cmake/targets.cmake says it needs: its compiler, then the emulators its programs run under here
# (i686's run as they are), its fixtures, and the seconds its check took.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
prova_targets(targets)
foreach(target IN LISTS targets)
    if(NOT PROVA_TARGET_${target}_COST)
        message(FATAL_ERROR "prova: the target ${target} (CMakePresets.json) has no row with its COST in cmake/targets.cmake")
    endif()
    prova_preset_field(configurePresets ${target} binaryDir build)
    prova_ci_test(targets/${target} AREA targets JOBS SUITE TIMEOUT 1200 COST ${PROVA_TARGET_${target}_COST}
        TOOLS ${PROVA_TARGET_${target}_COMPILER} ${PROVA_TARGET_${target}_LAUNCHER}
        REQUIRES ${PROVA_TARGET_${target}_REQUIRES} LOCK ${build} ENVIRONMENT WINEPREFIX=${PROVA_CI_WORK}/wine
        COMMAND target ${target})
endforeach()

# .ci/packages, which CI installs before CMake is there, lists every package of the targets' rows.
prova_ci_test(targets/packages-listed AREA targets TIMEOUT 120 COMMAND packages-listed)

# The downloads (the package presets archive and archive-<target>), each target's portable
# archive: made from its build (which it shares with the check above, or for this machine's with
# the benchmark's), unpacked, and the test build's suite run against the unpacked programs through
# the target's emulator. One at a time: cpack packs every Linux archive in one folder of
# build/archive, where two at once trip over each other.
prova_downloads(downloads)
foreach(name IN LISTS downloads)
    set(row ${downloads_${name}_CONFIGURE})
    if(NOT PROVA_TARGET_${row}_DOWNLOAD_COST)
        message(FATAL_ERROR "prova: the download ${name} (CMakePresets.json) has no row for ${row} with its "
            "DOWNLOAD_COST in cmake/targets.cmake")
    endif()
    prova_ci_test(downloads/${name} AREA downloads JOBS SUITE TIMEOUT 1200 COST ${PROVA_TARGET_${row}_DOWNLOAD_COST}
        TOOLS ${PROVA_TARGET_${row}_COMPILER} ${PROVA_TARGET_${row}_LAUNCHER} ${PROVA_TARGET_${row}_ARCHIVER}
        REQUIRES ${PROVA_TARGET_${row}_REQUIRES} LOCK ${downloads_${name}_BUILD} ${downloads_${name}_PACKAGES}
        ENVIRONMENT WINEPREFIX=${PROVA_CI_WORK}/wine COMMAND download ${name})
endforeach()

# The source release: its checks on the test build (its dist preset), the distcheck among them,
# which builds the unpacked release with two jobs.
prova_ci_test(dist/checks AREA dist JOBS SUITE TIMEOUT 1200 COST 45 TOOLS git gpg gpgv sqv unshare
    COMMAND preset dist)

# Format, clang-tidy, cppcheck, the manual pages' lint, ShellCheck over the shell scripts, debian/ as
# wrap-and-sort leaves it, ESLint and Prettier, on the test build (its lint preset).
prova_ci_test(lint/all AREA lint JOBS TIMEOUT 900 COST 125 REQUIRES test_build COMMAND preset lint)

# The start-up benchmark, on the release build that the portable archive is made from too.
prova_ci_test(bench/startup AREA bench TIMEOUT 900 COST 5 TOOLS valgrind cc /usr/bin/time LOCK build/release
    COMMAND bench)

# The page's scripts alone, in node: the line discipline's unit tests (web/'s `npm test`), which
# need no npm package and no build.
prova_ci_test(js/unit AREA js TIMEOUT 120 COST 1 TOOLS node npm COMMAND js-unit)

# The page (the web preset, in build/web, with the checks' npm packages in build/web-build), and
# every screen of web/screens.mjs typed at it in headless Chromium and Firefox (the programs' JSPI
# form, and their Asyncify form as the address asks) and in WebKit (the Asyncify form, which it
# needs), in as many browsers at once as the check's jobs, with a screenshot of each program in
# the logs folder; then faults made on purpose, each of which must fail the screens that show it:
# the line discipline broken (Backspace erasing one byte), a program that misses a flush (its
# prompt never shows), the Asyncify form started again after a read instead of rewound, and
# Ctrl-C that leaves a program computing.
set(web_check web --modules build/web-build/web/npm/node_modules --page build/web)
# The screens themselves are those of a Linux terminal: each typed on a pseudo-terminal at the
# programs built with libc++ (the test-libcxx build, which suite/libcxx builds too).
prova_ci_test(web/linux-screens AREA web JOBS TIMEOUT 900 COST 60 TOOLS clang++ python3 node LOCK build/test-libcxx
    COMMAND web-linux-screens)
prova_ci_test(web/page AREA web TIMEOUT 900 COST 30 TOOLS npm clang++-19 SETUP web_page LOCK build/web COMMAND web-page)
prova_ci_test(web/chromium AREA web JOBS TIMEOUT 1200 COST 35 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_check} --browser chromium --shots ${PROVA_CI_LOGS})
prova_ci_test(web/firefox AREA web JOBS TIMEOUT 1500 COST 40 TOOLS node firefox-esr REQUIRES web_page
    COMMAND ${web_check} --browser firefox --shots ${PROVA_CI_LOGS})
prova_ci_test(web/chromium-asyncify AREA web JOBS TIMEOUT 1200 COST 35 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_check} --browser chromium --engine asyncify)
prova_ci_test(web/firefox-asyncify AREA web JOBS TIMEOUT 1500 COST 40 TOOLS node firefox-esr REQUIRES web_page
    COMMAND ${web_check} --browser firefox --engine asyncify)
prova_ci_test(web/webkit AREA web JOBS TIMEOUT 1500 COST 35 TOOLS node WebKitWebDriver Xvfb REQUIRES web_page
    COMMAND ${web_check} --browser webkit --shots ${PROVA_CI_LOGS})
prova_ci_test(web/fault-rewind AREA web TIMEOUT 600 COST 8 TOOLS node WebKitWebDriver Xvfb REQUIRES web_page
    COMMAND ${web_check} --browser webkit --fault no-rewind --only SumExactBeyondTheRange
    --expect-failure SumExactBeyondTheRange)
prova_ci_test(web/fault-terminate AREA web TIMEOUT 600 COST 15 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_check} --browser chromium --fault no-terminate --only EndedWhileComputing
    --expect-failure EndedWhileComputing)
prova_ci_test(web/fault-caught AREA web JOBS TIMEOUT 1200 COST 35 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_check} --browser chromium --fault erase-byte --expect-failure AsciiBackspaceErasesACharacter)
prova_ci_test(web/fault-unflushed AREA web TIMEOUT 600 COST 20 TOOLS node chromium REQUIRES web_page LOCK build/web
    COMMAND web-fault web-fault-unflushed --modules build/web-build/web/npm/node_modules --browser chromium
    --only SumExactBeyondTheRange --expect-failure SumExactBeyondTheRange)
# The page beyond a desktop (web/devices.mjs, in Chromium): on a phone held either way, text
# inserted without keys, the keyboard alone, axe-core in both colour schemes, opened from a file,
# its script served late, and offline from its service worker; then each fault made on purpose
# there, which its case must catch.
prova_ci_test(web/devices AREA web TIMEOUT 300 COST 10 TOOLS node chromium REQUIRES web_page
    COMMAND web-devices --page build/web --modules build/web-build/web/npm/node_modules
    --shot ${PROVA_CI_LOGS}/web-chromium-phone.png)
prova_ci_test(web/devices-faults AREA web TIMEOUT 600 COST 60 TOOLS node chromium REQUIRES web_page
    COMMAND web-devices --page build/web --modules build/web-build/web/npm/node_modules --faults)
# The page's compiler: in node, each program built by it and run beside the page's build of it,
# byte for byte, and edits that warn or fail. In Chromium and Firefox, the page's editor
# (web/compile-check.mjs): no compiler byte fetched before an edit, an edit typed in and run, a
# compile error shown at its line, an endless program ended by Ctrl-C, and an edited link with
# the server stopped; and screens of a sum and a division by zero from links with the shipped
# sources, compiled in the page (web/check.mjs --linked). Then faults made on purpose, each of
# which its case must catch: the compiler given the shipped source instead of the edit, by its
# worker or by the page; the compiler started before an edit; its files not kept offline; a
# link's source shown while the shipped build runs.
set(web_compile web-compile --modules build/web-build/web/npm/node_modules --page build/web)
set(linked_screens --linked --only SumExactBeyondTheRange,QuotientByZero)
prova_ci_test(web/compiler AREA web TIMEOUT 600 COST 25 TOOLS node REQUIRES web_page COMMAND web-compiler)
prova_ci_test(web/edit-chromium AREA web TIMEOUT 600 COST 10 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_compile} --browser chromium --shot ${PROVA_CI_LOGS}/web-chromium-compile-error.png)
prova_ci_test(web/edit-firefox AREA web TIMEOUT 600 COST 12 TOOLS node firefox-esr REQUIRES web_page
    COMMAND ${web_compile} --browser firefox --shot ${PROVA_CI_LOGS}/web-firefox-compile-error.png)
prova_ci_test(web/linked-chromium AREA web TIMEOUT 600 COST 8 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_check} --browser chromium ${linked_screens})
prova_ci_test(web/linked-firefox AREA web TIMEOUT 600 COST 10 TOOLS node firefox-esr REQUIRES web_page
    COMMAND ${web_check} --browser firefox ${linked_screens})
foreach(fault IN ITEMS worker-shipped-source:EditedGreeting page-shipped-source:EditedGreeting
        compiler-at-once:NothingBeforeAnEdit compiler-not-kept:OfflineLink first-visit-not-kept:FirstVisitLinkKept)
    string(REPLACE ":" ";" fault "${fault}")
    list(GET fault 0 name)
    list(GET fault 1 case)
    prova_ci_test(web/edit-fault-${name} AREA web TIMEOUT 600 COST 8 TOOLS node chromium REQUIRES web_page
        COMMAND ${web_compile} --browser chromium --fault ${name} --expect-failure ${case})
endforeach()
prova_ci_test(web/edit-fault-link-runs-shipped AREA web TIMEOUT 600 COST 6 TOOLS node chromium REQUIRES web_page
    COMMAND ${web_check} --browser chromium --linked --only QuotientByZero --fault link-runs-shipped
    --expect-failure QuotientByZero)
# The page's benchmark: the weight of both forms, and the time to its first prompt in Chromium,
# Firefox and WebKit (figures only).
prova_ci_test(bench/web AREA bench TIMEOUT 600 COST 25 TOOLS node chromium firefox-esr WebKitWebDriver Xvfb
    REQUIRES web_page LOCK build/web
    COMMAND web-bench --page build/web --modules build/web-build/web/npm/node_modules)
# The page compiler's benchmark: its first and later compiles in Chromium and Firefox, beside
# native clang++-19's, the bytes fetched and the memory taken (figures only).
prova_ci_test(bench/compile AREA bench TIMEOUT 600 COST 25 TOOLS node chromium firefox-esr clang++-19 REQUIRES web_page
    LOCK build/web COMMAND compile-bench --page build/web --modules build/web-build/web/npm/node_modules)

# The portable archive: its checks on the test build (its archive preset); and every archive of
# the release (the workflow presets archive, archive-<target> and <name>-archive: the downloads
# above and the page's), made again from another clone, path, time and umask, which must give the
# same bytes (in the build folders of the downloads' checks and the page's): each needs its
# compiler and what makes its archive.
prova_ci_test(archive/checks AREA archive JOBS SUITE TIMEOUT 900 COST 12 COMMAND preset archive)
prova_archives(archives)
set(tools git)
set(builds "")
set(dirs "")
foreach(archive IN LISTS archives)
    set(configure ${archives_${archive}_CONFIGURE})
    prova_target_field(${configure} COMPILER compiler)
    prova_target_field(${configure} ARCHIVER archiver)
    prova_preset_field(configurePresets ${configure} binaryDir build)
    # The page's build assembles it in a folder of its own, which the web checks lock.
    prova_preset_field(configurePresets ${configure} "cacheVariables;PROVA_WEB_DIR" page)
    list(APPEND tools ${compiler} ${archiver})
    list(APPEND builds ${build} ${page})
    list(APPEND dirs ${archives_${archive}_DIR})
endforeach()
set(locks ${builds} ${dirs})
list(REMOVE_DUPLICATES tools)
list(REMOVE_DUPLICATES locks)
prova_ci_test(archive/reproducible AREA archive JOBS TIMEOUT 1200 COST 60 TOOLS ${tools} LOCK ${locks}
    COMMAND archive-again)

# The Debian package's checks. The package is built from the source release, its orig tarball,
# made by a release build of its own, as one source package (debian/source) that sbuild builds
# on each release that .ci/releases lists, with its whole suite, in a clean system unpacked from
# a tarball of that release that mmdebstrap made for the run; lintian, and piuparts and
# autopkgtest where the release's line names them, run in the same sbuild. The first release
# listed is this machine's (Debian 12), on which the checks made once run.
set(debian AREA debian ROOT)
file(STRINGS ${PROJECT_SOURCE_DIR}/.ci/releases lines REGEX "^[a-z]")
set(releases "")
set(tarballs "")
foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(GET fields 0 release)
    list(GET fields 1 checks)
    list(APPEND releases ${release})
    list(APPEND tarballs ${release}_tarball)
    if(checks MATCHES "(^|,)apt-clients(,|$)")
        if(DEFINED apt_release)
            message(FATAL_ERROR "prova: .ci/releases names apt-clients on ${apt_release} and ${release}: one release takes the apt repository")
        endif()
        set(apt_release ${release})
    endif()
endforeach()
list(GET releases 0 host_release)
list(TRANSFORM tarballs REPLACE "_tarball$" ".tar" OUTPUT_VARIABLE tarball_files)
list(TRANSFORM tarballs REPLACE "_tarball$" ".tar.gz" OUTPUT_VARIABLE tarball_gz_files)
prova_ci_test(debian/orig AREA debian URGENT TIMEOUT 300 COST 10 TOOLS git SETUP orig COMMAND orig)
prova_ci_test(debian/source ${debian} URGENT TIMEOUT 600 COST 15 TOOLS git dpkg-source REQUIRES orig SETUP source_package
    COMMAND source)
foreach(release IN LISTS releases)
    prova_ci_test(debian/${release}/tarball ${debian} URGENT TIMEOUT 900 COST 30 TOOLS mmdebstrap
        SETUP ${release}_tarball COMMAND tarball ${release})
endforeach()
prova_ci_test(debian/tarballs-removed ${debian} TIMEOUT 300 CLEANUP ${tarballs}
    COMMAND remove ${tarball_files} ${tarball_gz_files} source)

# On each release: the package built by sbuild with the whole suite on the packaged build, and the
# checks the release's line names; then the exact lintian tags that sbuild's lintian run gave,
# and blhc on sbuild's log. Debian 12's source package is made with the quick start's build tree
# in the clone (which must not go into it).
foreach(release IN LISTS releases)
    set(package REQUIRES ${release}_tarball ${release}_package)
    prova_ci_test(debian/${release}/built ${debian} JOBS SUITE URGENT TIMEOUT 1800 COST 180 TOOLS sbuild newuidmap
        REQUIRES ${release}_tarball source_package SETUP ${release}_package COMMAND package ${release})
    prova_ci_test(debian/${release}/lintian ${debian} ${package} TIMEOUT 300 COMMAND lintian ${release})
    prova_ci_test(debian/${release}/blhc ${debian} ${package} TIMEOUT 300 TOOLS blhc COMMAND blhc ${release})
    prova_ci_test(debian/${release}/removed ${debian} TIMEOUT 300 CLEANUP ${release}_package COMMAND remove ${release})
endforeach()

# Debian 12's package: what dpkg-deb says of it, its source package (the orig tarball the release,
# byte for byte), its hardening; and reprotest's two builds of the source package, varying all it
# can vary here, in a clean system with what building it needs (beside sbuild's build, not after
# it), then the same bytes as sbuild's.
set(package REQUIRES ${host_release}_tarball ${host_release}_package)
prova_ci_test(debian/${host_release}/info ${debian} ${package} TIMEOUT 300 TOOLS dpkg-deb COMMAND deb-info)
prova_ci_test(debian/${host_release}/source ${debian} ${package} source_package TIMEOUT 300 COMMAND source-package)
prova_ci_test(debian/${host_release}/hardening ${debian} ${package} TIMEOUT 600 COST 5
    TOOLS hardening-check dpkg-buildflags g++ COMMAND hardening)
prova_ci_test(debian/reprotest/system ${debian} TIMEOUT 1200 COST 45 REQUIRES ${host_release}_tarball orig
    SETUP reprotest_system COMMAND system reprotest -)
prova_ci_test(debian/${host_release}/reproducible ${debian} JOBS SUITE TIMEOUT 1800 COST 130 TOOLS reprotest
    REQUIRES source_package reprotest_system SETUP reprotest_packages COMMAND package-again)
prova_ci_test(debian/${host_release}/reproduced-by-sbuild ${debian} ${package} reprotest_packages TIMEOUT 300
    COMMAND same-as-sbuild)
prova_ci_test(debian/reprotest/removed ${debian} TIMEOUT 300 CLEANUP reprotest_system reprotest_packages
    COMMAND remove reprotest reprotest-store)

# Built by sbuild on Debian 12 as well: the package with nocheck, in a system without the test
# tools, and no test code built; a binNMU, binary-only, and a Debian revision, source and binary,
# whose manual pages keep the software's version; and the package cross-built for arm64, with
# lintian, then the test build's suite against its programs under qemu. Each of these builds
# compiles five small programs and no test: one job, beside the checks that build with several.
set(on_host REQUIRES ${host_release}_tarball source_package)
set(sbuild TOOLS sbuild newuidmap)
prova_ci_test(debian/nocheck/built ${debian} ${on_host} TIMEOUT 1200 COST 70 ${sbuild} SETUP nocheck_package
    COMMAND package nocheck)
prova_ci_test(debian/nocheck/no-test-tools ${debian} REQUIRES nocheck_package TIMEOUT 300 COMMAND no-test-tools)
prova_ci_test(debian/nocheck/removed ${debian} TIMEOUT 300 CLEANUP nocheck_package COMMAND remove nocheck)
prova_ci_test(debian/versions/binnmu ${debian} ${on_host} TIMEOUT 1200 COST 70 ${sbuild} COMMAND version binnmu)
prova_ci_test(debian/versions/revision ${debian} ${on_host} TIMEOUT 1200 COST 75 ${sbuild} dch dpkg-source
    COMMAND version revision)
set(cross REQUIRES cross_package)
prova_ci_test(debian/cross/built ${debian} ${on_host} TIMEOUT 1200 COST 85 ${sbuild} SETUP cross_package
    COMMAND package cross)
prova_ci_test(debian/cross/lintian ${debian} ${cross} TIMEOUT 300 COMMAND lintian cross)
prova_ci_test(debian/cross/suite ${debian} ${cross} JOBS SUITE TIMEOUT 1200 COST 41 TOOLS qemu-aarch64
    COMMAND cross-suite)
prova_ci_test(debian/cross/removed ${debian} TIMEOUT 300 CLEANUP cross_package COMMAND remove cross arm64)

# The apt repository that packaging/apt-repository makes from Debian 12's amd64 package, with the
# source package, and the arm64 cross build, signed with a throwaway key. In clean Debian 13
# systems, each a fresh copy of the trixie tarball's, that take it as a user would: prova
# installed from it, its programs run and the package purged, leaving nothing; its source package
# fetched and its build dependencies installed, and the arm64 package fetched, each the same
# bytes as built (so the packages stay till it ends); and copies changed after signing, each
# refused: one byte of an index, and the Release signed by another key.
set(apt URGENT REQUIRES ${apt_release}_tarball apt_repository)
prova_ci_test(debian/apt/repository ${debian} URGENT TIMEOUT 300 COST 3 TOOLS apt-ftparchive dcmd gpg gpgconf dpkg-deb
    REQUIRES ${host_release}_tarball ${host_release}_package cross_package SETUP apt_repository
    COMMAND apt repository)
prova_ci_test(debian/apt/installed ${debian} ${apt} TIMEOUT 600 COST 5 COMMAND apt installed)
prova_ci_test(debian/apt/source ${debian} ${apt} ${host_release}_package cross_package TIMEOUT 1200 COST 30
    COMMAND apt source)
foreach(change IN ITEMS changed-index other-key)
    prova_ci_test(debian/apt/refused-${change} ${debian} ${apt} TIMEOUT 600 COST 5 TOOLS gpg gpgconf
        COMMAND apt refused ${change})
endforeach()
prova_ci_test(debian/apt/removed ${debian} TIMEOUT 300 CLEANUP apt_repository COMMAND remove apt)

# The README's lines, as written, each run in a clean Debian system that has a clone of this tree
# and no git: the Debian package's, after the quick start's packages, on Debian 12 as root and on
# Debian 13 as a user with sudo; and on Debian 12 the portable archives' (their packages, then the
# commands of their table, each making the archive it names), with the installs under ~/.local,
# the release build's under root's home and the x86-64 archive's under a new account's, neither of
# which has ~/.local yet.
prova_ci_test(debian/bookworm/readme-package AREA debian ROOT JOBS TIMEOUT 1800 COST 150 REQUIRES bookworm_tarball
    COMMAND readme-package bookworm)
prova_ci_test(debian/trixie/readme-package AREA debian ROOT JOBS TIMEOUT 1800 COST 150 REQUIRES trixie_tarball
    COMMAND readme-package trixie sudo)
prova_ci_test(debian/bookworm/readme-archives AREA debian ROOT JOBS TIMEOUT 1800 COST 150 REQUIRES bookworm_tarball
    COMMAND readme-archives)

# Each target, and this machine, configured with a PATH that lacks its compiler, which fails (naming
# the compiler's package, for another target), then again in the same folder with it, which must
# configure as a fresh folder does, build and install.
prova_retried_presets(retried)
foreach(preset IN LISTS retried)
    prova_ci_test(targets/${preset}/retried AREA targets JOBS TIMEOUT 600 COST 15 TOOLS dpkg COMMAND retried ${preset})
endforeach()

# The one form of sha256sum that the README and CONTRIBUTING.md give, on a download of some files.
prova_ci_test(downloads/checksums-in-part AREA downloads TIMEOUT 120 COMMAND checksums-in-part)

# The README's background job, in an interactive bash on tmux's terminal: stopped as it reads, then
# brought back and reading; with SIGTTIN ignored, the read error.
prova_ci_test(suite/background-job AREA suite JOBS TIMEOUT 300 COST 10 TOOLS tmux bash COMMAND background-job)
