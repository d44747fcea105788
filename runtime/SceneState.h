#pragma once
// What the objects of one scene share while it is moved or drawn: the
// placement of its picture and its camera (RenderContext), the picture's
// geometry, the resource manager its objects take pictures, meshes and
// effects from, and state that classes above keep for the whole scene (the
// glass ball's spin), one of each type. Every document has its own, so that
// two scenes moved and drawn in turn on one device never see each other's.
//
// The current scene is the one the innermost SceneScope names, else the one
// made current last with MakeSceneCurrent (the player's one scene), else a
// state of the process's own (a layer or an object used without a document).

#include <map>
#include <memory>
#include <typeindex>

#include "runtime/RenderContext.h"

namespace gd {

class DS_DocResManager;
struct SceneDocument;

class SceneState {
 public:
  SceneState() = default;
  // Stops being current: the process's own state stands in.
  ~SceneState();
  SceneState(const SceneState&) = delete;
  SceneState& operator=(const SceneState&) = delete;

  RenderContext& Context() { return context_; }
  SceneGeometry& Geometry() { return geometry_; }
  // The scene's one T, made at its first use.
  template <class T>
  T& Local() {
    std::shared_ptr<void>& slot = locals_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  RenderContext context_;
  SceneGeometry geometry_;
  std::map<std::type_index, std::shared_ptr<void>> locals_;
};

SceneState& CurrentScene();

// Makes `document`'s state and resource manager the current ones until
// another is made current; for a player of one scene.
void MakeSceneCurrent(const SceneDocument& document);

// Makes `document`'s state and resource manager current while it lasts;
// the ones current before come back after it.
class SceneScope {
 public:
  explicit SceneScope(const SceneDocument& document);
  ~SceneScope();
  SceneScope(const SceneScope&) = delete;
  SceneScope& operator=(const SceneScope&) = delete;

 private:
  SceneState* state_;
  DS_DocResManager* manager_;
};

}  // namespace gd
