/*
 * Runs one playbin for the player's whole life, built in Create and taken down in the destructor.
 * Play, Stop and SetPaused request state changes that may finish after the call returns, so later
 * failures reach the owner through the bus and NextEvent. paused_ outlives a track: Play reads it
 * to choose between starting and waiting.
 */
#include "platform/sound/SoundPlayer.h"

#include <gst/gst.h>

#include <mutex>

namespace gd {
namespace {

// playbin's GstPlayFlags: audio only (a track holding video opens no window),
// with the volume applied in the pipeline so every sink hears it.
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;

std::string TakeMessage(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// GStreamer is initialised once per process and stays for its life.
bool InitialiseGStreamer(std::string* error) {
  static std::once_flag once;
  static bool ready = false;
  static std::string failure;
  // The first attempt decides for the whole process: a failure is kept and given to later callers
  // without another try.
  std::call_once(once, [] {
    GError* e = nullptr;
    ready = gst_init_check(nullptr, nullptr, &e) != FALSE;
    if (!ready) failure = "GStreamer cannot start: " + TakeMessage(e);
  });
  if (!ready && error) *error = failure;
  return ready;
}

}  // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::Create(const std::string& sink, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (!InitialiseGStreamer(error)) return nullptr;

  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) {
    *error = "GStreamer has no playbin (its base plugins are missing)";
    return nullptr;
  }
  // The factory hands out a floating reference; sinking it makes it the player's own, which the
  // unref calls below and in the destructor give back.
  gst_object_ref_sink(playbin);
  g_object_set(playbin, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);

  if (!sink.empty()) {
    GError* e = nullptr;
    GstElement* output =
        gst_parse_bin_from_description_full(sink.c_str(), TRUE, nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &e);
    // The parser can set an error and still return a bin, so both are checked and the bin is
    // released as well.
    if (!output || e) {
      *error = "sound output \"" + sink + "\": " + TakeMessage(e);
      if (output) gst_object_unref(output);
      gst_object_unref(playbin);
      return nullptr;
    }
    g_object_set(playbin, "audio-sink", output, nullptr);  // playbin takes the floating reference
  }

  GstBus* bus = gst_element_get_bus(playbin);
  GPollFD pollFd{};
  gst_bus_get_pollfd(bus, &pollFd);
  if (pollFd.fd < 0) {
    *error = "GStreamer's bus offers no descriptor to watch";
    gst_object_unref(bus);
    gst_object_unref(playbin);
    return nullptr;
  }
  return std::unique_ptr<SoundPlayer>(new SoundPlayer(playbin, bus, pollFd.fd));
}

SoundPlayer::SoundPlayer(GstElement* playbin, GstBus* bus, int eventFd)
    : playbin_(playbin), bus_(bus), eventFd_(eventFd) {}

SoundPlayer::~SoundPlayer() {
  // An element must reach NULL before its last reference goes.
  gst_element_set_state(playbin_, GST_STATE_NULL);
  gst_object_unref(bus_);
  gst_object_unref(playbin_);
}

bool SoundPlayer::Play(const std::string& path) {
  // Going to NULL also empties the bus, so no news of the previous file is
  // taken for news of this one.
  Stop();
  // Cleared first, so a path that gives no URI leaves CurrentUri() empty rather than naming the
  // previous track.
  uri_.clear();
  if (path.empty()) return false;
  GError* e = nullptr;
  gchar* uri = gst_filename_to_uri(path.c_str(), &e);
  if (!uri) {
    if (e) g_error_free(e);
    return false;
  }
  uri_ = uri;
  g_free(uri);
  g_object_set(playbin_, "uri", uri_.c_str(), nullptr);
  // A change that completes later counts as started; only an immediate failure gives false.
  return gst_element_set_state(playbin_, paused_ ? GST_STATE_PAUSED : GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void SoundPlayer::Stop() { gst_element_set_state(playbin_, GST_STATE_NULL); }

void SoundPlayer::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // A stopped pipeline (no file, or stopped after an error) stays stopped.
  GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
  gst_element_get_state(playbin_, &state, &pending, 0);
  // A change under way is judged by its goal: just after Play the state may still be READY with
  // PLAYING pending, and a pause must take hold then too.
  const GstState target = pending != GST_STATE_VOID_PENDING ? pending : state;
  if (target != GST_STATE_PAUSED && target != GST_STATE_PLAYING) return;
  gst_element_set_state(playbin_, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
}

SoundState SoundPlayer::State() const {
  GstState state = GST_STATE_VOID_PENDING;
  // The zero timeout reads the state without waiting; NULL and READY both come out as stopped,
  // even while a track is still loading.
  gst_element_get_state(playbin_, &state, nullptr, 0);
  switch (state) {
    case GST_STATE_PLAYING:
      return SoundState::kPlaying;
    case GST_STATE_PAUSED:
      return SoundState::kPaused;
    default:
      return SoundState::kStopped;
  }
}

void SoundPlayer::SetVolume(double linear) {
  g_object_set(playbin_, "volume", linear < 0 ? 0.0 : linear > 1 ? 1.0 : linear, nullptr);
}

double SoundPlayer::Volume() const {
  gdouble volume = 0;
  g_object_get(playbin_, "volume", &volume, nullptr);
  return volume;
}

SoundEvent SoundPlayer::NextEvent() {
  // Popping hands over the message's reference, so it is released below once its type is read.
  GstMessage* message = gst_bus_pop(bus_);
  if (!message) return SoundEvent::kNone;
  SoundEvent event = SoundEvent::kOther;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
    event = SoundEvent::kEndOfStream;
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    event = SoundEvent::kError;
  }
  gst_message_unref(message);
  return event;
}

}  // namespace gd
