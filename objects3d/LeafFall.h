#pragma once
// Falling leaves: a stream of small 3D models (leaves, petals) drifting over
// the whole picture in one direction, tumbling about three axes and swinging,
// and coming back in at the opposite edge.
//
// DS_3D_in_2D_array_Constructor describes the stream and carries the model's
// mesh (.x data) and texture as file records of its own. Its runtime object,
// DS_3D_in_2D_array, makes one frame per leaf, driven by a DS_LeafFallAnim
// (whose base, DS_SreamAnim, does the drifting), and draws the leaves through
// the layer's DrawMeshTwoSided. Leaves drift by play time, not by a clock of
// the description; their number is fixed when the runtime object is made.
//
// Stored part (version 1): name, count, mesh file, texture file, size,
// speed, sideways, change rate, spin, direction angle; then the
// DS_ABObj_Constructor part (which carries the name again).

#include <cstdint>
#include <memory>
#include <type_traits>

#include "document/Archive.h"
#include "params/MediaParamT.h"
#include "runtime/Frame.h"
#include "runtime/MeshItem.h"
#include "runtime/ObjectDescription.h"

namespace gd {

class DS_3D_in_2D_array_Constructor : public Stored<DS_3D_in_2D_array_Constructor, DS_ABObj_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_3D_in_2D_array_Constructor";
  static constexpr uint32_t kVersion = 1;

  DS_3D_in_2D_array_Constructor() { SetDirection(0); }
  DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.String("name", leadingName_);
    f.Param("count", count_);
    f.FileRecord("meshFile", meshFile_);
    f.FileRecord("textureFile", textureFile_);
    f.Param("size", size_);
    f.Param("speed", speed_);
    f.Param("sideways", sideways_);
    f.Param("changeRate", changeRate_);
    f.Param("spin", spin_);
    f.Int("direction", direction_);
    if constexpr (!std::is_same_v<F, FieldWriter>) SetDirection(direction_);
    f.template Section<DS_ABObj_Constructor>(*this);
  }

  // A DS_3D_in_2D_array owning a copy of this description.
  std::unique_ptr<DS_ABObj> CreateObject() override;

  // The drift direction in degrees: 0 drifts right, 90 up, 270 down the
  // screen. Sets the heading and across vectors.
  void SetDirection(int32_t degrees);
  int32_t Direction() const { return direction_; }
  // Unit vectors in picture pixels (y down): along the drift, and across it.
  const D3DXVECTOR4& Heading() const { return heading_; }
  const D3DXVECTOR4& Across() const { return across_; }

  MediaParamT<uint32_t>& Count() { return count_; }
  const MediaParamT<uint32_t>& Count() const { return count_; }
  MediaParamT<uint32_t>& Size() { return size_; }
  const MediaParamT<uint32_t>& Size() const { return size_; }
  MediaParamT<uint32_t>& Speed() { return speed_; }
  const MediaParamT<uint32_t>& Speed() const { return speed_; }
  MediaParamT<uint32_t>& Sideways() { return sideways_; }
  const MediaParamT<uint32_t>& Sideways() const { return sideways_; }
  MediaParamT<uint32_t>& ChangeRate() { return changeRate_; }
  const MediaParamT<uint32_t>& ChangeRate() const { return changeRate_; }
  MediaParamT<uint32_t>& Spin() { return spin_; }
  const MediaParamT<uint32_t>& Spin() const { return spin_; }
  EmbeddedFile& MeshFile() { return meshFile_; }
  const EmbeddedFile& MeshFile() const { return meshFile_; }
  EmbeddedFile& TextureFile() { return textureFile_; }
  const EmbeddedFile& TextureFile() const { return textureFile_; }
  ds_string& LeadingName() { return leadingName_; }

 private:
  ds_string leadingName_;  // the name as stored first; the base part stores it again
  EmbeddedFile meshFile_;
  EmbeddedFile textureFile_;
  MediaParamT<uint32_t> count_{0};
  MediaParamT<uint32_t> size_{0};
  int32_t direction_ = 0;
  D3DXVECTOR4 heading_, across_;
  MediaParamT<uint32_t> speed_{50};
  MediaParamT<uint32_t> sideways_{0};
  MediaParamT<uint32_t> changeRate_{0};
  MediaParamT<uint32_t> spin_{100};
};

// The drift of one model over the picture: along the stream's heading at a
// speed of its own, wandering across it, and back in at the opposite edge.
// The play time comes through SetTime() before each update.
class DS_SreamAnim : public DS_AnimationBase {
 public:
  explicit DS_SreamAnim(const DS_3D_in_2D_array_Constructor& stream);

  // One drift step; the frame's matrix is left to derived animations.
  void Animate(DS_Frame& frame) override;
  void RebaseTime(float shift) override {
    DS_AnimationBase::RebaseTime(shift);
    lastChange -= shift;
    lastTime -= shift;
  }

  D3DXMATRIX position;    // translation to the model's place in picture pixels
  float random = 0;       // −1…1: how far the model wanders across the drift
  float lastChange = 0;   // play time of the last change of `random`
  float speedFactor = 0;  // 0.07…0.13: this model's share of the speed
  float lastTime = 0;
  float step = 0;  // play seconds of the last step, at most 0.2

 protected:
  const DS_3D_in_2D_array_Constructor& stream_;
};

// A falling leaf: drifts, tumbles about three axes at rates of its own
// (scaled by spin) and swings about two (scaled by sideways), its bounding
// sphere `size` pixels across.
class DS_LeafFallAnim : public DS_SreamAnim {
 public:
  struct Turn {
    float rate = 0;
    float angle = 0;  // degrees
  };

  explicit DS_LeafFallAnim(const DS_3D_in_2D_array_Constructor& stream);

  void Animate(DS_Frame& frame) override;

  Turn tumbleX, tumbleY, tumbleZ, swingY, swingX;
};

// The runtime object of a leaf stream.
class DS_3D_in_2D_array : public DS_ABObj {
 public:
  // The most leaves one stream shows; a larger count (a damaged document)
  // shows this many rather than exhausting memory.
  static constexpr uint32_t kMaxLeaves = 16384;

  explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> description);
  DS_3D_in_2D_array(const DS_3D_in_2D_array&) = delete;
  DS_3D_in_2D_array& operator=(const DS_3D_in_2D_array&) = delete;

  void Draw(DS_2D_Light& layer) override;
  void DrawOutline(DS_2D_Light&, bool) override {}
  // Moves every leaf to play time `time`.
  void Update(float time) override;
  void RebaseTime(float shift) override;
  void SyncArea() override {}

  DS_3D_in_2D_array_Constructor& Description() { return *description_; }
  const MeshItem& Item() const { return item_; }
  // The leaves: frames under an identity root.
  const DS_Frame& Leaves() const { return leaves_; }
  DS_Frame& Leaves() { return leaves_; }

 private:
  std::unique_ptr<DS_3D_in_2D_array_Constructor> description_;
  MeshItem item_;
  DS_Frame leaves_;
};

}  // namespace gd
