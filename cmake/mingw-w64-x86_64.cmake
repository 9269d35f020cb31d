# Windows x86_64 through Debian's mingw-w64, POSIX thread model (std::thread for Qt 6). The one
# toolchain of the cross-builds: the Qt toolkit for Windows was built with it, and everything
# built with it links the C++ runtime as DLLs, as the toolkit does and the installer ships
# (cmake/MingwRuntime.cmake finds them by asking the compiler).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TOVIK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIK_MINGW_PREFIX}-windres)
# Named, since CMake does not always find the binutils from a "-posix" compiler name.
foreach(tool AR RANLIB NM OBJDUMP STRIP)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} /usr/bin/${TOVIK_MINGW_PREFIX}-${name} CACHE FILEPATH "")
endforeach()

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TOVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine from CTest.
find_program(TOVIK_WINE wine)
if(TOVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVIK_WINE})
endif()
