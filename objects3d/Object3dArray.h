#pragma once
// DS_3DObjArray: the runtime object of a 3D object description. It owns a
// copy of the description, one element (a root frame with its children and
// animations) per model, and the render items that draw the elements' frames
// through the layer's DrawMeshArray.
//
// The number of elements follows the copy's count: new elements are appended,
// surplus ones are removed from the front, and the render items' instance
// lists are rebuilt each time. The render items themselves are made once.

#include <cstdint>
#include <memory>

#include "objects3d/Object3dCtrl.h"
#include "params/Controllers.h"
#include "runtime/RuntimeObject.h"

namespace gd {

class DS_3DObjArray : public DS_ABObj {
 public:
  // The most models one object shows; a larger count (a damaged document)
  // shows this many rather than exhausting memory.
  static constexpr uint32_t kMaxElements = 4096;

  explicit DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> description);
  ~DS_3DObjArray() override;
  DS_3DObjArray(const DS_3DObjArray&) = delete;
  DS_3DObjArray& operator=(const DS_3DObjArray&) = delete;

  void Draw(DS_2D_Light& layer) override;
  // Outlines are an editing aid; the player draws none.
  void DrawOutline(DS_2D_Light&, bool) override {}
  // Advances the description's clock, then every element's frames.
  void Update(float time) override;
  void SyncArea() override {}
  void RebaseTime(float shift) override { description_->RebaseTime(shift); }
  bool HitTest(float x, float y) const override { return description_->HitTest(x, y); }

  // Makes the element list `count` long (at most kMaxElements) and rebinds
  // the render items.
  void ResizeElements(uint32_t count);

  DS_3D_Obj_Ctrl& Description() { return *description_; }
  const Elements& ElementList() const { return elements_; }
  const MeshItems& Items() const { return items_; }

 private:
  std::unique_ptr<DS_3D_Obj_Ctrl> description_;
  MeshItems items_;
  Elements elements_;
  ControlSet<DS_3DObjArray> controls_{this};
};

}  // namespace gd
