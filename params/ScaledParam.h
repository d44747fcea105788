#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "params/MediaParam.h"
#include "params/MediaParamT.h"

namespace gd {

// A raw unsigned parameter that keeps a converted copy of its value,
// raw × scale + offset as a T. The parameter is its own converter: it is
// attached to itself right after the recorder, so its control list starts
// [recorder, converter] and every control bound later reads an up-to-date
// Converted().
template <class T>
class UINTSclaleTo : public MediaParamT<unsigned int>,
                     public MediaControlT<MediaParamT<unsigned int>> {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, unsigned char>,
                "scaled parameters convert to float or unsigned char");
  using Raw = MediaParamT<unsigned int>;
  using Converter = MediaControlT<Raw>;

 public:
  UINTSclaleTo() { Converter::Attach(this); }

  // The copy's converted value is recomputed from the copied raw value and
  // scaling, never taken over, so a source left stale by Store is repaired.
  UINTSclaleTo(const UINTSclaleTo& other)
      : Raw(other), Converter(), scale_(other.scale_), offset_(other.offset_) {
    Converter::Attach(this);
  }

  // Takes over the scaling (recomputing converted even when the raw values
  // are equal), then sets the raw value, which tells the controls if it differs.
  UINTSclaleTo& operator=(const UINTSclaleTo& other) {
    SetScaling(other.scale_, other.offset_);
    Set(other.Value());
    return *this;
  }

  // The converter leaves the list while the whole object is still alive,
  // rather than from a base destructor of a half-destroyed one.
  ~UINTSclaleTo() override { Converter::Detach(); }

  // Changes the conversion and recomputes converted. No other control is
  // told: owners call this while they are being built.
  void SetScaling(float scale, float offset) {
    scale_ = scale;
    offset_ = offset;
    OnChanged(nullptr);
  }

  const T& Converted() const { return converted_; }
  float Scale() const { return scale_; }
  float Offset() const { return offset_; }

  void OnChanged(MediaControl*) override { converted_ = Convert(Value(), scale_, offset_); }

 private:
  // The raw value is unsigned: 4294967295 is a large positive number.
  static T Convert(unsigned int raw, float scale, float offset) {
    const double exact = static_cast<double>(raw) * scale + offset;
    if constexpr (std::is_same_v<T, float>) {
      return ToNearestFloat(exact);
    } else {
      return LowByteOfTruncated(exact);
    }
  }

  static float ToNearestFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);  // NaN stays NaN
  }

  // Truncates toward zero and keeps the low 8 bits of the two's complement
  // integer. fmod is exact, so this holds for every finite magnitude;
  // NaN and infinity give 0.
  static unsigned char LowByteOfTruncated(double value) {
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::trunc(value), 256.0);
    if (low < 0) low += 256.0;
    return static_cast<unsigned char>(low);
  }

  T converted_{};
  float scale_ = 1.0f;
  float offset_ = 0.0f;
};

template <class T>
class MediaFloat;

// The float-valued scaled parameter under its stored name.
template <>
class MediaFloat<unsigned int> : public UINTSclaleTo<float> {};

// A scaled speed whose integral over play time is a time base. The owner
// passes the play time each frame; the position advances by speed × elapsed
// time, with each step's elapsed time capped so a long stall does not jump.
class MediaSpeedParam : public UINTSclaleTo<float> {
 public:
  MediaSpeedParam() = default;
  // A copy continues the source's integral.
  MediaSpeedParam(const MediaSpeedParam& other) = default;
  MediaSpeedParam& operator=(const MediaSpeedParam& other) = default;

  // `time` is the play time in seconds. Time going backwards restarts the
  // measurement from there without moving the position.
  void Advance(float time);

  float Step() const { return step_; }
  float Position() const { return static_cast<float>(position_); }
  float LastTime() const { return lastTime_; }
  // The play time passed from now on is `shift` seconds less for the same
  // moment: the last one moves back with it, the position stays.
  void RebaseTime(float shift) { lastTime_ -= shift; }
  // Moves the position back by `shift`, for an owner that reads it only
  // against times of its own it moves as much.
  void RebasePosition(float shift) { position_ -= shift; }

 private:
  static constexpr float kMaxElapsed = 0.2f;

  float step_ = 0.0f;
  // Summed in double: a float would stop taking a frame's step once the
  // clock had run for about a week.
  double position_ = 0.0;
  float lastTime_ = 0.0f;
};

}  // namespace gd
