# Cross build for 64-bit Windows with clang targeting mingw-w64. Clang compiles (GCC 12 destroys
# temporaries created inside a co_await expression twice, clang does not); the headers and
# libraries are mingw-w64's and GCC's posix-thread libstdc++, so what this builds links with what
# mingw-w64's GCC built (Qt, ICU). The runtime is linked statically: no libstdc++, libgcc or
# libwinpthread DLL beside the program. Wide-character Win32 APIs; warnings are errors.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# The binary tools of the target: llvm-objdump prints a PE's export table in another layout.
set(CMAKE_OBJDUMP x86_64-w64-mingw32-objdump CACHE FILEPATH "")

# GCC's folder for the target: libstdc++'s headers and libgcc.
execute_process(COMMAND x86_64-w64-mingw32-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE _qv_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(_qv_gcc_dir "${_qv_libgcc}" DIRECTORY)
set(_qv_cxx_include "${_qv_gcc_dir}/include/c++")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

add_compile_definitions(UNICODE _UNICODE)
set(_qv_target_flags "--sysroot=/usr/x86_64-w64-mingw32")
set(CMAKE_C_FLAGS_INIT "${_qv_target_flags} -Werror")
set(CMAKE_CXX_FLAGS_INIT "${_qv_target_flags} -nostdinc++ -isystem ${_qv_cxx_include} -isystem ${_qv_cxx_include}/x86_64-w64-mingw32 -isystem ${_qv_cxx_include}/backward -Werror")
# The link step sees the compile flags too, so the C++ header flags are not reported as unused.
# -pthread puts the static winpthread between libgcc's two passes, where its thread-local storage
# helpers find it.
set(_qv_static_runtime "${_qv_target_flags} -L${_qv_gcc_dir} -static -pthread -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_qv_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_qv_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_qv_static_runtime}")

# Test programs run under wine (Debian's wine starts the 64-bit loader for 64-bit programs).
find_program(QV_WINE NAMES wine64 wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_WINE})
