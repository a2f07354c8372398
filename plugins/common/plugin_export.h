#pragma once
// Marks a plugin library's C entries as exported from the shared library.

#if defined(_WIN32)
#define QV_PLUGIN_EXPORT __declspec(dllexport)
#else
#define QV_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
