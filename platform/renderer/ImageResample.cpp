#include "platform/renderer/ImageResample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <stdexcept>

namespace gd {
namespace {

// The source pixels one destination pixel draws on, along one axis.
struct Footprint {
  size_t first = 0;      // first source index
  size_t count = 0;      // number of consecutive source indices
  size_t weightsAt = 0;  // where their weights start in Axis::weights
};

struct Axis {
  std::vector<Footprint> footprints;  // one per destination index
  std::vector<float> weights;         // normalised: each footprint's sum to 1
};

Axis MakeAxis(UINT srcSize, UINT dstSize) {
  Axis axis;
  axis.footprints.resize(dstSize);
  const double scale = static_cast<double>(srcSize) / dstSize;
  for (UINT i = 0; i < dstSize; ++i) {
    Footprint& f = axis.footprints[i];
    f.weightsAt = axis.weights.size();
    if (scale <= 1.0) {
      // Linear interpolation between the two source centres around this
      // destination centre, in source index units (pixel k's centre is k).
      const double centre =
          std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(srcSize - 1));
      const auto lower = static_cast<size_t>(centre);
      const double frac = centre - static_cast<double>(lower);
      f.first = lower;
      if (frac > 0.0 && lower + 1 < srcSize) {
        f.count = 2;
        axis.weights.push_back(static_cast<float>(1.0 - frac));
        axis.weights.push_back(static_cast<float>(frac));
      } else {
        f.count = 1;
        axis.weights.push_back(1.0f);
      }
    } else {
      // Coverage of the span [lo, hi) over source pixels [k, k + 1).
      const double lo = static_cast<double>(i) * srcSize / dstSize;
      const double hi = static_cast<double>(i + 1) * srcSize / dstSize;
      const auto first = static_cast<size_t>(lo);
      const size_t end = std::min<size_t>(static_cast<size_t>(std::ceil(hi)), srcSize);
      f.first = first;
      f.count = end - first;
      for (size_t k = first; k < end; ++k) {
        const double cover =
            std::min(hi, static_cast<double>(k + 1)) - std::max(lo, static_cast<double>(k));
        axis.weights.push_back(static_cast<float>(cover / (hi - lo)));
      }
    }
  }
  return axis;
}

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

DecodedImage ResampleImage(const DecodedImage& src, UINT width, UINT height) {
  const UINT channels = (src.format == D3DFMT_A8R8G8B8 || src.format == D3DFMT_X8R8G8B8) ? 4
                        : (src.format == D3DFMT_A8 || src.format == D3DFMT_L8)           ? 1
                                                                                         : 0;
  if (channels == 0) throw std::invalid_argument("ResampleImage: unsupported pixel format");
  if (src.width == 0 || src.height == 0 || width == 0 || height == 0) {
    throw std::invalid_argument("ResampleImage: zero width or height");
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    throw std::invalid_argument("ResampleImage: destination larger than the size limit");
  }
  const size_t srcW = src.width, srcH = src.height, dstW = width, dstH = height;
  if (src.pixels.size() != srcW * srcH * channels) {
    throw std::invalid_argument("ResampleImage: pixel buffer does not match the size");
  }
  const bool weighByAlpha = src.format == D3DFMT_A8R8G8B8;
  const Axis across = MakeAxis(src.width, width);
  const Axis down = MakeAxis(src.height, height);

  // One source row resized across, as floats; with alpha weighting, colour is
  // premultiplied so each pixel's colour counts in proportion to its coverage.
  std::vector<float> in(srcW * channels);
  auto acrossRow = [&](size_t y) {
    const uint8_t* row = src.pixels.data() + y * srcW * channels;
    for (size_t i = 0; i < in.size(); ++i) in[i] = row[i];
    if (weighByAlpha) {
      for (size_t i = 0; i < in.size(); i += 4) {
        const float a = in[i + 3] / 255.0f;
        in[i] *= a;
        in[i + 1] *= a;
        in[i + 2] *= a;
      }
    }
    std::vector<float> resized(dstW * channels, 0.0f);
    float* out = resized.data();
    for (size_t x = 0; x < dstW; ++x, out += channels) {
      const Footprint& f = across.footprints[x];
      for (size_t k = 0; k < f.count; ++k) {
        const float w = across.weights[f.weightsAt + k];
        const float* p = in.data() + (f.first + k) * channels;
        for (size_t c = 0; c < channels; ++c) out[c] += w * p[c];
      }
    }
    return resized;
  };

  // Then down the columns. The footprints move down the source monotonically,
  // so only the source rows under the current one are kept resized across,
  // each made once: a few rows of floats rather than the whole picture.
  std::deque<std::vector<float>> rows;
  size_t firstRow = 0;  // the source row rows.front() holds
  std::vector<float> acc(dstW * channels);
  DecodedImage dst;
  dst.width = width;
  dst.height = height;
  dst.format = src.format;
  dst.info = src.info;
  dst.pixels.resize(dstW * dstH * channels);
  for (size_t y = 0; y < dstH; ++y) {
    const Footprint& f = down.footprints[y];
    while (!rows.empty() && firstRow < f.first) {
      rows.pop_front();
      ++firstRow;
    }
    if (rows.empty()) firstRow = f.first;
    while (firstRow + rows.size() < f.first + f.count) rows.push_back(acrossRow(firstRow + rows.size()));
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (size_t k = 0; k < f.count; ++k) {
      const float w = down.weights[f.weightsAt + k];
      const float* row = rows[f.first + k - firstRow].data();
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += w * row[i];
    }
    uint8_t* out = dst.pixels.data() + y * dstW * channels;
    if (weighByAlpha) {
      for (size_t i = 0; i < acc.size(); i += 4) {
        const float a = acc[i + 3];
        const float unpremultiply = a > 0.0f ? 255.0f / a : 0.0f;
        for (size_t c = 0; c < 3; ++c) out[i + c] = ToByte(acc[i + c] * unpremultiply);
        out[i + 3] = ToByte(a);
      }
    } else {
      for (size_t i = 0; i < acc.size(); ++i) out[i] = ToByte(acc[i]);
    }
  }
  return dst;
}

UINT NextPowerOfTwo(UINT value) {
  if (value <= 1) return 1;
  if (value > 0x80000000u) return 0;
  return std::bit_ceil(value);
}

}  // namespace gd
