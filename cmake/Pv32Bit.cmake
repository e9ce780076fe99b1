# 32-bit programs and modules (the VST 2 bridge for 32-bit plug-ins and its test
# plug-in): built with GCC's multilib and the i386 X11 and zlib libraries,
# outside sanitizer and fuzz builds. PV_BUILD_32BIT says whether they are.
set(PV_BUILD_32BIT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT PV_SANITIZE AND NOT PV_SANITIZE_THREAD AND NOT PV_FUZZ)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-m32")
    set(CMAKE_REQUIRED_LIBRARIES X11 z)
    check_cxx_source_compiles([[
        #include <X11/Xlib.h>
        #include <zlib.h>
        int main() { return XOpenDisplay(nullptr) != nullptr && zlibVersion() != nullptr; }]] PV_HAVE_M32_TOOLCHAIN)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LIBRARIES)
    if(PV_HAVE_M32_TOOLCHAIN)
        set(PV_BUILD_32BIT ON)
    else()
        message(STATUS "No 32-bit toolchain (g++-multilib, libx11-dev:i386, zlib1g-dev:i386): "
            "the 32-bit VST 2 bridge is not built")
    endif()
endif()

# Compiles and links a target for i386 (SSE2 arithmetic, as the 64-bit side computes).
function(pv_m32 target)
    target_compile_options(${target} PRIVATE -m32 -msse2 -mfpmath=sse)
    target_link_options(${target} PRIVATE -m32)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endfunction()
