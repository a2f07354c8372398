# The compiler's handling of temporaries in co_await expressions (label toolchain), wherever clang
# builds: natively and when it targets mingw-w64 (cmake/clang-mingw-w64-x86_64.cmake). GCC 12,
# native or mingw-w64's, fails it, which is why no preset builds with GCC.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()
qv_add_test(NAME coroutine_temporaries_test LABELS toolchain
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolchain/coroutine_temporaries_test.cpp)
