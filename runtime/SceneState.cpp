/*
 * Tracks which scene is current in one process-wide pointer, set together with the current
 * resource manager; scopes save and restore both.
 */
#include "runtime/SceneState.h"

#include "document/ResourceManager.h"
#include "runtime/SceneDocument.h"

namespace gd {
namespace {

SceneState* gCurrent = nullptr;  // null: the process's own

SceneState& ProcessScene() {
  static SceneState state;
  return state;
}

}  // namespace

SceneState::~SceneState() {
  // Only the current state clears the pointer; another scene's end leaves it alone.
  if (gCurrent == this) gCurrent = nullptr;
}

SceneState& CurrentScene() {
  return gCurrent ? *gCurrent : ProcessScene();
}

void MakeSceneCurrent(const SceneDocument& document) {
  gCurrent = document.state.get();
  DS_DocResManager::SetCurrent(document.manager.get());
}

// The old pair is saved before the body replaces it, so scopes nest.
SceneScope::SceneScope(const SceneDocument& document) : state_(gCurrent), manager_(DS_DocResManager::Current()) {
  MakeSceneCurrent(document);
}

SceneScope::~SceneScope() {
  gCurrent = state_;
  DS_DocResManager::SetCurrent(manager_);
}

}  // namespace gd
