/*
 * Turns a device packet into mono samples, with full scale at 1.0, and those into samples at the
 * track rate. Downmix keeps nothing between calls, while Resampler carries its phase, box and last
 * sample from block to block. One resampler therefore serves one stream, and Reset comes before
 * the first block of the next.
 */
#include "capture/dsp.h"

#include <cmath>
#include <cstring>

namespace kestrune {
namespace {

template <typename Read>
void MixFrames(const uint8_t* data, uint32_t frames, uint32_t channels, uint32_t blockAlign, uint32_t bytesPerSample,
               float* out, Read read) {
  const double divisor = channels == 0 ? 1.0 : static_cast<double>(channels);
  for (uint32_t f = 0; f < frames; ++f) {
    // Frames lie blockAlign bytes apart, which may be more than their channels fill; such padding
    // is stepped over.
    const uint8_t* frame = data + static_cast<size_t>(f) * blockAlign;
    double sum = 0.0;
    for (uint32_t c = 0; c < channels; ++c) sum += read(frame + static_cast<size_t>(c) * bytesPerSample);
    out[f] = static_cast<float>(sum / divisor);
  }
}

}  // namespace

void Downmix(const StreamFormat& format, const uint8_t* data, uint32_t frames, bool silent, std::vector<float>& mono) {
  mono.resize(frames);
  float* out = mono.data();
  const uint32_t bytes = StreamFormat::BytesPerSample(format.sample);
  // A frame must hold every channel; a format that claims otherwise is not read.
  const bool readable =
      data != nullptr && !silent && bytes != 0 && format.channels != 0 && format.blockAlign >= bytes * format.channels;
  if (!readable) {
    std::fill(mono.begin(), mono.end(), 0.0f);
    return;
  }
  const uint32_t ch = format.channels, align = format.blockAlign;
  switch (format.sample) {
    case SampleFormat::int16:
      MixFrames(data, frames, ch, align, bytes, out, [](const uint8_t* p) {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v * (1.0 / 32768.0);
      });
      break;
    case SampleFormat::int24:
      MixFrames(data, frames, ch, align, bytes, out, [](const uint8_t* p) {
        // The three little-endian bytes go into the top of the word, so that the shift back by 8
        // copies the sign: FF FF FF becomes FFFFFF00 and then -1.
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24) >>
                    8;
        return v * (1.0 / 8388608.0);
      });
      break;
    case SampleFormat::int32:
      MixFrames(data, frames, ch, align, bytes, out, [](const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v * (1.0 / 2147483648.0);
      });
      break;
    case SampleFormat::float32:
      MixFrames(data, frames, ch, align, bytes, out, [](const uint8_t* p) {
        float v;
        std::memcpy(&v, p, 4);
        // One NaN or infinity would otherwise stay in the resampler's sums or spoil its
        // interpolation.
        return std::isfinite(v) ? static_cast<double>(v) : 0.0;
      });
      break;
    case SampleFormat::unknown: break;
  }
}

void Resampler::Reset(double ratio) {
  ratio_ = ratio;
  phase_ = 0.0;
  boxSum_ = 0.0;
  boxCount_ = 0;
  previous_ = 0.0f;
}

void Resampler::Process(const float* in, size_t count, std::vector<float>& out) {
  out.clear();
  // A rate the device could not tell (0) gives no output rather than an endless loop.
  if (!(ratio_ > 0.0) || !std::isfinite(ratio_)) return;
  if (ratio_ >= 1.0) {
    // Box average with a fractional phase.
    for (size_t i = 0; i < count; ++i) {
      boxSum_ += in[i];
      boxCount_ += 1;
      phase_ += 1.0;
      // The remainder stays in phase_, so boxes vary in length and the mean rate holds. At 44,100
      // Hz the ratio is 2.75625: four boxes of three samples, then one of two.
      if (phase_ >= ratio_) {
        out.push_back(boxCount_ == 0 ? 0.0f : static_cast<float>(boxSum_ / static_cast<double>(boxCount_)));
        boxSum_ = 0.0;
        boxCount_ = 0;
        phase_ -= ratio_;
      }
    }
  } else {
    // Linear interpolation between the previous and the current input sample.
    for (size_t i = 0; i < count; ++i) {
      const float a = in[i];
      // phase_ is the place between previous_ (0) and the current sample (1). With a ratio of 0.5,
      // each input gives two outputs: the previous sample, then the point halfway to the current
      // one.
      while (phase_ < 1.0) {
        out.push_back(static_cast<float>(previous_ + (a - previous_) * phase_));
        phase_ += ratio_;
      }
      phase_ -= 1.0;
      previous_ = a;
    }
  }
}

}  // namespace kestrune
