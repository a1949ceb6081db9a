# SPDX-License-Identifier: MIT
# Runs the JVM bridge test under -Xcheck:jni. Fails on a non-zero exit, on any warning of the
# JNI checker, and unless each malformed message printed exactly one parser error line and the
# message after the game ended was reported as dropped.
# Expects JAVA, CLASSES, LIBRARY, HARNESS; PRELOAD optionally.
set(command ${JAVA} -Xcheck:jni -cp ${CLASSES} -Dplumtwiggle.library=${LIBRARY}
            -Dplumtwiggle.harness=${HARNESS} com.quorrelfen.plumtwiggle.BridgeJniTest)
if(PRELOAD)
    set(command ${CMAKE_COMMAND} -E env LD_PRELOAD=${PRELOAD}
                "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:abort_on_error=1"
                ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
message("${err}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "java exited with ${status}")
endif()
if("${out}${err}" MATCHES "WARNING")
    message(FATAL_ERROR "the JVM printed a warning")
endif()
# What standard error must hold between "-- WHAT follows" and "-- WHAT done".
function(expect_section what pattern)
    string(REGEX MATCH "-- ${what} follows\n(.*)-- ${what} done" section "${err}")
    if(NOT section)
        message(FATAL_ERROR "no section \"${what}\" on standard error")
    endif()
    if(NOT CMAKE_MATCH_1 MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: expected ${pattern}, got:\n${CMAKE_MATCH_1}")
    endif()
endfunction()
expect_section("malformed message" "^error: on line 3: [^\n]+\n$")
expect_section("malformed message from another thread" "^error: on line 2: [^\n]+\n$")
expect_section("message after the game ended"
               "^plumtwiggle: jni: message dropped: the game is not running\n$")
