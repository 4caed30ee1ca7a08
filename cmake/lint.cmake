# The format and static-analysis checks, run with `ctest --preset lint` (label lint): each source
# is formatted as .clang-format says and passes clang-tidy with .clang-tidy's checks; cppcheck
# finds nothing in the project; each manual page, as the build writes it, reads without a
# warning in mandoc and in groff (which lintian uses); debian/copyright names every copyright
# holder that licensecheck finds in the tree; each shell script passes ShellCheck; and debian/ is
# as `wrap-and-sort -ast` leaves it. Each check is a test of its own, so none passes by checking
# nothing; where a tool is missing, its tests are not made, and configuring says so, or fails
# with PROVA_TEST_TOOLS_REQUIRED (as in CI).
file(GLOB sources CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
    "${PROJECT_SOURCE_DIR}/_prova/*.cpp" "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/*.hpp")
set(lint_tests "")

find_program(PROVA_CLANG_FORMAT clang-format)
find_program(PROVA_CLANG_TIDY clang-tidy)
find_program(PROVA_CPPCHECK cppcheck)
find_program(PROVA_MANDOC mandoc)
find_program(PROVA_MAN man)
find_program(PROVA_LICENSECHECK licensecheck)
find_program(PROVA_SHELLCHECK shellcheck)
find_program(PROVA_WRAP_AND_SORT wrap-and-sort)
find_program(PROVA_NODE node)
find_program(PROVA_NPM npm)
foreach(tool IN ITEMS CLANG_FORMAT CLANG_TIDY CPPCHECK MANDOC MAN LICENSECHECK SHELLCHECK WRAP_AND_SORT NODE NPM)
    if(NOT PROVA_${tool} AND PROVA_TEST_TOOLS_REQUIRED)
        message(FATAL_ERROR "${tool} is not installed, and PROVA_TEST_TOOLS_REQUIRED asks for the lint tests that use it")
    elseif(NOT PROVA_${tool})
        message(STATUS "prova: ${tool} is not installed: its lint tests are not made")
    endif()
endforeach()

foreach(source IN LISTS sources)
    if(PROVA_CLANG_FORMAT)
        add_test(NAME Lint/Format/${source} COMMAND ${PROVA_CLANG_FORMAT} --dry-run --Werror ${source}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        list(APPEND lint_tests Lint/Format/${source})
    endif()
    # Headers are checked as the sources that include them. In a test, each gtest assertion doubles
    # the static analyzer's paths, and on each it walks the destructors of the assertion's
    # temporaries, gtest's own code: a body of a few assertions used up the analyzer's whole budget
    # there (two seconds a body) and still left paths unseen. In tests it takes those destructors
    # as calls it does not see into, and most bodies then end well within the budget.
    set(tidy_arguments "")
    if(source MATCHES "_test\\.cpp$")
        set(tidy_arguments --extra-arg=-Xclang --extra-arg=-analyzer-config --extra-arg=-Xclang
            --extra-arg=c++-temp-dtor-inlining=false)
    endif()
    if(PROVA_CLANG_TIDY AND source MATCHES "\\.cpp$")
        add_test(NAME Lint/Tidy/${source} COMMAND ${PROVA_CLANG_TIDY} -p ${PROJECT_BINARY_DIR} --quiet ${tidy_arguments}
            ${source} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        list(APPEND lint_tests Lint/Tidy/${source})
    endif()
endforeach()
if(PROVA_CPPCHECK)
    # The test tables' name fields are read through gtest's name generators, which cppcheck cannot see.
    add_test(NAME Lint/Cppcheck COMMAND ${PROVA_CPPCHECK} --project=${PROJECT_BINARY_DIR}/compile_commands.json
        --library=googletest --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1
        --quiet -j 2 --suppress=missingIncludeSystem "--suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/*")
    list(APPEND lint_tests Lint/Cppcheck)
endif()
foreach(program IN LISTS PROVA_PROGRAM_NAMES)
    set(page "${PROJECT_BINARY_DIR}/man/${program}.1")
    if(PROVA_MANDOC)
        add_test(NAME Lint/Mandoc/${program}.1 COMMAND ${PROVA_MANDOC} -T lint -W warning ${page})
        list(APPEND lint_tests Lint/Mandoc/${program}.1)
    endif()
    if(PROVA_MAN)
        # As lintian reads a page: any word from groff on standard error fails.
        add_test(NAME Lint/Groff/${program}.1
            COMMAND sh -c "LC_ALL=C.UTF-8 \"$0\" --warnings -E UTF-8 -l -Tutf8 -Z \"$1\" 2>&1 >/dev/null"
                ${PROVA_MAN} ${page})
        set_tests_properties(Lint/Groff/${program}.1 PROPERTIES FAIL_REGULAR_EXPRESSION ".")
        list(APPEND lint_tests Lint/Groff/${program}.1)
    endif()
endforeach()
if(PROVA_LICENSECHECK AND EXISTS "${PROJECT_SOURCE_DIR}/debian/copyright" AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    add_test(NAME Lint/DebianCopyright COMMAND ${CMAKE_COMMAND} -DLICENSECHECK=${PROVA_LICENSECHECK}
        -P ${CMAKE_CURRENT_LIST_DIR}/copyright_check.cmake WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    list(APPEND lint_tests Lint/DebianCopyright)
endif()

# ShellCheck on each shell script git tracks, a test each: a file whose first line is a shebang
# of sh, dash or bash, or ShellCheck's own "shell=" directive (the files that bash scripts source).
# It follows the files a script sources (-x), named as from the top of the tree. A template
# (*.in) is checked as the build writes it, with its placeholders filled. The list is made when
# configuring: a script added since is checked from the next configure. ShellCheck counts a word
# split by an unquoted variable or command substitution (SC2086, SC2046) as a note, below the
# warnings it is run at: those two are asked for besides, being what makes `rm -rf $dir` remove
# another folder.
if(PROVA_SHELLCHECK AND PROVA_GIT AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND ${PROVA_GIT} -c core.quotePath=off ls-files WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" tracked "${tracked}")
    set(shell_scripts "")
    foreach(file IN LISTS tracked)
        if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${file}" OR NOT EXISTS "${PROJECT_SOURCE_DIR}/${file}")
            continue()
        endif()
        file(READ "${PROJECT_SOURCE_DIR}/${file}" head LIMIT 100)
        if(NOT head MATCHES "^(#! *(/usr/bin/env +)?(/usr)?(/bin/)?(sh|dash|bash)[ \n]|# shellcheck shell=(sh|dash|bash)[ \n])")
            continue()
        endif()
        set(checked "${PROJECT_SOURCE_DIR}/${file}")
        if(file MATCHES "^(.*)\\.in$")
            set(checked "${PROJECT_BINARY_DIR}/lint/shell/${CMAKE_MATCH_1}")
            configure_file("${PROJECT_SOURCE_DIR}/${file}" "${checked}" @ONLY)
        endif()
        add_test(NAME Lint/ShellCheck/${file}
            COMMAND sh -c [["$0" -x -S warning "$1"; found=$?; "$0" -x -S info -i SC2086,SC2046 "$1" || exit 1; exit $found]]
                ${PROVA_SHELLCHECK} "${checked}" WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        list(APPEND lint_tests Lint/ShellCheck/${file})
        list(APPEND shell_scripts "${file}")
    endforeach()
    if(NOT shell_scripts)
        message(FATAL_ERROR "git ls-files names no shell script: the ShellCheck tests would check nothing")
    endif()
elseif(PROVA_SHELLCHECK)
    message(STATUS "prova: the ShellCheck tests check the scripts git tracks, and this tree is not a git clone "
        "or git is not installed: they are not made")
endif()
# debian/ is as `wrap-and-sort -ast` leaves it: the tool runs on a copy, which must not differ,
# and must have read debian/control.
if(PROVA_WRAP_AND_SORT AND EXISTS "${PROJECT_SOURCE_DIR}/debian/control")
    add_test(NAME Lint/DebianWrapAndSort COMMAND sh -c [[
rm -rf "$1" && mkdir -p "$1" && cp -R debian "$1/" && files=$("$0" -ast -v -d "$1/debian") || exit 1
case $files in *"$1/debian/control"*) ;; *) echo "wrap-and-sort read no debian/control: $files"; exit 1 ;; esac
diff -ru debian "$1/debian" || { echo "debian/ is not as wrap-and-sort -ast leaves it (above: what it changes)"; exit 1; }
]] ${PROVA_WRAP_AND_SORT} ${PROJECT_BINARY_DIR}/lint/wrap-and-sort WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    list(APPEND lint_tests Lint/DebianWrapAndSort)
endif()

if(lint_tests)
    set_tests_properties(${lint_tests} PROPERTIES LABELS lint)
endif()

# The scripts: ESLint over every script of the tree, with web/eslint.config.mjs (Lint/ESLint), and
# Prettier over web/, with web/.prettierrc.json (Lint/Prettier), as web/'s `npm run lint` runs
# them. Their npm packages, as web/package-lock.json pins them, are installed into this build by
# the fixture Lint/NpmPackages (npm ci), beside a copy of the ESLint configuration, whose imports
# resolve from there; ESLint run with --config takes the folder it runs in, the tree's top, as its
# base path, so the copy lints the tree as the original does.
if(PROVA_NODE AND PROVA_NPM)
    set(npm "${PROJECT_BINARY_DIR}/lint-npm")
    set(web "${PROJECT_SOURCE_DIR}/web")
    add_test(NAME Lint/NpmPackages
        COMMAND sh -euc "mkdir -p \"$2\"; cp \"$1/package.json\" \"$1/package-lock.json\" \"$1/eslint.config.mjs\" \"$2\"
            \"$0\" ci --prefix \"$2\" --no-audit --no-fund --ignore-scripts --loglevel=error"
            ${PROVA_NPM} ${web} ${npm})
    add_test(NAME Lint/ESLint
        COMMAND ${PROVA_NODE} ${npm}/node_modules/eslint/bin/eslint.js --config ${npm}/eslint.config.mjs
            --max-warnings 0 .
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    add_test(NAME Lint/Prettier COMMAND ${PROVA_NODE} ${npm}/node_modules/prettier/bin/prettier.cjs --check .
        WORKING_DIRECTORY ${web})
    set_tests_properties(Lint/NpmPackages PROPERTIES LABELS lint TIMEOUT 300 FIXTURES_SETUP prova_lint_npm)
    set_tests_properties(Lint/ESLint Lint/Prettier PROPERTIES LABELS lint FIXTURES_REQUIRED prova_lint_npm)
endif()
