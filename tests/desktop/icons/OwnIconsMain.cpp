// The desktop's own icons with real GIO. Before anything starts a thread the
// test gets a home, data, config and cache folder of its own, a private
// session bus on which GIO's trash service (gvfs) is started with those
// folders, and, where the system allows it, a mount namespace of its own in
// which removable volumes are mounted without touching the machine's mounts
// (as root, or else inside a user namespace in which the test is root).
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/PrivateBus.h"

namespace {

bool WriteFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// A mount namespace of this process's own, whose mounts never reach the
// machine's. Only while the process has a single thread.
bool PrivateMounts() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!WriteFile("/proc/self/setgroups", "deny") || !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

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
  setenv("GD_PRIVATE_MOUNTS", PrivateMounts() ? "1" : "0", 1);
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
