# One step of the source release's checks (packaging/source.cmake), run with cmake -P:
#   make       makes the release NAME.tar.gz of the git tree SOURCE in CHECK, and unpacks it there;
#   contents   the release holds the files of the commit checked out but debian/, under NAME/,
#              owned by 0 and dated the release's TIME;
#   same       a second clone, at a path with a blank and a plus, made and released under umask
#              002 and another time zone, makes the same bytes;
#   signed     packaging/sign, given the release in a folder and a throwaway key, writes checksums,
#              signatures and the key's public part that sha256sum and gpg accept, and the README's
#              lines (gpgv, sqv, gpg and sha256sum, each run as written in that folder); they
#              refuse a copy with one byte changed, and a signature by another key;
#   distcheck  the unpacked tree, made read-only, builds (with the GENERATOR given) out of it,
#              passes the whole suite, and installs into a DESTDIR exactly the files the install
#              rules name; the uninstall target removes them, from that DESTDIR and from a prefix.
#              As root, whom no file mode stops, the tree is mounted read-only in a
#              mount namespace of the check's own (step build, the work inside it).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/readme_lines.cmake")

function(run)
    execute_process(COMMAND ${ARGV} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(release "${CHECK}/${NAME}.tar.gz")
set(tree "${CHECK}/unpacked/${NAME}")
set(release_script -DNAME=${NAME} -DTIME=${TIME} -P ${CMAKE_CURRENT_LIST_DIR}/source_release.cmake)

if(STEP STREQUAL "make")
    if(EXISTS "${CHECK}")
        run(chmod -R u+w "${CHECK}")
        file(REMOVE_RECURSE "${CHECK}")
    endif()
    file(MAKE_DIRECTORY "${CHECK}/unpacked")
    run(${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DOUTPUT=${release} ${release_script})
    run(tar -xzf "${release}" WORKING_DIRECTORY "${CHECK}/unpacked")
elseif(STEP STREQUAL "contents")
    execute_process(COMMAND git -C "${SOURCE}" ls-files OUTPUT_VARIABLE tracked COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" tracked "${tracked}")
    list(FILTER tracked EXCLUDE REGEX "^(debian/|$)")
    list(TRANSFORM tracked PREPEND "${NAME}/")
    execute_process(COMMAND env TZ=UTC tar -tvzf "${release}" --numeric-owner --full-time OUTPUT_VARIABLE listing
        COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    execute_process(COMMAND env TZ=UTC date -u -d @${TIME} "+%Y-%m-%d %H:%M:%S" OUTPUT_VARIABLE when
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(files "")
    foreach(entry IN LISTS listing)
        if(NOT entry MATCHES "^([-d])([rwx-]+) 0/0 +[0-9]+ ([0-9-]+ [0-9:]+) (.+)$")
            message(FATAL_ERROR "in the release, not owned by 0/0: ${entry}")
        endif()
        set(type "${CMAKE_MATCH_1}")
        set(modes "${CMAKE_MATCH_2}")
        set(date "${CMAKE_MATCH_3}")
        set(path "${CMAKE_MATCH_4}")
        if(NOT date STREQUAL when)
            message(FATAL_ERROR "in the release, not dated ${when}: ${entry}")
        endif()
        if(modes MATCHES "^....w|^.......w")
            message(FATAL_ERROR "in the release, writable by others than its owner: ${entry}")
        endif()
        if(type STREQUAL "-")
            list(APPEND files "${path}")
        endif()
    endforeach()
    list(SORT tracked)
    list(SORT files)
    if(NOT files STREQUAL tracked OR files STREQUAL "")
        message(FATAL_ERROR "the release holds\n  ${files}\nbut the commit, without debian/, holds\n  ${tracked}")
    endif()
    list(LENGTH files count)
    message(STATUS "the release holds the commit's ${count} files but debian/, owned by 0, dated ${when}")
elseif(STEP STREQUAL "same")
    set(second "${CHECK}/second clone+1/prova")
    execute_process(COMMAND git -C "${SOURCE}" rev-parse HEAD OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    run(sh -c "umask 002 && git clone -q \"$1\" \"$2\" && git -C \"$2\" checkout -q \"$3\"" sh "${SOURCE}" "${second}"
        "${commit}")
    run(sh -c "umask 002 && TZ=JST-9 \"$@\"" sh ${CMAKE_COMMAND} -DSOURCE=${second} "-DOUTPUT=${CHECK}/second.tar.gz"
        ${release_script})
    run(${CMAKE_COMMAND} -E compare_files "${release}" "${CHECK}/second.tar.gz")
    message(STATUS "the same bytes from ${second}")
elseif(STEP STREQUAL "signed")
    set(signed "${CHECK}/signed")
    set(keys "${CHECK}/keys")
    file(REMOVE_RECURSE "${signed}" "${keys}" "${CHECK}/changed" "${CHECK}/changed-sums")
    file(MAKE_DIRECTORY "${signed}")
    file(COPY "${release}" DESTINATION "${signed}")
    # Each command that must pass; its failure is noted, so that the keys' agents still stop.
    set(failed "")
    macro(must)
        execute_process(COMMAND ${ARGV} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            string(REPLACE ";" " " command "${ARGV}")
            list(APPEND failed "${command} (${status})")
        endif()
    endmacro()
    # And each that must fail.
    macro(must_not)
        execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(status EQUAL 0)
            string(REPLACE ";" " " command "${ARGV}")
            list(APPEND failed "accepted: ${command}")
        endif()
    endmacro()
    # Two throwaway keys, each in a keyring of its own: the release's, and another.
    foreach(who IN ITEMS release other)
        file(MAKE_DIRECTORY "${keys}/${who}")
        file(CHMOD "${keys}/${who}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        must(gpg --homedir "${keys}/${who}" --batch --quiet --passphrase "" --quick-gen-key
            "prova ${who} check <${who}@example.invalid>" ed25519 sign never)
    endforeach()
    set(gpg gpg --homedir "${keys}/release" --batch)
    must(${CMAKE_COMMAND} -E env "GNUPGHOME=${keys}/release" ${CMAKE_CURRENT_LIST_DIR}/sign "${signed}"
        release@example.invalid OUTPUT_QUIET)
    must(sha256sum --check --strict SHA256SUMS WORKING_DIRECTORY "${signed}")
    must(${gpg} --verify SHA256SUMS.asc SHA256SUMS WORKING_DIRECTORY "${signed}")
    must(${gpg} --verify "${NAME}.tar.gz.asc" "${NAME}.tar.gz" WORKING_DIRECTORY "${signed}")
    # The README's lines, each as a reader runs it in the folder of the files, with a keyring of
    # the reader's own for gpg: every one passes. With one byte of SHA256SUMS changed, every
    # signature check among them refuses it.
    prova_readme_lines("${SOURCE}/README.md" "### Checking a download" lines)
    file(MAKE_DIRECTORY "${keys}/reader")
    file(CHMOD "${keys}/reader" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(reader ${CMAKE_COMMAND} -E env "GNUPGHOME=${keys}/reader" sh -euc)
    foreach(line IN LISTS lines)
        must(${reader} "${line}" WORKING_DIRECTORY "${signed}")
    endforeach()
    file(COPY "${signed}/" DESTINATION "${CHECK}/changed-sums")
    must(sh -c "printf x | dd of=SHA256SUMS bs=1 seek=10 count=1 conv=notrunc status=none"
        WORKING_DIRECTORY "${CHECK}/changed-sums")
    set(signature_checks 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "SHA256SUMS\\.asc")
            must_not(${reader} "${line}" WORKING_DIRECTORY "${CHECK}/changed-sums")
            math(EXPR signature_checks "${signature_checks} + 1")
        endif()
    endforeach()
    if(signature_checks LESS 3)
        list(APPEND failed "the README checks the signature in ${signature_checks} ways, not with gpgv, sqv and gpg")
    endif()
    # One byte changed: the checksum and the signature both refuse it.
    file(COPY "${signed}/" DESTINATION "${CHECK}/changed")
    must(sh -c "printf x | dd of=\"$1\" bs=1 seek=100 count=1 conv=notrunc status=none" sh
        "${CHECK}/changed/${NAME}.tar.gz")
    must_not(sha256sum --check --strict SHA256SUMS WORKING_DIRECTORY "${CHECK}/changed")
    must_not(${gpg} --verify "${NAME}.tar.gz.asc" "${NAME}.tar.gz" WORKING_DIRECTORY "${CHECK}/changed")
    # Signed by another key: the release's keyring refuses it.
    must(gpg --homedir "${keys}/other" --batch --yes --armor --detach-sign --output "${CHECK}/other.asc"
        "${signed}/SHA256SUMS")
    must_not(${gpg} --verify "${CHECK}/other.asc" "${signed}/SHA256SUMS")
    foreach(who IN ITEMS release other reader)
        execute_process(COMMAND gpgconf --homedir "${keys}/${who}" --kill all)
    endforeach()
    if(failed)
        list(JOIN failed "\n  " failed)
        message(FATAL_ERROR "the signed release:\n  ${failed}")
    endif()
    list(LENGTH lines count)
    message(STATUS "signed: checksums, signatures and the README's ${count} lines pass, and refuse a changed byte and "
        "another key")
elseif(STEP STREQUAL "distcheck")
    run(chmod -R a-w "${tree}")
    set(inside ${CMAKE_COMMAND} -DSTEP=build -DCHECK=${CHECK} -DNAME=${NAME} "-DGENERATOR=${GENERATOR}"
        -P ${CMAKE_CURRENT_LIST_FILE})
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(user STREQUAL "0")
        run(unshare --mount --propagation private -- sh -euc
            "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"" sh "${tree}" ${inside})
    else()
        run(${inside})
    endif()
elseif(STEP STREQUAL "build")
    # Nothing may be written into the tree: a file made there would fail here.
    execute_process(COMMAND touch "${tree}/written" RESULT_VARIABLE wrote ERROR_QUIET)
    if(wrote EQUAL 0)
        message(FATAL_ERROR "the unpacked release is not read-only")
    endif()
    set(build "${CHECK}/build")
    set(destdir "${CHECK}/destdir")
    run(${CMAKE_COMMAND} -S "${tree}" -B "${build}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
        -DPROVA_WARNINGS_AS_ERRORS=ON)
    run(${CMAKE_COMMAND} --build "${build}" -j 2)
    run(ctest --test-dir "${build}" --output-on-failure --no-tests=error -j 2)
    run(${CMAKE_COMMAND} -E env "DESTDIR=${destdir}" ${CMAKE_COMMAND} --install "${build}")
    file(STRINGS "${build}/install_manifest.txt" named)
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${destdir}" "${destdir}/*")
    list(TRANSFORM installed PREPEND "/")
    list(SORT named)
    list(SORT installed)
    if(NOT installed STREQUAL named OR installed STREQUAL "")
        message(FATAL_ERROR "the install put\n  ${installed}\ninto DESTDIR, but the install rules name\n  ${named}")
    endif()
    list(LENGTH installed count)
    # The uninstall target removes them all, with the project's own folders, from the DESTDIR, and
    # from a prefix given when installing.
    run(${CMAKE_COMMAND} -E env "DESTDIR=${destdir}" ${CMAKE_COMMAND} --build "${build}" --target uninstall)
    set(prefix "${CHECK}/prefix")
    run(${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}")
    run(${CMAKE_COMMAND} --build "${build}" --target uninstall)
    foreach(root IN ITEMS "${destdir}" "${prefix}")
        file(GLOB_RECURSE left LIST_DIRECTORIES true "${root}/*")
        set(files_left "")
        foreach(path IN LISTS left)
            if(NOT IS_DIRECTORY "${path}" OR path MATCHES "/prova$")
                list(APPEND files_left "${path}")
            endif()
        endforeach()
        if(files_left)
            list(JOIN files_left "\n  " files_left)
            message(FATAL_ERROR "after the uninstall target, ${root} still holds\n  ${files_left}")
        endif()
    endforeach()
    message(STATUS "built read-only, passed the suite, installed the ${count} files the install rules name, and "
        "uninstalled them")
else()
    message(FATAL_ERROR "unknown step '${STEP}'")
endif()
