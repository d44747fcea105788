/*
 * Computes world matrices from the top down: a frame's own matrix is finished before its children
 * are multiplied by it.
 */
#include "runtime/Frame.h"

namespace gd {

DS_Frame::DS_Frame() {
  D3DXMatrixIdentity(&current);
  D3DXMatrixIdentity(&base);
}

void UpdateFrame(DS_Frame& frame, const D3DXMATRIX* parent) {
  if (frame.animation) {
    frame.animation->Animate(frame);
  } else {
    frame.current = frame.base;
  }
  if (parent) D3DXMatrixMultiply(&frame.current, &frame.current, parent);
  for (auto& child : frame.children) UpdateFrame(*child, &frame.current);
}

}  // namespace gd
