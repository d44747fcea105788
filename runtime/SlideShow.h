#pragma once
// DS_SlideShow_Light: the root of a scene document: the slides, shown one
// after another, and the sound tracks, played one after another.

#include <cstdint>
#include <vector>

#include "document/Item.h"
#include "runtime/AudioFile.h"
#include "runtime/Counted.h"
#include "runtime/Registries.h"
#include "runtime/RenderContext.h"
#include "runtime/SlideContainer.h"

namespace gd {

class DS_SlideShow_Light : public DS_IOF_Item {
 public:
  static constexpr std::u16string_view kClassName = u"DS_SlideShow_Light";
  static constexpr uint32_t kVersion = 1;

  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  template <class F>
  void Fields(F& f) {
    f.DispatchedList("slides", SlideRegistry(), slides_);
    f.Objects("tracks", tracks_);
  }

  // Slide timing and fade, then the current slide's update. `time` is the
  // frame time in seconds.
  void Update(float time);
  // The current slide, the layer's finishing pass, then the fade.
  void Render();
  void LoseDevice();
  void ResetDevice();

  std::vector<Counted<DS_SlideContainer>>& Slides() { return slides_; }
  std::vector<Counted<DS_AudioFile>>& Tracks() { return tracks_; }
  const Counted<DS_SlideContainer>& Current() const { return current_; }
  const ScreenQuad& FadeQuad() const { return fadeQuad_; }

 private:
  Counted<DS_SlideContainer> current_;
  float start_ = 0;  // frame time at which the current slide's cycle began
  uint32_t next_ = 1;
  ScreenQuad fadeQuad_;
  std::vector<Counted<DS_SlideContainer>> slides_;
  std::vector<Counted<DS_AudioFile>> tracks_;
};

}  // namespace gd
