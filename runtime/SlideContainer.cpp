#include "runtime/SlideContainer.h"

namespace gd {

DS_SlideContainer::DS_SlideContainer() : fadeIn_(1), fadeOut_(1), show_(10), spare_(0) {}

DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Build() {
  if (layer_) {
    layer_->CreateDeviceObjects();
    layer_->SetScreenSize(1, 1);
  }
  for (auto& description : descriptions_) {
    if (auto object = description->CreateObject()) objects_.push_back(std::move(object));
  }
  descriptions_.clear();
}

void DS_SlideContainer::Activate() {
  if (!layer_) return;
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  if (desc.Width != 0) layer_->SetScreenSize(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
  layer_->Camera().ResetMotion();
  layer_->ResetDeviceObjects();
}

void DS_SlideContainer::Update(float time) {
  if (layer_) layer_->Update(time);
  for (auto& object : objects_) object->Update(time);
}

void DS_SlideContainer::LoseDevice() {
  if (layer_) layer_->LoseDeviceObjects();
}

int DS_SlideContainer::TargetsNeeded() const {
  int n = 0;
  for (const auto& object : objects_) n += object->NeedsOwnTarget();
  return n + (layer_ && layer_->HasOwnPass() ? 1 : 0);
}

bool DS_SlideContainer::MayChange() const {
  if (layer_ && layer_->MayChange()) return true;
  for (const auto& object : objects_) {
    if (object->MayChange()) return true;
  }
  return false;
}

}  // namespace gd
