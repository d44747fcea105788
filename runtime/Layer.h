#pragma once
// DS_2D_Light: the layer of a slide, the base of every layer variant. Its
// stored part is the background picture link (version 2 on) and the camera
// (version 3 on); variants store their own fields first and then this part as
// a base-class section.

#include <cstdint>

#include "document/FileLink.h"
#include "document/Item.h"
#include "runtime/Camera.h"

namespace gd {

class DS_2D_Light : public DS_IOF_Item {
 public:
  static constexpr std::u16string_view kClassName = u"DS_2D_Light";
  static constexpr uint32_t kVersion = 3;
  // The default background: picture 5 of the shared library.
  static constexpr std::u16string_view kLibrary = u"brindle.dll";
  static constexpr int64_t kDefaultPicture = 5;

  DS_2D_Light();

  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  template <class F>
  void Fields(F& f) {
    if (f.Since(2)) f.Link("picture", picture_);
    if (f.Since(3)) f.Object("camera", camera_);
  }

  DS_ImageFileLink& Picture() { return picture_; }
  DSM_Camera& Camera() { return camera_; }

 private:
  DS_ImageFileLink picture_;
  DSM_Camera camera_;
};

}  // namespace gd
