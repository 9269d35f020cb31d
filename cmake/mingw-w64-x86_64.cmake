# Cross-building the Qt-free parts for 64-bit Windows with Debian's mingw-w64 (POSIX threads,
# so std::thread and std::mutex work). libgcc, libstdc++ and winpthread are linked statically,
# so the executables run under Wine without any DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVIK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Tests run under Wine from CTest.
find_program(TOVIK_WINE wine)
if(TOVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVIK_WINE})
endif()
