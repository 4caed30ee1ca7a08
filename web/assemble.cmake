# Makes the page's folder OUT anew: the page's own files (PAGE, its two scripts each bundled in
# one file; index.html holds a third, EARLY, inline), the npm packages' files it loads (from NPM),
# each program (PROGRAMS, named after NAMES, which index.html's nav links to) in its two forms and
# its source (SOURCES), under licenses/ the notice and the licences (LICENSES) of all of it; the
# compiler (COMPILER, into compiler/, with the licences COMPILER_LICENSES); and the service worker
# that keeps them, which names the release (VERSION).
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/wasm/asyncify" "${OUT}/src" "${OUT}/licenses" "${OUT}/xterm")
file(COPY ${PAGE} DESTINATION "${OUT}")
file(COPY ${COMPILER} DESTINATION "${OUT}/compiler")
foreach(text IN LISTS COMPILER_LICENSES)
    string(REGEX REPLACE "^(.*)=" "" from "${text}")
    string(REGEX REPLACE "=.*$" "" name "${text}")
    file(COPY_FILE "${from}" "${OUT}/licenses/${name}")
endforeach()
# xterm.js as a module, named .js: not every server knows .mjs for JavaScript, which a module needs.
file(COPY_FILE "${NPM}/@xterm/xterm/lib/xterm.mjs" "${OUT}/xterm/xterm.js")
file(COPY "${NPM}/@xterm/xterm/css/xterm.css" DESTINATION "${OUT}/xterm")
# The nav: a link to each program, in the build's order, which the page reads its programs from.
set(NAV "")
foreach(name IN LISTS NAMES)
    string(APPEND NAV "<li><a href=\"#${name}\">${name}</a></li>\n")
endforeach()
string(STRIP "${NAV}" NAV)
# The script that starts the first program as the page is read (EARLY), inline in the page's
# head, which has the list of programs to read where the nav is not there yet.
file(READ "${EARLY}" EARLY)
string(STRIP "${EARLY}" EARLY)
list(JOIN NAMES " " PROGRAM_LIST)
# What a first edit fetches, as the page says it: the compiler's files, in megabytes.
file(GLOB_RECURSE compiler_parts "${OUT}/compiler/*")
set(compiler_bytes 0)
foreach(part IN LISTS compiler_parts)
    file(SIZE "${part}" size)
    math(EXPR compiler_bytes "${compiler_bytes} + ${size}")
endforeach()
math(EXPR COMPILER_MB "(${compiler_bytes} + 500000) / 1000000")
configure_file("${OUT}/index.html" "${OUT}/index.html" @ONLY)
# Each program in its two forms (PROGRAMS: for each of NAMES, the form for engines with
# WebAssembly's promise integration, then the Asyncify form), and its source.
foreach(name source IN ZIP_LISTS NAMES SOURCES)
    list(POP_FRONT PROGRAMS jspi asyncify)
    file(COPY_FILE "${jspi}" "${OUT}/wasm/${name}.wasm")
    file(COPY_FILE "${asyncify}" "${OUT}/wasm/asyncify/${name}.wasm")
    file(COPY_FILE "${source}" "${OUT}/src/${name}.cpp")
endforeach()
list(GET LICENSES 0 project_license)
list(GET LICENSES 1 notice)
list(GET LICENSES 2 libcxx_copyright)
list(GET LICENSES 3 wasi_libc_copyright)
file(COPY_FILE "${project_license}" "${OUT}/licenses/LICENSE.txt")
file(COPY_FILE "${notice}" "${OUT}/licenses/NOTICE.txt")
file(COPY_FILE "${libcxx_copyright}" "${OUT}/licenses/${LIBCXX}.debian-licences.txt")
file(COPY_FILE "${wasi_libc_copyright}" "${OUT}/licenses/${WASI_LIBC}.debian-licences.txt")
list(SUBLIST LICENSES 4 -1 common)
foreach(text IN LISTS common)
    cmake_path(GET text FILENAME name)
    file(COPY_FILE "${text}" "${OUT}/licenses/${name}.txt")
endforeach()
file(COPY_FILE "${NPM}/@xterm/xterm/LICENSE" "${OUT}/licenses/xterm.LICENSE.txt")
file(COPY_FILE "${NPM}/@bjorn3/browser_wasi_shim/LICENSE-MIT" "${OUT}/licenses/browser_wasi_shim.LICENSE-MIT.txt")
file(COPY_FILE "${NPM}/@bjorn3/browser_wasi_shim/LICENSE-APACHE" "${OUT}/licenses/browser_wasi_shim.LICENSE-APACHE.txt")

# The service worker keeps every file of the folder, in a cache named after the release and a hash
# of the files, so that two builds of one version are two releases to it. It fetches all of them
# when it is installed but the compiler's (COMPILER_FILES), which it keeps once a page has fetched
# them, on a learner's first edit: they are in the hash, not in its list.
file(GLOB_RECURSE kept RELATIVE "${OUT}" "${OUT}/*")
list(REMOVE_ITEM kept sw.js)
list(SORT kept)
set(sums "")
foreach(file IN LISTS kept)
    if(file MATCHES " ")
        message(FATAL_ERROR "prova: the service worker's list of files takes no name with a space: ${file}")
    endif()
    file(SHA256 "${OUT}/${file}" sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(SHA256 "${OUT}/sw.js" sum)
string(APPEND sums "${sum}  sw.js\n")
string(SHA256 hash "${sums}")
string(SUBSTRING "${hash}" 0 16 hash)
set(RELEASE "${VERSION}-${hash}")
set(compiler_kept ${kept})
list(FILTER compiler_kept INCLUDE REGEX "^compiler/")
list(JOIN compiler_kept " " COMPILER_FILES)
list(FILTER kept EXCLUDE REGEX "^compiler/")
list(JOIN kept " " FILES)
configure_file("${OUT}/sw.js" "${OUT}/sw.js" @ONLY)
