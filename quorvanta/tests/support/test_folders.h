#pragma once
// Names of the folders tests make in the shared temporary folder: the name carries a tag of this
// run of the program, so that two test runs on one machine (two checkouts, two presets) never
// clear or fill each other's folders. Header-only, so that every test program can use it.

#include <cstdio>
#include <filesystem>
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

// A fresh, empty folder of this run in the temporary folder, named after `name`; it goes, with what
// it holds, when the object goes (a test fixture's member: made before the test, removed after it).
struct FreshFolder {
  explicit FreshFolder(const std::string& name) : path(std::filesystem::temp_directory_path() / runFolderName(name)) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~FreshFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;

  const std::filesystem::path path;
};

}  // namespace qvtest
