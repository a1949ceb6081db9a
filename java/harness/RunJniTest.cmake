# Runs the JVM bridge test under -Xcheck:jni. Fails on a non-zero exit, on any warning of the
# JNI checker, and unless the malformed message printed exactly one parser error line.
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
string(REGEX MATCH "-- malformed message follows\n(.*)-- malformed message done" section "${err}")
set(lines "${CMAKE_MATCH_1}")
if(NOT lines MATCHES "^error: on line 3: [^\n]+\n$")
    message(FATAL_ERROR "expected one parser error line for line 3, got:\n${lines}")
endif()
