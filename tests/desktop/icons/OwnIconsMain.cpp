// The desktop's own icons with real GIO. Before anything starts a thread the
// test gets a home, data, config and cache folder of its own, a private
// session bus on which GIO's trash service (gvfs) is started with those
// folders, and, where it may (as root), a mount namespace of its own in
// which removable volumes are mounted without touching the machine's mounts.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

#include "tests/support/PrivateBus.h"

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gd-own-icons-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::filesystem::path root = pattern;
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_DATA_HOME", "data"},
                                                         {"XDG_CONFIG_HOME", "config"},
                                                         {"XDG_CACHE_HOME", "cache"},
                                                         {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, name] : folders) {
    std::filesystem::create_directories(root / name);
    setenv(variable, (root / name).c_str(), 1);
  }
  chmod((root / "runtime").c_str(), 0700);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Mounts made here stay in this process and its children.
  const bool privateMounts =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  setenv("GD_PRIVATE_MOUNTS", privateMounts ? "1" : "0", 1);
  int result = 1;
  {
    gd::PrivateBus bus;
    if (bus.Address().empty()) return 1;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return result;
}
