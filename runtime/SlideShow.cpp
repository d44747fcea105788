#include "runtime/SlideShow.h"

namespace gd {

void DS_SlideShow_Light::Update(float t) {
  if (slides_.empty()) return;  // nothing to show
  if (!current_) {
    // The first slide begins fully faded in.
    current_ = slides_.front();
    start_ = t - static_cast<float>(current_->FadeIn().Value());
    current_->Activate();
    fadeQuad_ = MakeColourQuad(BackBufferQuad(), 0x00000000);
  } else if (slides_.size() >= 2) {
    const auto d = static_cast<float>(current_->FadeIn().Value());
    const auto s = static_cast<float>(current_->Show().Value());
    const auto c = static_cast<float>(current_->FadeOut().Value());
    if (t - start_ > d + s + c) {
      current_ = slides_[next_];
      start_ = t;
      next_ = next_ + 1 == slides_.size() ? 0 : next_ + 1;
      current_->Activate();
    }
    const float e = t - start_;
    float m = 0;
    if (e < d) {
      m = (d - e) / d;
    } else if (e > d + s) {
      m = (e - d - s) / c;
    }
    SetColourQuadAlpha(fadeQuad_, static_cast<uint8_t>(static_cast<int>(m * 255)));
  }
  current_->Update(t);
}

void DS_SlideShow_Light::Render() {
  if (!current_ || !current_->Layer()) return;
  DS_2D_Light& layer = *current_->Layer();
  const int n = current_->TargetsNeeded();
  if (n > 0) layer.BeginTargets();
  layer.DrawBackground();
  layer.DrawObjects(current_->Objects(), n);
  layer.FinishFrame();
  layer.DrawColourQuad(fadeQuad_);
}

void DS_SlideShow_Light::LoseDevice() {
  for (auto& slide : slides_) slide->LoseDevice();
}

void DS_SlideShow_Light::ResetDevice() {
  if (current_ && current_->Layer()) current_->Layer()->ResetDeviceObjects();
}

}  // namespace gd
