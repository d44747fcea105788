#pragma once
// SoundPlayer: plays one sound file at a time through a GStreamer playbin
// into the default audio output or a sink of the caller's choosing, with a
// linear volume. Its news (end of stream, errors) waits on the pipeline's bus
// until the owner reads it with NextEvent(); EventFd() becomes readable while
// news is waiting, so an event loop can watch it and every track change stays
// on the owner's thread.

#include <memory>
#include <string>

extern "C" {
typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
}

namespace gd {

enum class SoundEvent {
  kNone,         // nothing waiting
  kEndOfStream,  // the file has played to its end
  kError,        // the file cannot be played (missing, not a sound, no output)
  kOther,        // anything else (state changes, tags...), to be dropped
};

// Where the pipeline stands.
enum class SoundState { kStopped, kPaused, kPlaying };

class SoundPlayer {
 public:
  // `sink` is a GStreamer bin description for the audio output, such as
  // "fakesink sync=false" or "wavenc ! filesink location=out.wav"; empty
  // means the system's audio output. Null, with the reason in `error`, when
  // GStreamer or the elements are not available.
  static std::unique_ptr<SoundPlayer> Create(const std::string& sink, std::string* error);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Stops what plays and starts the file at `path` (a local file path, never
  // taken as a URI) from its beginning. False when it cannot even start;
  // failures found while playing arrive as kError.
  bool Play(const std::string& path);
  // Stops and lets go of the file and the audio output; news not yet read is
  // dropped.
  void Stop();
  // Holds the sound where it is (the pipeline stays ready, paused) or lets it
  // go on from there. A file started while paused waits at its beginning.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // The pipeline's state as it is now (a change still under way does not count).
  SoundState State() const;
  // The amplitude factor 0 (silence) to 1 (full level), kept when tracks change.
  void SetVolume(double linear);
  double Volume() const;
  // The URI of the file last given to Play, empty before the first.
  const std::string& CurrentUri() const { return uri_; }

  // Readable while news waits; valid for the player's life.
  int EventFd() const { return eventFd_; }
  // Takes the oldest waiting news without blocking.
  SoundEvent NextEvent();

 private:
  SoundPlayer(GstElement* playbin, GstBus* bus, int eventFd);

  GstElement* playbin_;
  GstBus* bus_;
  int eventFd_;
  std::string uri_;
  bool paused_ = false;
};

}  // namespace gd
