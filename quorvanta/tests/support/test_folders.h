#pragma once
// Names of the folders tests make in the shared temporary folder: the name carries a tag of this
// run of the program, so that two test runs on one machine (two checkouts, two presets) never
// clear or fill each other's folders. Header-only, so that every test program can use it.

#include <cstdio>
#include <random>
#include <string>

namespace qvtest {

// `name` followed by this program run's tag.
inline std::string runFolderName(const std::string& name) {
  static const std::string tag = [] {
    char text[17];
    std::random_device random;
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return std::string(text);
  }();
  return name + "-" + tag;
}

}  // namespace qvtest
