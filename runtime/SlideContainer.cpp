/*
 * Takes a slide from stored data to something that can be drawn, and back. Build makes the device
 * and runtime objects, Activate readies the slide for the screen, and Release strips it so that a
 * later Build can start again. The built_ flag keeps Build and Release from repeating their work.
 */
#include "runtime/SlideContainer.h"

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/DocumentError.h"

namespace gd {
namespace {

// A layer made anew from what `layer` stores: the same fields, and none of
// the device objects or textures it built. Null when its class is not one
// the layer registry can read back.
Counted<DS_2D_Light> StoredCopy(const DS_2D_Light& layer) {
  ArchiveWriter writer;
  layer.Write(writer);
  ResourceBuffer buffer;
  buffer.Attach(writer.Bytes());
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  try {
    return ReadDispatched(LayerRegistry(), reader);
  } catch (const DocumentFormatError&) {
    return nullptr;
  }
}

}  // namespace

DS_SlideContainer::DS_SlideContainer() : fadeIn_(1), fadeOut_(1), show_(10), spare_(0) {}

DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Build() {
  if (built_) return;
  if (layer_) {
    layer_->CreateDeviceObjects();
    // This size only stands in until Activate sets the back buffer's.
    layer_->SetScreenSize(1, 1);
  }
  for (auto& description : descriptions_) {
    // A description that yields no object is skipped, so objects_ can be shorter than
    // descriptions_ and their indexes need not match.
    if (auto object = description->CreateObject()) objects_.push_back(std::move(object));
  }
  built_ = true;
}

void DS_SlideContainer::Release() {
  if (!built_) return;
  objects_.clear();
  built_ = false;
  if (!layer_) return;
  // The copy is finished before the old layer is let go, so a failed one loses nothing. On success
  // Layer() holds a different object from before.
  if (Counted<DS_2D_Light> copy = StoredCopy(*layer_)) layer_ = std::move(copy);
}

void DS_SlideContainer::Activate() {
  // The first slide may have been built ahead of time; then this does nothing.
  Build();
  if (!layer_) return;
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  // A width of 0 leaves the layer at the size it had.
  if (desc.Width != 0) layer_->SetScreenSize(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
  layer_->Camera().ResetMotion();
  layer_->ResetDeviceObjects();
}

void DS_SlideContainer::Update(float time) {
  if (layer_) layer_->Update(time);
  for (auto& object : objects_) object->Update(time);
}

void DS_SlideContainer::RebaseTime(float shift) {
  if (layer_) layer_->RebaseTime(shift);
  for (auto& object : objects_) object->RebaseTime(shift);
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
