# The targets, as CMakePresets.json names them, and what each needs beyond its presets.
#
# CMakePresets.json is the list: a configure preset that inherits "cross" is a target (its
# programs built with its toolchain file, and the test build's suite run against them); a package
# preset "archive" or "archive-<target>" is a download, the portable archive of that target's
# programs ("archive" of this machine's, named after its processor); and a workflow preset
# "archive", "archive-<target>" or "<name>-archive" makes one of the release's archives. CI's
# targets, downloads and archives checks (cmake/ci.cmake), packaging/release and
# packaging/download_check read them from there, through the functions below.
#
# The table: one row a preset, for what no preset says; a field a row lacks is that of the row
# of the preset it inherits (the page's compiler is WASI's). COST: the seconds its targets/ check took
# on two cores; DOWNLOAD_COST: its downloads/ check's. PACKAGES: the Debian packages CI installs
# for it, which .ci/packages must list (.ci/run installs from that file before CMake is there; the
# check targets/packages-listed compares the two), the compiler's first. COMPILER, LAUNCHER: the
# commands that build its programs and that start them here (the suite's checks need both), and
# ARCHIVER what making its archive needs besides the compiler. REQUIRES: CI's fixtures its checks
# need (wine's server).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()
macro(prova_target preset)
    cmake_parse_arguments(prova_row "" "COST;DOWNLOAD_COST" "PACKAGES;COMPILER;LAUNCHER;ARCHIVER;REQUIRES" ${ARGN})
    list(APPEND PROVA_TARGET_ROWS ${preset})
    foreach(field IN ITEMS COST DOWNLOAD_COST PACKAGES COMPILER LAUNCHER ARCHIVER REQUIRES)
        set(PROVA_TARGET_${preset}_${field} "${prova_row_${field}}")
    endforeach()
endmacro()
set(PROVA_TARGET_ROWS "")
prova_target(release DOWNLOAD_COST 20)
prova_target(i686 COST 13 DOWNLOAD_COST 15 PACKAGES g++-i686-linux-gnu COMPILER i686-linux-gnu-g++)
prova_target(aarch64 COST 34 DOWNLOAD_COST 30 PACKAGES g++-aarch64-linux-gnu qemu-user
    COMPILER aarch64-linux-gnu-g++ LAUNCHER qemu-aarch64)
prova_target(armhf COST 44 PACKAGES g++-arm-linux-gnueabihf qemu-user
    COMPILER arm-linux-gnueabihf-g++ LAUNCHER qemu-arm)
prova_target(s390x COST 41 PACKAGES g++-s390x-linux-gnu qemu-user COMPILER s390x-linux-gnu-g++ LAUNCHER qemu-s390x)
prova_target(riscv64 COST 41 PACKAGES g++-riscv64-linux-gnu qemu-user COMPILER riscv64-linux-gnu-g++ LAUNCHER qemu-riscv64)
prova_target(ppc64el COST 50 PACKAGES g++-powerpc64le-linux-gnu qemu-user
    COMPILER powerpc64le-linux-gnu-g++ LAUNCHER qemu-ppc64le)
prova_target(mingw-w64 COST 63 DOWNLOAD_COST 60 PACKAGES g++-mingw-w64-x86-64 wine wine64
    COMPILER x86_64-w64-mingw32-g++ LAUNCHER wine setarch ARCHIVER zip REQUIRES wine)
prova_target(wasi COST 45 PACKAGES clang-19 lld-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32
    libclang-rt-19-dev-wasm32 nodejs COMPILER clang++-19 wasm-ld-19 LAUNCHER node)
prova_target(web ARCHIVER npm)

set(PROVA_PRESETS_FILE "${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json")
file(REAL_PATH "${PROVA_PRESETS_FILE}" PROVA_PRESETS_FILE)
get_filename_component(PROVA_PRESETS_SOURCE "${PROVA_PRESETS_FILE}" DIRECTORY)
file(READ "${PROVA_PRESETS_FILE}" PROVA_PRESETS_JSON)

# The field FIELD of the row of the configure preset NAME, or of the nearest preset it inherits
# whose row has it.
function(prova_target_field name field out)
    set(todo ${name})
    while(todo)
        list(POP_FRONT todo this)
        if(this IN_LIST PROVA_TARGET_ROWS AND NOT PROVA_TARGET_${this}_${field} STREQUAL "")
            set(${out} "${PROVA_TARGET_${this}_${field}}" PARENT_SCOPE)
            return()
        endif()
        prova_preset_inherits(configurePresets ${this} parents)
        list(APPEND todo ${parents})
    endwhile()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The names of the presets of KIND (configurePresets, buildPresets, packagePresets,
# workflowPresets), in the file's order, hidden ones left out.
function(prova_presets kind out)
    string(JSON count LENGTH "${PROVA_PRESETS_JSON}" ${kind})
    set(names "")
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON name GET "${PROVA_PRESETS_JSON}" ${kind} ${index} name)
            string(JSON hidden ERROR_VARIABLE none GET "${PROVA_PRESETS_JSON}" ${kind} ${index} hidden)
            if(NOT hidden)
                list(APPEND names ${name})
            endif()
        endforeach()
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# The JSON of the preset NAME of KIND.
function(prova_preset kind name out)
    string(JSON count LENGTH "${PROVA_PRESETS_JSON}" ${kind})
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON this GET "${PROVA_PRESETS_JSON}" ${kind} ${index} name)
        if(this STREQUAL name)
            string(JSON preset GET "${PROVA_PRESETS_JSON}" ${kind} ${index})
            set(${out} "${preset}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "prova: CMakePresets.json has no ${kind} entry '${name}'")
endfunction()

# The presets NAME of KIND inherits, as written (one, or a list).
function(prova_preset_inherits kind name out)
    prova_preset(${kind} ${name} preset)
    string(JSON type ERROR_VARIABLE none TYPE "${preset}" inherits)
    set(parents "")
    if(type STREQUAL "STRING")
        string(JSON parents GET "${preset}" inherits)
    elseif(type STREQUAL "ARRAY")
        string(JSON count LENGTH "${preset}" inherits)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON parent GET "${preset}" inherits ${index})
            list(APPEND parents ${parent})
        endforeach()
    endif()
    set(${out} ${parents} PARENT_SCOPE)
endfunction()

# The string FIELD (a member, or a list of members, a path into the preset) of the preset NAME of
# KIND, or of the first it inherits that has one, as CMake
# expands it (${sourceDir}, ${presetName}), relative to the source tree where it is inside it.
function(prova_preset_field kind name field out)
    set(todo ${name})
    while(todo)
        list(POP_FRONT todo this)
        prova_preset(${kind} ${this} preset)
        string(JSON value ERROR_VARIABLE missing GET "${preset}" ${field})
        if(NOT missing)
            string(REPLACE "\${presetName}" "${name}" value "${value}")
            string(REPLACE "\${sourceDir}/" "" value "${value}")
            string(REPLACE "\${sourceDir}" "${PROVA_PRESETS_SOURCE}" value "${value}")
            set(${out} "${value}" PARENT_SCOPE)
            return()
        endif()
        prova_preset_inherits(${kind} ${this} parents)
        list(APPEND todo ${parents})
    endwhile()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The targets: the configure presets that inherit "cross".
function(prova_targets out)
    prova_presets(configurePresets presets)
    set(targets "")
    foreach(preset IN LISTS presets)
        prova_preset_inherits(configurePresets ${preset} parents)
        if("cross" IN_LIST parents)
            list(APPEND targets ${preset})
        endif()
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The presets whose configure can be retried without the compiler (.ci/readme's retried): this
# machine's release build, and each target built with Debian's cross GCC, whose toolchain file
# names its triplet.
function(prova_retried_presets out)
    prova_targets(targets)
    set(presets release)
    foreach(target IN LISTS targets)
        prova_preset_field(configurePresets ${target} toolchainFile toolchain)
        file(READ "${PROVA_PRESETS_SOURCE}/${toolchain}" text)
        if(text MATCHES "\nset\\(prova_triplet ")
            list(APPEND presets ${target})
        endif()
    endforeach()
    set(${out} ${presets} PARENT_SCOPE)
endfunction()

# The downloads: for each package preset archive or archive-<target>, the download's name (the
# target, or for this machine's archive its processor) as OUT, and OUT_<name>_PRESET,
# OUT_<name>_CONFIGURE (its configure preset), OUT_<name>_BUILD (its build folder) and
# OUT_<name>_PACKAGES (the folder its archive goes in), in the caller's scope.
function(prova_downloads out)
    prova_targets(targets)
    prova_presets(packagePresets presets)
    cmake_host_system_information(RESULT processor QUERY OS_PLATFORM)
    set(names "")
    foreach(preset IN LISTS presets)
        if(NOT preset MATCHES "^archive(-.+)?$")
            continue()
        endif()
        prova_preset_field(packagePresets ${preset} configurePreset configure)
        if(configure IN_LIST targets)
            set(name ${configure})
        else()
            set(name ${processor})
        endif()
        list(APPEND names ${name})
        prova_preset_field(configurePresets ${configure} binaryDir build)
        prova_preset_field(packagePresets ${preset} packageDirectory packages)
        set(${out}_${name}_PRESET ${preset} PARENT_SCOPE)
        set(${out}_${name}_CONFIGURE ${configure} PARENT_SCOPE)
        set(${out}_${name}_BUILD ${build} PARENT_SCOPE)
        set(${out}_${name}_PACKAGES ${packages} PARENT_SCOPE)
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# The release's archives: the workflow presets archive, archive-<target> and <name>-archive, as
# OUT, with OUT_<preset>_CONFIGURE (the configure preset of its first step) and OUT_<preset>_DIR
# (the folder its archive goes in: its package preset's, or its build's), in the caller's scope.
function(prova_archives out)
    prova_presets(workflowPresets presets)
    set(names "")
    foreach(preset IN LISTS presets)
        if(NOT preset MATCHES "^archive(-.+)?$|^.+-archive$")
            continue()
        endif()
        list(APPEND names ${preset})
        prova_preset(workflowPresets ${preset} workflow)
        string(JSON configure GET "${workflow}" steps 0 name)
        string(JSON steps LENGTH "${workflow}" steps)
        math(EXPR last "${steps} - 1")
        string(JSON type GET "${workflow}" steps ${last} type)
        string(JSON step GET "${workflow}" steps ${last} name)
        if(type STREQUAL "package")
            prova_preset_field(packagePresets ${step} packageDirectory dir)
        else()
            prova_preset_field(configurePresets ${configure} binaryDir dir)
        endif()
        set(${out}_${preset}_CONFIGURE ${configure} PARENT_SCOPE)
        set(${out}_${preset}_DIR ${dir} PARENT_SCOPE)
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# As a script, for the shell scripts that need the lists, one line each:
#   cmake -P cmake/targets.cmake archives            WORKFLOW FOLDER, for each of the release's archives
#   cmake -P cmake/targets.cmake download NAME       WORKFLOW BUILD-FOLDER ARCHIVE-FOLDER, for one download
#   cmake -P cmake/targets.cmake downloads           NAME, for each download
#   cmake -P cmake/targets.cmake packages-listed     fails unless .ci/packages lists each row's packages
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    set(lines "")
    if(CMAKE_ARGV3 STREQUAL "archives")
        prova_archives(archives)
        foreach(preset IN LISTS archives)
            list(APPEND lines "${preset} ${archives_${preset}_DIR}")
        endforeach()
    elseif(CMAKE_ARGV3 STREQUAL "downloads")
        prova_downloads(lines)
    elseif(CMAKE_ARGV3 STREQUAL "download" AND DEFINED CMAKE_ARGV4)
        prova_downloads(downloads)
        if(NOT CMAKE_ARGV4 IN_LIST downloads)
            list(JOIN downloads ", " downloads)
            message(FATAL_ERROR "no download '${CMAKE_ARGV4}': the downloads are ${downloads}")
        endif()
        set(name ${CMAKE_ARGV4})
        set(lines "${downloads_${name}_PRESET} ${downloads_${name}_BUILD} ${downloads_${name}_PACKAGES}")
    elseif(CMAKE_ARGV3 STREQUAL "packages-listed")
        # Every package the table names is a line of .ci/packages, and each target's toolchain
        # file names the first of its row's as its compiler's.
        file(STRINGS "${PROVA_PRESETS_SOURCE}/.ci/packages" listed REGEX "^[^#]")
        prova_targets(targets)
        set(wrong "")
        foreach(preset IN LISTS PROVA_TARGET_ROWS)
            foreach(package IN LISTS PROVA_TARGET_${preset}_PACKAGES)
                if(NOT package IN_LIST listed)
                    list(APPEND wrong "${preset}'s package ${package} is not in .ci/packages")
                endif()
            endforeach()
        endforeach()
        foreach(target IN LISTS targets)
            prova_preset_field(configurePresets ${target} toolchainFile toolchain)
            file(STRINGS "${PROVA_PRESETS_SOURCE}/${toolchain}" named REGEX "^set\\(prova_compiler_package ")
            list(GET PROVA_TARGET_${target}_PACKAGES 0 first)
            if(named AND NOT named STREQUAL "set(prova_compiler_package ${first})")
                list(APPEND wrong "${toolchain} says '${named}', but ${target}'s first package is '${first}'")
            endif()
        endforeach()
        if(wrong)
            list(JOIN wrong "\n  " wrong)
            message(FATAL_ERROR "cmake/targets.cmake and .ci/packages disagree:\n  ${wrong}")
        endif()
        list(LENGTH PROVA_TARGET_ROWS rows)
        set(lines "each of the ${rows} rows' packages is in .ci/packages")
    else()
        message(FATAL_ERROR "usage: cmake -P cmake/targets.cmake archives | downloads | download NAME | packages-listed")
    endif()
    foreach(line IN LISTS lines)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
