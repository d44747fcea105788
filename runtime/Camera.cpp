#include "runtime/Camera.h"

namespace gd {

DSM_Camera::DSM_Camera() {
  zoom_.SetScaling(0.01f, 0.0f);
  zoom_.Set(120);  // zoom 1.2 while panning
  speed_.SetScaling(0.02f, 0.0f);
  speed_.Set(50);  // the camera clock runs at real time
}

DSM_Camera::DSM_Camera(const DSM_Camera& other)
    : DS_IOF_Item(), enabled_(other.enabled_), zoom_(other.zoom_), speed_(other.speed_) {}

}  // namespace gd
