# SPDX-License-Identifier: MIT
# The web build: Emscripten's own toolchain file, with the libraries tools/web/build_deps.sh
# built (docs/web.md) as the only place find_package, find_library and pkg-config look.
#
# PT_WEB_DEPS_PREFIX names that prefix; by default it is the last complete set in the cache the
# script builds into (${PT_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/plumtwiggle/web-deps}/
# current/prefix), which must have been built by this clone's script.

# Emscripten's root: $EMSCRIPTEN, else the one the emcc on PATH belongs to, else Debian's.
set(pt_emscripten_root "")
if(DEFINED ENV{EMSCRIPTEN} AND EXISTS "$ENV{EMSCRIPTEN}/cmake/Modules/Platform/Emscripten.cmake")
    set(pt_emscripten_root "$ENV{EMSCRIPTEN}")
else()
    find_program(PT_EMCC emcc)
    if(PT_EMCC)
        file(REAL_PATH "${PT_EMCC}" pt_emcc)
        cmake_path(GET pt_emcc PARENT_PATH pt_emcc_folder)
        if(EXISTS "${pt_emcc_folder}/cmake/Modules/Platform/Emscripten.cmake")
            set(pt_emscripten_root "${pt_emcc_folder}") # an emsdk-style tree
        elseif(EXISTS "${pt_emcc_folder}/em-config")
            # Debian's /usr/bin/emcc starts the one in /usr/share/emscripten: ask it.
            execute_process(COMMAND "${pt_emcc_folder}/em-config" EMSCRIPTEN_ROOT
                            OUTPUT_VARIABLE pt_em_config_root OUTPUT_STRIP_TRAILING_WHITESPACE
                            RESULT_VARIABLE pt_em_config_result ERROR_QUIET)
            if(pt_em_config_result EQUAL 0 AND EXISTS
               "${pt_em_config_root}/cmake/Modules/Platform/Emscripten.cmake")
                set(pt_emscripten_root "${pt_em_config_root}")
            endif()
        endif()
    endif()
    if(NOT pt_emscripten_root AND EXISTS
       "/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake")
        set(pt_emscripten_root "/usr/share/emscripten")
    endif()
endif()
if(NOT pt_emscripten_root)
    message(FATAL_ERROR "cmake/web.cmake: no Emscripten found (neither $EMSCRIPTEN, nor an emcc "
                        "on PATH, nor /usr/share/emscripten): ./setup.sh --web installs Debian's")
endif()
if(EXISTS "${pt_emscripten_root}/emcc" AND NOT CMAKE_C_COMPILER)
    # Its own compiler, not whichever emcc PATH finds first.
    set(CMAKE_C_COMPILER "${pt_emscripten_root}/emcc")
    set(CMAKE_CXX_COMPILER "${pt_emscripten_root}/em++")
endif()

# The libraries' prefix. A check's test build (try_compile) reads this file too; it finds
# nothing, and the environment set here is still in force for it.
get_property(pt_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT pt_in_try_compile)
    set(pt_web_deps_cache "$ENV{PT_WEB_DEPS}")
    if(NOT pt_web_deps_cache)
        set(pt_web_deps_cache "$ENV{XDG_CACHE_HOME}")
        if(NOT pt_web_deps_cache)
            set(pt_web_deps_cache "$ENV{HOME}/.cache")
        endif()
        set(pt_web_deps_cache "${pt_web_deps_cache}/plumtwiggle/web-deps")
    endif()
    set(pt_build_deps "${CMAKE_CURRENT_LIST_DIR}/../tools/web/build_deps.sh")
    cmake_path(NORMAL_PATH pt_build_deps)
    if(DEFINED CACHE{PT_WEB_DEPS_PREFIX})
        set(pt_web_deps_prefix "$CACHE{PT_WEB_DEPS_PREFIX}") # given by hand: taken as it is
    elseif(EXISTS "${pt_web_deps_cache}/current/prefix")
        file(REAL_PATH "${pt_web_deps_cache}/current/prefix" pt_web_deps_prefix)
        # A set that another version of the script built can lack what this clone needs.
        file(SHA256 "${pt_build_deps}" pt_script_hash)
        set(pt_built_by "")
        if(EXISTS "${pt_web_deps_prefix}/../inputs.txt")
            file(STRINGS "${pt_web_deps_prefix}/../inputs.txt" pt_built_by REGEX "^script ")
        endif()
        if(NOT pt_built_by STREQUAL "script ${pt_script_hash}")
            message(FATAL_ERROR "cmake/web.cmake: the libraries in ${pt_web_deps_prefix} were "
                                "built by another version of tools/web/build_deps.sh than this "
                                "clone's: run sh tools/web/build_deps.sh, then configure again")
        endif()
    else()
        message(FATAL_ERROR "cmake/web.cmake: the web build's libraries are not built (no "
                            "${pt_web_deps_cache}/current/prefix): run ./setup.sh --web, or "
                            "sh tools/web/build_deps.sh if the packages are there")
    endif()
    # Results of find_package and pkg-config are cached: a build folder configured against one
    # set of libraries must not silently mix in another.
    if(DEFINED CACHE{PT_WEB_DEPS_CONFIGURED_PREFIX}
       AND NOT "$CACHE{PT_WEB_DEPS_CONFIGURED_PREFIX}" STREQUAL pt_web_deps_prefix)
        message(FATAL_ERROR "cmake/web.cmake: this build folder was configured against the "
                            "libraries in $CACHE{PT_WEB_DEPS_CONFIGURED_PREFIX}, and now they "
                            "are in ${pt_web_deps_prefix}: configure afresh (cmake --fresh "
                            "--preset web)")
    endif()
    set(PT_WEB_DEPS_CONFIGURED_PREFIX "${pt_web_deps_prefix}" CACHE INTERNAL
        "The web libraries' prefix this build folder was configured against")

    # Before Emscripten's file, which appends its own sysroot: ours is searched first, so its
    # SDL2 and not Emscripten's stand-in for its SDL2 port (in the sysroot's lib/cmake) is found.
    if(NOT pt_web_deps_prefix IN_LIST CMAKE_FIND_ROOT_PATH)
        list(PREPEND CMAKE_FIND_ROOT_PATH "${pt_web_deps_prefix}")
        list(PREPEND CMAKE_PREFIX_PATH "${pt_web_deps_prefix}")
    endif()
    set(ENV{PKG_CONFIG_LIBDIR} "${pt_web_deps_prefix}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

include("${pt_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Emscripten's own SDL (SDL 1, in JavaScript) is on by default and puts its headers on every
# compile's include path; off, a <SDL.h> can only be our SDL2's.
foreach(lang C CXX)
    if(NOT CMAKE_${lang}_FLAGS_INIT MATCHES "-sUSE_SDL=0")
        string(APPEND CMAKE_${lang}_FLAGS_INIT " -sUSE_SDL=0")
    endif()
endforeach()

# emcc's JavaScript optimizer (-O1 and up, at link) loads acorn, which Debian's node-acorn puts
# where node does not look by itself. The environment set here lasts for this configure step
# (the checks' test builds) only; the launchers carry it to every compile and link the build
# tool runs, whichever way it is started.
set(pt_node_path "")
if(NOT EXISTS "${pt_emscripten_root}/node_modules/acorn/package.json") # emsdk ships its own
    string(REPLACE ":" ";" pt_node_folders "$ENV{NODE_PATH}")
    foreach(folder IN LISTS pt_node_folders)
        if(folder AND EXISTS "${folder}/acorn/package.json")
            set(pt_node_path "$ENV{NODE_PATH}") # already there
            break()
        endif()
    endforeach()
    if(NOT pt_node_path)
        foreach(folder /usr/share/nodejs /usr/lib/nodejs)
            if(EXISTS "${folder}/acorn/package.json")
                set(pt_node_path "${folder}")
                break()
            endif()
        endforeach()
        if(NOT pt_node_path)
            message(FATAL_ERROR "cmake/web.cmake: emcc's optimizer needs acorn, found neither in "
                                "NODE_PATH nor in /usr/share/nodejs: install Debian's node-acorn "
                                "(./setup.sh --web)")
        endif()
        if(NOT "$ENV{NODE_PATH}" STREQUAL "")
            string(APPEND pt_node_path ":$ENV{NODE_PATH}")
        endif()
    endif()
    set(ENV{NODE_PATH} "${pt_node_path}")
    foreach(lang C CXX)
        # A launcher given on the command line (ccache) still runs, after env.
        set(CMAKE_${lang}_COMPILER_LAUNCHER env "NODE_PATH=${pt_node_path}"
            $CACHE{CMAKE_${lang}_COMPILER_LAUNCHER})
        set(CMAKE_${lang}_LINKER_LAUNCHER env "NODE_PATH=${pt_node_path}"
            $CACHE{CMAKE_${lang}_LINKER_LAUNCHER})
    endforeach()
    # For custom commands that run emcc or its tools themselves: put this before them.
    set(PT_WEB_TOOL_ENV env "NODE_PATH=${pt_node_path}")
else()
    set(PT_WEB_TOOL_ENV "")
endif()
