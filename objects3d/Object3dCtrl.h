#pragma once
// DS_3D_Obj_Ctrl: the description of a small 3D model shown several times
// over the layer picture (butterflies, clocks). Each copy of the model is an
// element: a root frame with child frames, driven by animations. The model's
// meshes are drawn by render items (runtime/MeshItem.h), each naming the
// frames it draws. Its runtime object is a DS_3DObjArray
// (objects3d/Object3dArray.h), which owns a Clone() of the description.
//
// How a model derives (see objects3d/Butterfly.h):
//  - Derive as `class X : public StoredWithClone<X, DS_3D_Obj_Ctrl>`, which
//    carries Read, Write and Clone. Stored part: its own fields first, ending
//    with `f.template Section<DS_3D_Obj_Ctrl>(*this);`.
//  - BuildItems() makes the render items once; CreateElement() builds one
//    model's frames and animations; BindItems() names every element's frames
//    in the items' instance lists, and runs again whenever elements come or go.
//  - Copies: the copy constructor binds fresh controllers of its own.
//
// Stored part (version 1): count, size, picture link, mesh link, then the
// area part of DS_ViewObjCtrl.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/FileLink.h"
#include "params/MediaParamT.h"
#include "runtime/Frame.h"
#include "runtime/MeshItem.h"
#include "sprites/ViewObjCtrl.h"

namespace gd {

// The elements of a 3D object: one root frame per model.
using Elements = std::vector<std::unique_ptr<DS_Frame>>;
// The render items of a 3D object.
using MeshItems = std::vector<MeshItem>;

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
 public:
  static constexpr std::u16string_view kClassName = u"DS_3D_Obj_Ctrl";
  static constexpr uint32_t kVersion = 1;

  DS_3D_Obj_Ctrl() = default;
  DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Param("count", count_);
    f.Param("size", size_);
    f.Link("picture", picture_);
    f.Link("mesh", mesh_);
    f.template Section<DS_ViewObjCtrl>(*this);
  }

  // A DS_3DObjArray owning a Clone() of this description.
  std::unique_ptr<DS_ABObj> CreateObject() override;

  // Makes the render items.
  virtual void BuildItems(MeshItems& items) = 0;
  // Names every element's frames in the render items' instance lists.
  virtual void BindItems(Elements& elements, MeshItems& items);
  // One model's root frame, with its children and animations.
  virtual std::unique_ptr<DS_Frame> CreateElement() = 0;
  // Whether an editor outlines the object.
  virtual bool IsOutlined() const { return false; }
  virtual std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const = 0;

 protected:
  // Binds models of two render items: every element's root frame to the
  // first, the root's children to the second.
  static void BindRootsAndChildren(Elements& elements, MeshItems& items);

 public:

  MediaParamT<uint32_t>& Count() { return count_; }
  const MediaParamT<uint32_t>& Count() const { return count_; }
  MediaParamT<uint32_t>& Size() { return size_; }
  const MediaParamT<uint32_t>& Size() const { return size_; }
  DS_ImageFileLink& Picture() { return picture_; }
  const DS_ImageFileLink& Picture() const { return picture_; }
  DS_MeshFile& Mesh() { return mesh_; }
  const DS_MeshFile& Mesh() const { return mesh_; }

 private:
  MediaParamT<uint32_t> count_{1};
  MediaParamT<uint32_t> size_{50};
  DS_ImageFileLink picture_;
  DS_MeshFile mesh_;
};

}  // namespace gd
