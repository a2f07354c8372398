#pragma once
// The seam between the capture logic and the operating system's audio system.
//
// A backend hands each capture thread a context of its own (on Windows: COM and the device
// enumerator of that thread). Through the context the thread asks for the id of the default
// endpoint of a direction and opens a stream on it; the stream is polled for packets, each with
// its frames, flags and the clock position of its first frame.

#include <cstdint>
#include <memory>
#include <string>

#include "capture/failure.h"

namespace kestrune {

// Times are in units of 100 ns on one monotonic time line shared by the clock and every stream.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t Now() = 0;
};

// The process's high-resolution clock (the performance counter on Windows).
Clock& SystemClock();

enum class Flow { render, capture };

// How the samples of a packet are stored. Anything not listed records silence.
enum class SampleFormat { unknown, int16, int24, int32, float32 };

struct StreamFormat {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  SampleFormat sample = SampleFormat::unknown;
  uint32_t blockAlign = 0;  // bytes per frame, all channels

  static uint32_t BytesPerSample(SampleFormat f) {
    switch (f) {
      case SampleFormat::int16: return 2;
      case SampleFormat::int24: return 3;
      case SampleFormat::int32:
      case SampleFormat::float32: return 4;
      case SampleFormat::unknown: break;
    }
    return 0;
  }
};

enum PacketFlags : uint32_t {
  kPacketSilent = 1u << 0,          // the data is to be taken as silence
  kPacketTimestampError = 1u << 1,  // the position is not to be trusted
};

struct Packet {
  const uint8_t* data = nullptr;  // may be null (a hole): read as silence
  uint32_t frames = 0;
  uint32_t flags = 0;
  int64_t position = 0;  // clock time of the first frame
};

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual StreamFormat format() const = 0;
  // The endpoint's id; empty when it could not be read.
  virtual const std::string& deviceId() const = 0;
  // Frames in the next packet (0: none waiting); false on a stream error.
  virtual bool NextPacketSize(uint32_t& frames) = 0;
  // The next packet, valid until ReleaseBuffer; false on a stream error.
  virtual bool GetBuffer(Packet& packet) = 0;
  virtual void ReleaseBuffer(uint32_t frames) = 0;
};

class AudioContext {
 public:
  virtual ~AudioContext() = default;
  // The id of the current default endpoint of the direction; empty when there is none or it
  // cannot be had.
  virtual std::string DefaultEndpointId(Flow flow) = 0;
  // Opens the default endpoint of the direction (render endpoints by loopback). On failure the
  // result is null and `error` holds the failure text.
  virtual std::unique_ptr<AudioStream> Open(Flow flow, bool loopback, std::string& error) = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Called on the capture thread, which then owns the context. Null with `error` set when the
  // audio system cannot be reached.
  virtual std::unique_ptr<AudioContext> CreateContext(std::string& error) = 0;
};

// The backend of the platform this library is built for: WASAPI on Windows, PulseAudio on Linux.
std::unique_ptr<AudioBackend> CreatePlatformBackend();

}  // namespace kestrune
