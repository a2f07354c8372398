# Cross build of the Windows dependencies (Qt, ICU) with mingw-w64. Unlike the project's own
# toolchain, warnings are not errors here (third-party code warns), packages are looked up only
# inside the target root, and every kind of binary - programs, DLLs and Qt's plugin modules -
# links the compiler runtime statically, so nothing imports libstdc++, libgcc or libwinpthread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_qv_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_qv_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_qv_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_qv_static_runtime}")
