#include "params/MediaParam.h"

#include <algorithm>
#include <cstddef>

namespace gd {

MediaParam::~MediaParam() {
  // By index, like Notify: a control may misbehave and touch the list.
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->OnParamGone();
}

void MediaParam::AddControl(MediaControl* control) {
  controls_.push_back(control);
}

void MediaParam::RemoveControl(MediaControl* control) {
  std::erase(controls_, control);
}

void MediaParam::Notify(MediaControl* source) {
  // By index, so a callback that changes the list cannot invalidate an
  // iterator under us.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    MediaControl* control = controls_[i];
    if (control != source) control->OnChanged(source);
  }
}

}  // namespace gd
