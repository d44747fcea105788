#pragma once
// DS_SlideContainer: one slide: its timing (seconds of fade-in, show and
// fade-out), its name, its layer and the descriptions of its scene objects.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/Item.h"
#include "params/MediaParamT.h"
#include "runtime/Counted.h"
#include "runtime/Layer.h"
#include "runtime/ObjectDescription.h"
#include "runtime/Registries.h"

namespace gd {

class DS_SlideContainer : public Stored<DS_SlideContainer, DS_IOF_Item> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_SlideContainer";
  static constexpr uint32_t kVersion = 1;

  DS_SlideContainer();
  ~DS_SlideContainer() override;

  // The stored version is not consulted: every slide has the same fields.
  template <class F>
  void Fields(F& f) {
    f.Param("fadeIn", fadeIn_);
    f.Param("fadeOut", fadeOut_);
    f.Param("show", show_);
    f.Param("spare", spare_);
    f.Param("name", name_);
    f.Dispatched("layer", LayerRegistry(), layer_);
    f.DispatchedList("objects", ObjectRegistry(), descriptions_);
  }

  // Builds what the slide needs on screen: the layer's device objects, then
  // a runtime object for each description (the descriptions stay, as stored
  // data). Nothing happens to a slide already built.
  void Build();
  bool IsBuilt() const { return built_; }
  // Gives back all that building made: the runtime objects go, and the layer
  // is replaced by a copy of its stored fields, without device objects. A
  // layer whose class cannot be read back stays as it is. Nothing happens to
  // a slide not built.
  void Release();
  // Makes this the slide on screen: built whole, real screen size, camera
  // from rest, targets.
  void Activate();
  void Update(float time);
  // The play time passed from now on is `shift` seconds less for the same
  // moment: the layer and every runtime object move their play times back.
  void RebaseTime(float shift);
  void LoseDevice();
  // Screen effects that need the image drawn before them, plus the layer's own pass.
  int TargetsNeeded() const;
  // Whether the layer or any runtime object can look different from one
  // frame to the next.
  bool MayChange() const;
  const std::vector<Counted<DS_ABObj>>& Objects() const { return objects_; }

  MediaParamT<uint32_t>& FadeIn() { return fadeIn_; }
  MediaParamT<uint32_t>& FadeOut() { return fadeOut_; }
  MediaParamT<uint32_t>& Show() { return show_; }
  MediaParamTB<ds_string>& Name() { return name_; }
  Counted<DS_2D_Light>& Layer() { return layer_; }
  std::vector<std::unique_ptr<DS_ABObj_Constructor>>& Descriptions() { return descriptions_; }

 private:
  MediaParamT<uint32_t> fadeIn_;
  MediaParamT<uint32_t> fadeOut_;
  MediaParamT<uint32_t> show_;
  MediaParamT<int32_t> spare_;  // stored and written back, not used
  MediaParamTB<ds_string> name_;
  Counted<DS_2D_Light> layer_;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> descriptions_;
  std::vector<Counted<DS_ABObj>> objects_;
  bool built_ = false;
};

}  // namespace gd
