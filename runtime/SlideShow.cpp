#include "runtime/SlideShow.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "document/ResourceManager.h"
#include "document/Utf.h"
#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/DeviceState.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/SoundVolume.h"
#include "platform/sound/TrackDirectory.h"
#include "runtime/FreedMemory.h"

namespace gd {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

DS_SlideShow_Light::DS_SlideShow_Light() = default;
DS_SlideShow_Light::~DS_SlideShow_Light() = default;

void DS_SlideShow_Light::BuildFirstSlide() {
  if (!slides_.empty()) slides_.front()->Build();
}

void DS_SlideShow_Light::Update(float t) {
  if (slides_.empty()) return;  // nothing to show
  if (!current_) {
    // The first slide begins fully faded in, or from black when this scene
    // takes over from another.
    current_ = slides_.front();
    start_ = fromBlack_ ? t : t - static_cast<float>(current_->FadeIn().Value());
    current_->Activate();
    fadeQuad_ = MakeColourQuad(BackBufferQuad(), 0x00000000);
  } else if (slides_.size() >= 2 && !ending_ && !endRequested_) {
    const auto d = static_cast<float>(current_->FadeIn().Value());
    const auto s = static_cast<float>(current_->Show().Value());
    const auto c = static_cast<float>(current_->FadeOut().Value());
    if (t - start_ > d + s + c) {
      // The screen is black here: the slide that ended lets go of its
      // pictures and objects before the next one is built, so that two
      // slides are never held at once. The build's frame comes late, but
      // it is as black as the one before.
      current_ = slides_[next_];
      start_ = t;
      next_ = next_ + 1 == slides_.size() ? 0 : next_ + 1;
      ReleaseIdleSlides();
      current_->Activate();
    }
  }
  if (endRequested_ && !ending_) {
    // The fade to the end goes on from the level the fade has now.
    endStart_ = t - FadeLevel(t) * static_cast<float>(current_->FadeOut().Value());
    ending_ = true;
  }
  const auto alpha = static_cast<uint8_t>(static_cast<int>(FadeLevel(t) * 255));
  if (alpha != fadeAlpha_) SetColourQuadAlpha(fadeQuad_, alpha);
  fadeAlpha_ = alpha;
  current_->Update(t);
}

float DS_SlideShow_Light::FadeLevel(float t) const {
  const auto d = static_cast<float>(current_->FadeIn().Value());
  const auto s = static_cast<float>(current_->Show().Value());
  const auto c = static_cast<float>(current_->FadeOut().Value());
  if (ending_) return c > 0 ? std::clamp((t - endStart_) / c, 0.0f, 1.0f) : 1.0f;
  const float e = t - start_;
  if (e < d) return (d - e) / d;
  // A single slide is shown without end.
  if (slides_.size() >= 2 && e > d + s) return (e - d - s) / c;
  return 0;
}

bool DS_SlideShow_Light::FadedOut() const {
  return (endRequested_ || ending_) && (!current_ || (ending_ && fadeAlpha_ == 255));
}

void DS_SlideShow_Light::RebaseTime(float shift) {
  start_ -= shift;
  endStart_ -= shift;
  for (auto& slide : slides_) slide->RebaseTime(shift);
}

void DS_SlideShow_Light::ReleaseIdleSlides() {
  for (auto& slide : slides_) {
    if (slide != current_) slide->Release();
  }
  // The device lets go of the textures the last frame drew with, so that
  // the caches find the released slides' pictures held by nobody else.
  if (IDirect3DDevice9* device = CurrentDevice()) {
    for (int stage = 0; stage < kStageCount; ++stage)
      device->SetTexture(static_cast<DWORD>(stage), nullptr);
    // The drawing programs go as well, so the ended slide's are not held
    // next to the new slide's; the new slide makes its own as it first draws,
    // while it fades in from black.
    device->EvictManagedResources();
  }
  if (DS_DocResManager* manager = DS_DocResManager::Current()) manager->ReleaseUnused();
  // What the released slides freed goes back to the system, not only to the heap.
  ReturnFreedMemory();
}

void DS_SlideShow_Light::ApplyPicturePosition(PicturePosition mode) {
  for (auto& slide : slides_) {
    if (slide != current_ && slide->Layer() && slide->IsBuilt())
      slide->Layer()->SetPicturePosition(mode);
  }
  if (current_ && current_->Layer()) current_->Layer()->SetPicturePosition(mode);
}

void DS_SlideShow_Light::Render() {
  if (!current_ || !current_->Layer()) return;
  DS_2D_Light& layer = *current_->Layer();
  const int n = current_->TargetsNeeded();
  if (n > 0) layer.BeginTargets();
  layer.DrawBackground();
  layer.DrawObjects(current_->Objects(), n);
  layer.FinishFrame();
  // A transparent fade leaves every pixel as it is.
  if (fadeAlpha_ != 0) layer.DrawColourQuad(fadeQuad_);
}

float DS_SlideShow_Light::SecondsUntilChange(float time) const {
  if (endRequested_ || ending_) return 0;  // fading out, or black and waiting for the next scene
  if (!current_) return std::numeric_limits<float>::infinity();
  const auto d = static_cast<float>(current_->FadeIn().Value());
  const auto s = static_cast<float>(current_->Show().Value());
  const float e = time - start_;
  if (e < d) return 0;
  if (slides_.size() < 2) return std::numeric_limits<float>::infinity();
  if (e > d + s) return 0;
  return d + s - e;
}

void DS_SlideShow_Light::LoseDevice() {
  for (auto& slide : slides_) slide->LoseDevice();
}

void DS_SlideShow_Light::ResetDevice() {
  // A reset may bring a new back-buffer size: the fade quad and the layer's
  // placement of its picture (the fit bars) follow it.
  if (fadeQuad_.buffer) MoveColourQuad(fadeQuad_, BackBufferQuad());
  if (!current_ || !current_->Layer()) return;
  DS_2D_Light& layer = *current_->Layer();
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  if (desc.Width != 0) layer.SetScreenSize(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
  layer.ResetDeviceObjects();
}

bool DS_SlideShow_Light::CreateSoundGraph(const std::string& sink) {
  // Without a graph the tracks are neither played nor heard; nothing else
  // depends on it, so the reason is not kept.
  sound_ = SoundPlayer::Create(sink, nullptr);
  return sound_ != nullptr;
}

void DS_SlideShow_Light::PrepareTrack(DS_AudioFile& track) {
  const EmbeddedFile& file = track.File();
  std::string stored = ToUtf8(file.name);
  // A directory or a device of that name is no sound file: the carried bytes
  // are used instead.
  if (file.data.empty() || IsRegularFile(stored)) {
    track.SetPlayPath(std::move(stored));
    return;
  }
  if (!trackDirectory_) trackDirectory_ = TrackDirectory::Create(DefaultTrackBase(), nullptr);
  // When it cannot be written the track has no file and cannot play.
  track.SetPlayPath(trackDirectory_ ? trackDirectory_->Write(stored, file.data) : std::string());
}

void DS_SlideShow_Light::BuildTracks() {
  for (auto& track : tracks_) PrepareTrack(*track);
  trackCursor_ = 0;
  failedInRow_ = 0;
  if (!sound_) return;
  // Silent from the first sample until the volume setting is applied.
  sound_->SetVolume(LinearVolume(kSilentLevel));
  PlayNextTrack();
}

void DS_SlideShow_Light::SetSoundVolume(int32_t volume, bool mute) {
  if (sound_) sound_->SetVolume(LinearVolume(SoundLevel(volume, mute)));
}

void DS_SlideShow_Light::PauseSound(bool paused) {
  if (sound_) sound_->SetPaused(paused);
}

void DS_SlideShow_Light::OnTrackComplete() { PlayNextTrack(); }

void DS_SlideShow_Light::PlayNextTrack() {
  if (!sound_ || tracks_.empty()) return;
  if (trackCursor_ >= tracks_.size()) trackCursor_ = 0;
  const DS_AudioFile& track = *tracks_[trackCursor_];
  trackCursor_ = trackCursor_ + 1 == tracks_.size() ? 0 : trackCursor_ + 1;
  if (!sound_->Play(track.PlayPath())) TrackFailed();
}

void DS_SlideShow_Light::TrackFailed() {
  // One track that cannot play does not silence the others; when all of
  // them have failed in a row the graph stops instead of trying forever.
  if (++failedInRow_ < tracks_.size()) {
    PlayNextTrack();
  } else {
    sound_->Stop();
  }
}

int DS_SlideShow_Light::SoundEventFd() const { return sound_ ? sound_->EventFd() : -1; }

void DS_SlideShow_Light::HandleSoundEvents() {
  while (sound_) {
    switch (sound_->NextEvent()) {
      case SoundEvent::kNone:
        return;
      case SoundEvent::kEndOfStream:
        failedInRow_ = 0;
        OnTrackComplete();
        return;  // news of the next track is read at its own notification
      case SoundEvent::kError:
        TrackFailed();
        return;
      case SoundEvent::kOther:
        break;
    }
  }
}

void DS_SlideShow_Light::ReleaseSound() {
  if (sound_) sound_->Stop();
  sound_.reset();
}

std::string DS_SlideShow_Light::TrackDirectoryPath() const {
  return trackDirectory_ ? trackDirectory_->Path() : std::string();
}

}  // namespace gd
