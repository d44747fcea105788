/*
 * Turns an animation's frames into bytes for the library or into one wide picture for viewing.
 * Both take the frames in order: the first embeds each as a PNG record, the second copies pixels.
 */
#include "tools/assets/AnimationFile.h"

#include "document/ArchiveWriter.h"
#include "document/Utf.h"
#include "tools/assets/Encode.h"

namespace gd::assets {

std::vector<uint8_t> EncodeAnimation(const Animation& animation, const std::string& name) {
  ArchiveWriter writer;
  writer.WriteSize(static_cast<uint32_t>(animation.seconds.size()));
  for (float seconds : animation.seconds) writer.WriteFloat(seconds);
  // The frames carry their own count, separate from that of the times, so both lists must have
  // equal length.
  writer.WriteSize(static_cast<uint32_t>(animation.frames.size()));
  for (size_t i = 0; i < animation.frames.size(); ++i) {
    EmbeddedFile record;
    record.name = FromUtf8(name + "-" + std::to_string(i) + ".png");
    record.data = EncodePng(animation.frames[i]);
    writer.WriteFileRecord(record);
  }
  return writer.TakeBytes();
}

Image FrameStrip(const Animation& animation) {
  int width = 0, height = 0;
  for (const Image& frame : animation.frames) width += frame.Width(), height = std::max(height, frame.Height());
  Image strip(width, height);
  int left = 0;
  for (const Image& frame : animation.frames) {
    // Frames are aligned at the top; rows below a shorter frame are left untouched.
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) strip.Set(left + x, y, frame.At(x, y), frame.AlphaAt(x, y));
    left += frame.Width();
  }
  return strip;
}

}  // namespace gd::assets
