# The compiler in the page (included by CMakeLists.txt, before the page's command): npm's
# @yowasp/clang, clang and lld built for WebAssembly, which compiles a learner's edit of a program
# in the browser (compile-worker.js, through compiler.js). It is no part of the page's first load:
# it goes in compiler/, its bundle as it is, each of its large files compressed with gzip (27 MB
# of 104 MB, for any plain static server to send), which compiler.js inflates as it fetches them;
# beside them flags.json, what the programs themselves are compiled and linked with, and the
# precompiled header of the programs' includes (compressed too), which makes a compile quicker.
find_program(PROVA_GZIP gzip REQUIRED)
set(clang_package "${npm}/node_modules/@yowasp/clang/gen")
set(compiler_build "${CMAKE_CURRENT_BINARY_DIR}/compiler")
# Made once for each version that the lock pins, with -n (no name, no time) at a fixed level: the
# same bytes every build.
set(compiler_files "")
foreach(part IN ITEMS llvm.core.wasm llvm.core2.wasm llvm.core3.wasm llvm.core4.wasm llvm-resources.tar)
    add_custom_command(OUTPUT "${compiler_build}/${part}.gz"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${compiler_build}"
        COMMAND sh -c "\"$0\" -9n <\"$1\" >\"$2.new\" && mv -f \"$2.new\" \"$2\""
            ${PROVA_GZIP} "${clang_package}/${part}" "${compiler_build}/${part}.gz"
        DEPENDS "${npm}/node_modules/.package-lock.json"
        COMMENT "The page's compiler: ${part}.gz"
        VERBATIM)
    list(APPEND compiler_files "${compiler_build}/${part}.gz")
endforeach()

# What an edit is compiled and linked with: the programs' standard and warnings, and the
# toolchain's flags for every compile and for this build type (the optimiser's level among
# them), as JSON lists of words. No -Werror: a warning must not stop a learner's edit from
# running. The target is the compiler's own to name (compiler.js).
function(prova_json_words out)
    set(json "[]")
    foreach(word IN LISTS ARGN)
        string(REPLACE "\\" "\\\\" word "${word}")
        string(REPLACE "\"" "\\\"" word "${word}")
        string(JSON length LENGTH "${json}")
        string(JSON json SET "${json}" ${length} "\"${word}\"")
    endforeach()
    set(${out} "${json}" PARENT_SCOPE)
endfunction()
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
separate_arguments(every_compile UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
separate_arguments(config_compile UNIX_COMMAND "${CMAKE_CXX_FLAGS_${config}}")
separate_arguments(every_link UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
prova_json_words(compile ${CMAKE_CXX${PROVA_CXX_STANDARD}_STANDARD_COMPILE_OPTION} ${PROVA_WARNINGS}
    ${every_compile} ${config_compile})
prova_json_words(link ${every_link})
string(JSON flags SET "{}" compile "${compile}")
string(JSON flags SET "${flags}" link "${link}")
file(CONFIGURE OUTPUT "${compiler_build}/flags.json" CONTENT "${flags}\n")
# The precompiled header of the programs' includes: each source's #include lines, and the
# conditions around them, in the programs' order.
set(includes "")
foreach(program IN LISTS PROVA_PROGRAM_NAMES)
    set(source "${PROJECT_SOURCE_DIR}/_prova/${program}.cpp")
    file(STRINGS "${source}" directives REGEX "^[ \t]*#[ \t]*(include|if|ifdef|ifndef|elif|else|endif)")
    list(JOIN directives "\n" directives)
    string(APPEND includes "// ${program}.cpp\n${directives}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endforeach()
file(CONFIGURE OUTPUT "${compiler_build}/includes.hpp" CONTENT "${includes}")
find_program(PROVA_NODE node REQUIRED)
add_custom_command(OUTPUT "${compiler_build}/includes.pch"
    COMMAND ${PROVA_NODE} "${CMAKE_CURRENT_SOURCE_DIR}/compiler-pch.mjs" "${npm}/node_modules"
        "${compiler_build}/flags.json" "${compiler_build}/includes.hpp" "${compiler_build}/includes.pch"
    DEPENDS "${npm}/node_modules/.package-lock.json" "${compiler_build}/flags.json" "${compiler_build}/includes.hpp"
        compiler-pch.mjs compiler.js
    COMMENT "The page's compiler: its precompiled header"
    VERBATIM)
add_custom_command(OUTPUT "${compiler_build}/includes.pch.gz"
    COMMAND sh -c "\"$0\" -9n <\"$1\" >\"$1.gz.new\" && mv -f \"$1.gz.new\" \"$1.gz\"" ${PROVA_GZIP} "${compiler_build}/includes.pch"
    DEPENDS "${compiler_build}/includes.pch"
    COMMENT "The page's compiler: includes.pch.gz"
    VERBATIM)
list(APPEND compiler_files "${compiler_build}/includes.hpp" "${compiler_build}/includes.pch.gz")

list(APPEND compiler_files "${compiler_build}/flags.json" "${CMAKE_CURRENT_SOURCE_DIR}/compiler.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/compile-worker.js")

# Put in the page's folder by assemble.cmake, beside the page's own files (index.html preloads
# none of these modules), with the licences of the runtime and the tar reader that the bundle
# holds, as NAME=PATH. The page's command depends on the files made here (compiler_made); the npm
# packages' files are there once npm ci is, which it waits for already, and which no rule names
# as its outputs.
set(compiler_made ${compiler_files})
list(APPEND compiler_files "${clang_package}/bundle.js")
set(compiler_licenses "yowasp-runtime.LICENSE.txt=${npm}/node_modules/@yowasp/runtime/LICENSE.txt"
    "nanotar.LICENSE.txt=${npm}/node_modules/nanotar/LICENSE")
