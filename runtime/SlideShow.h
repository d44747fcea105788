#pragma once
// DS_SlideShow_Light: the root of a scene document: the slides, shown one
// after another, and the sound tracks, played one after another in a loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/Item.h"
#include "runtime/AudioFile.h"
#include "runtime/Counted.h"
#include "runtime/Registries.h"
#include "runtime/RenderContext.h"
#include "runtime/SlideContainer.h"

namespace gd {

class SoundPlayer;
class TrackDirectory;

class DS_SlideShow_Light : public Stored<DS_SlideShow_Light, DS_IOF_Item> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_SlideShow_Light";
  static constexpr uint32_t kVersion = 1;

  DS_SlideShow_Light();
  ~DS_SlideShow_Light() override;
  DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
  DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;

  template <class F>
  void Fields(F& f) {
    f.DispatchedList("slides", SlideRegistry(), slides_);
    f.Objects("tracks", tracks_);
  }

  // Builds the first slide. Each of the others is built when it takes over,
  // on the black between two slides, after the slide before has let go of
  // what it built: only the slide shown holds device resources.
  void BuildFirstSlide();
  // Slide timing and fade, then the current slide's update. `time` is the
  // frame time in seconds.
  void Update(float time);
  // The frame time passed from now on is `shift` seconds less for the same
  // moment: the slide's start, the end's fade and every slide's play times
  // move back with it.
  void RebaseTime(float shift);
  // Gives every built slide's layer the picture position, the current one
  // last, so that the placement left in the render context is the one drawn.
  void ApplyPicturePosition(PicturePosition mode);
  // The current slide, the layer's finishing pass, then the fade (not drawn
  // while it is fully transparent).
  void Render();
  // The fade's alpha: 0 while the slide is fully shown, 255 fully black.
  uint8_t FadeAlpha() const { return fadeAlpha_; }

  // Another scene takes over, as the next slide would: from the next update
  // on, the slide shown fades to black over its fade-out time (from where
  // its fade stands) and the slideshow stays black.
  void FadeOutToEnd() { endRequested_ = true; }
  // After FadeOutToEnd: the screen is black (or nothing was ever shown).
  bool FadedOut() const;
  // Before the first update: this scene takes over from another, so its
  // first slide fades in from black as a slide that takes over does, instead
  // of beginning fully shown.
  void StartFromBlack() { fromBlack_ = true; }
  // Seconds of frame time from `time` until the slideshow itself changes what
  // is shown (the next fade begins); 0 while a fade runs; infinity when it
  // never does (a single slide).
  float SecondsUntilChange(float time) const;
  void LoseDevice();
  void ResetDevice();

  // Sound tracks. All of them run on the thread that calls them; the sound
  // graph's news reaches it only through HandleSoundEvents().
  //
  // Creates the sound graph playing into `sink`, a GStreamer bin description
  // (empty: the system's audio output). False when it cannot be made: the
  // slideshow then runs silent.
  bool CreateSoundGraph(const std::string& sink = {});
  // Prepares every track (below), then starts the first one, silent until
  // SetSoundVolume is applied.
  void BuildTracks();
  // `volume` 0..100 and `mute` from the settings, applied as SoundLevel().
  void SetSoundVolume(int32_t volume, bool mute);
  // Holds the sound where it is, or lets it go on from there.
  void PauseSound(bool paused);
  // Starts the track after the one that ended; after the last, the first.
  void OnTrackComplete();
  // Readable when the graph has news; -1 without a graph.
  int SoundEventFd() const;
  // Reads the waiting news without blocking: the end of a track starts the
  // next, a track that cannot play is skipped (the graph stops when every
  // track has failed in a row), anything else is dropped.
  void HandleSoundEvents();
  // Stops the sound and releases the graph.
  void ReleaseSound();
  const SoundPlayer* Sound() const { return sound_.get(); }
  // The private directory tracks were written to; empty when none was needed.
  std::string TrackDirectoryPath() const;

  std::vector<Counted<DS_SlideContainer>>& Slides() { return slides_; }
  std::vector<Counted<DS_AudioFile>>& Tracks() { return tracks_; }
  const Counted<DS_SlideContainer>& Current() const { return current_; }
  const ScreenQuad& FadeQuad() const { return fadeQuad_; }

 private:
  Counted<DS_SlideContainer> current_;
  float start_ = 0;  // frame time at which the current slide's cycle began
  uint32_t next_ = 1;
  ScreenQuad fadeQuad_;
  uint8_t fadeAlpha_ = 0;
  bool fromBlack_ = false;
  bool endRequested_ = false;
  bool ending_ = false;  // fading out to the end since endStart_
  float endStart_ = 0;
  std::vector<Counted<DS_SlideContainer>> slides_;
  std::vector<Counted<DS_AudioFile>> tracks_;

  // The fade level at `time`: 0 shown, 1 black.
  float FadeLevel(float time) const;
  // At a slide change, before the new current slide is built: every other
  // slide lets go of what it built, and so do the caches of what only those
  // slides used.
  void ReleaseIdleSlides();

  // A track's play path: the stored path when a regular file is there or
  // when nothing is carried, else the carried bytes written to the track
  // directory.
  void PrepareTrack(DS_AudioFile& track);
  // Plays the track at the cursor and moves the cursor on, back to the first
  // after the last; a track that cannot start counts as failed.
  void PlayNextTrack();
  void TrackFailed();

  // Declared before the graph, so the graph has stopped playing the files
  // when they are removed.
  std::unique_ptr<TrackDirectory> trackDirectory_;
  std::unique_ptr<SoundPlayer> sound_;
  size_t trackCursor_ = 0;   // the track to play next
  size_t failedInRow_ = 0;   // tracks that could not play since one played to its end
};

}  // namespace gd
