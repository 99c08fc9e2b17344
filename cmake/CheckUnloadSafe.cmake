# cmake -DNM=<nm> -DBUILD=<build dir> -P CheckUnloadSafe.cmake
# The code of the DLLs we build must not use function-local statics with
# dynamic initialisation or thread_locals: their guards and per-thread
# blocks belong to the threads library, which never gives them back, so
# every unload would lose memory. Test and tool code may.
set(objs)
foreach(d foundation dsp graphics framework controls host app editors plugin platform outside)
    file(GLOB_RECURSE o "${BUILD}/${d}/*.obj")
    list(APPEND objs ${o})
endforeach()
set(bad)
foreach(o IN LISTS objs)
    if(o MATCHES "/(tests|bench|testsupport|hostapp|googletest|dllruntime)/" OR o MATCHES "/CMakeFiles/[^/]*test[^/]*\\.dir/")
        continue()
    endif()
    execute_process(COMMAND "${NM}" -u "${o}" OUTPUT_VARIABLE out ERROR_QUIET)
    if(out MATCHES "__cxa_guard_acquire|__emutls_get_address")
        file(RELATIVE_PATH rel "${BUILD}" "${o}")
        list(APPEND bad "${rel}")
    endif()
endforeach()
if(bad)
    list(JOIN bad "\n  " text)
    message(FATAL_ERROR "DLL code with a function-local static or a thread_local:\n  ${text}")
endif()
list(LENGTH objs n)
message(STATUS "${n} objects checked")
