#pragma once
// DS_SlideShow_Light: the root of a scene document: the slides, shown one
// after another, and the sound tracks, played one after another.

#include <cstdint>
#include <vector>

#include "document/Item.h"
#include "runtime/AudioFile.h"
#include "runtime/Counted.h"
#include "runtime/Registries.h"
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

  std::vector<Counted<DS_SlideContainer>>& Slides() { return slides_; }
  std::vector<Counted<DS_AudioFile>>& Tracks() { return tracks_; }

 private:
  std::vector<Counted<DS_SlideContainer>> slides_;
  std::vector<Counted<DS_AudioFile>> tracks_;
};

}  // namespace gd
