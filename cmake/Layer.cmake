# One static library per layer folder, built from every .cpp in the folder;
# tests/test_*.cpp beside it become one test program each.
#
# A unit whose first line starts with "// portable" includes no Windows
# header. The native build (LC_NATIVE) compiles only those units and their
# tests, with the host compiler and the sanitizers.

function(lc_portable_filter out)
    set(kept)
    foreach(f IN LISTS ARGN)
        file(STRINGS "${f}" first LIMIT_COUNT 1)
        if(first MATCHES "^// portable")
            list(APPEND kept "${f}")
        endif()
    endforeach()
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# TEST_LIBS: linked into the layer's Windows test programs besides the layer
# (the host program's library for the tests that run an instance under it).
function(lc_layer name)
    cmake_parse_arguments(L "" "" "DEPENDS;LIBS;TEST_LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(LC_NATIVE)
        lc_portable_filter(srcs ${srcs})
    endif()
    set(deps)
    foreach(d IN LISTS L_DEPENDS)
        list(APPEND deps lc_${d})
    endforeach()
    if(srcs)
        add_library(lc_${name} STATIC ${srcs})
        target_include_directories(lc_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
        target_link_libraries(lc_${name} PUBLIC ${deps} ${L_LIBS})
    else()
        add_library(lc_${name} INTERFACE)
        target_include_directories(lc_${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
        target_link_libraries(lc_${name} INTERFACE ${deps} ${L_LIBS})
    endif()
    set(test_link lc_${name})
    if(NOT LC_NATIVE)
        list(APPEND test_link ${L_TEST_LIBS})
    endif()
    lc_tests(${name} "${CMAKE_CURRENT_SOURCE_DIR}/tests" LINK ${test_link})
endfunction()

# Test programs of a layer: one per tests/test_*.cpp, linked with the layer,
# the shared test main and GoogleTest; helpers in tests/*.cpp not named
# test_* are linked into every test program of the layer.
function(lc_tests layer dir)
    cmake_parse_arguments(T "" "" "LINK" ${ARGN})
    if(NOT T_LINK)
        set(T_LINK lc_${layer})
    endif()
    if(NOT LC_TESTS OR NOT EXISTS "${dir}")
        return()
    endif()
    file(GLOB tests CONFIGURE_DEPENDS "${dir}/test_*.cpp")
    file(GLOB helpers CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(REMOVE_ITEM helpers ${tests} "")
    if(LC_NATIVE)
        lc_portable_filter(tests ${tests})
        lc_portable_filter(helpers ${helpers})
    endif()
    foreach(t IN LISTS tests)
        get_filename_component(stem "${t}" NAME_WE)
        set(exe ${layer}_${stem})
        add_executable(${exe} "${t}" ${helpers})
        target_link_libraries(${exe} PRIVATE ${T_LINK} lc_testmain)
        target_include_directories(${exe} PRIVATE "${dir}")
        target_compile_definitions(${exe} PRIVATE LC_TEST_SOURCE_DIR="${dir}")
        add_dependencies(${exe} lc_runtime_files)
        add_test(NAME ${exe} COMMAND ${exe})
        set_tests_properties(${exe} PROPERTIES TIMEOUT 300 LABELS ${layer})
        # One system clipboard serves the whole Wine session: tests that use
        # it must not run at the same time.
        file(STRINGS "${t}" uses_clipboard REGEX "Clipboard" LIMIT_COUNT 1)
        # Likewise one desktop: tests that move the pointer, send it input,
        # read where it is, hide the cursor, show the busy cursor (which a
        # drag elsewhere hides) or take the foreground take turns.
        file(STRINGS "${t}" uses_pointer REGEX "SendInput|SetCursorPos|GetCursorPos|ShowCursor|SetForegroundWindow|BusyCursor" LIMIT_COUNT 1)
        set(locks)
        if(uses_clipboard)
            list(APPEND locks clipboard)
        endif()
        if(uses_pointer)
            list(APPEND locks desktop)
        endif()
        if(locks)
            set_tests_properties(${exe} PROPERTIES RESOURCE_LOCK "${locks}")
        endif()
    endforeach()
endfunction()

# Every DLL we build frees the C++ runtime's load-time allocations when it is
# unloaded. ENTRY: the DLL has no DllMain of its own and gets the shared one;
# otherwise its DllMain calls ReleaseRuntimeOnUnload at process detach.
function(lc_dll_runtime target)
    cmake_parse_arguments(D "ENTRY" "" "" ${ARGN})
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/platform/dllruntime/DllRuntime.cpp")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/platform/dllruntime")
    if(D_ENTRY)
        target_compile_definitions(${target} PRIVATE LC_DLL_ENTRY=1)
    endif()
endfunction()
