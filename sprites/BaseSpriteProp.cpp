#include "sprites/BaseSpriteProp.h"

#include "document/ResourceManager.h"
#include "sprites/SpriteArrayObj.h"

namespace gd {
namespace {

bool NamesFile(const EmbeddedFile& record) {
  return !record.name.empty() || !record.data.empty() || record.resourceId != 0;
}

}  // namespace

DS_BaseSpriteProp::DS_BaseSpriteProp() { transparency_.SetScaling(-2.55f, 255.0f); }

// Parameters are copied by value (each copy with its own controls), the
// plain fields, links and legacy records as they are.
DS_BaseSpriteProp::DS_BaseSpriteProp(const DS_BaseSpriteProp& other) = default;

DS_BaseSpriteProp::~DS_BaseSpriteProp() = default;

void DS_BaseSpriteProp::ConvertLegacyPictures() {
  if (!picture_.Path().empty() || picture_.Number() != 0) return;
  // Without a resource manager the records are kept: nothing could hold them.
  DS_DocResManager* manager = DS_DocResManager::Current();
  if (!manager) return;
  if (!legacyFrames_.empty()) picture_.Store(manager->AddAnimatedImage(legacyFrames_, legacyDelays_));
  if (NamesFile(legacyOverlay_)) overlay_.Store(manager->AddImage(legacyOverlay_));
  legacyFrames_.clear();
  legacyDelays_.clear();
}

std::unique_ptr<DS_ABObj> DS_BaseSpriteProp::CreateObject() {
  ConvertLegacyPictures();
  return std::make_unique<DS_SpriteArrayObj>(Clone());
}

void DS_BaseSpriteProp::InitSprite(Sprite&) {}
void DS_BaseSpriteProp::MoveSprite(Sprite&) {}

int32_t DS_BaseSpriteProp::NextFrame(int32_t index) {
  // A sheet of no frames has only frame 0.
  if (sheetFrames_ <= 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(index) + 1) % sheetFrames_);
}

const ImageEntry& DS_BaseSpriteProp::PictureEntry() const {
  static const ImageEntry kNone;
  DS_DocResManager* manager = DS_DocResManager::Current();
  if (!manager) return kNone;
  return pictureSource_ == 1 ? manager->GetLibraryImage(picture_.Key()) : manager->GetImage(picture_.Key());
}

float DS_BaseSpriteProp::PictureAspect() const { return PictureEntry().aspect; }

}  // namespace gd
