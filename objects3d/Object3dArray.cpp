#include "objects3d/Object3dArray.h"

#include <utility>

#include "runtime/Layer.h"

namespace gd {

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> description)
    : description_(std::move(description)) {
  description_->BuildItems(items_);
  // Builds the first elements now, and follows every later change of the count.
  controls_.BindValue(description_->Count(), &DS_3DObjArray::ResizeElements);
}

DS_3DObjArray::~DS_3DObjArray() {
  // The instance lists name frames of the elements: forget them first.
  for (MeshItem& item : items_) item.instances.clear();
}

void DS_3DObjArray::ResizeElements(uint32_t count) {
  if (count > kMaxElements) count = kMaxElements;
  while (elements_.size() < count) elements_.push_back(description_->CreateElement());
  if (elements_.size() > count) {
    elements_.erase(elements_.begin(),
                    elements_.begin() + static_cast<std::ptrdiff_t>(elements_.size() - count));
  }
  description_->BindItems(elements_, items_);
}

void DS_3DObjArray::Update(float time) {
  description_->Advance(time);
  for (auto& element : elements_) UpdateFrame(*element);
}

void DS_3DObjArray::Draw(DS_2D_Light& layer) {
  for (const MeshItem& item : items_) layer.DrawMeshArray(item);
}

}  // namespace gd
