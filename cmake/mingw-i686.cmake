# mingw-i686.cmake: cross toolchain for the product, the 32-bit Windows DLL.
#
#   cmake --preset win32        # uses this file; the DLL is build/win32/cxnum.dll
#
# SSE2 doubles, as the runtime's own compiler uses on x86, so every product
# is rounded once as in the Linux builds (x87 would keep 80-bit
# intermediates). libgcc and libstdc++ are linked in: the DLL may import only
# what every Windows has, KERNEL32.dll and msvcrt.dll. Never -ffast-math:
# signed zeros and NaN are results.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
