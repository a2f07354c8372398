// PulseAudio: the computer's sound is the default sink's monitor, the microphone is the default
// source. Each capture thread runs a private main loop that it pumps while it polls.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <thread>

#include "capture/audio_backend.h"
#include "capture/stream_timeline.h"

namespace kestrune {
namespace {

constexpr const char* kNoSoundServer = "Could not reach the audio system.";
constexpr auto kOperationTimeout = std::chrono::seconds(3);

struct SourceInfo {
  bool found = false;
  bool isMonitor = false;
  pa_sample_spec spec{};
};

struct SinkInfo {
  bool found = false;
  std::string monitor;
};

struct ServerInfo {
  bool found = false;
  std::string defaultSink;
  std::string defaultSource;
};

SampleFormat ToSampleFormat(pa_sample_format_t f) {
  switch (f) {
    case PA_SAMPLE_S16LE: return SampleFormat::int16;
    case PA_SAMPLE_S24LE: return SampleFormat::int24;
    case PA_SAMPLE_S32LE: return SampleFormat::int32;
    case PA_SAMPLE_FLOAT32LE: return SampleFormat::float32;
    default: return SampleFormat::unknown;
  }
}

class PulseStream : public AudioStream {
 public:
  PulseStream(pa_mainloop* loop, pa_stream* stream, std::string id, StreamFormat format)
      : loop_(loop), stream_(stream), id_(std::move(id)), format_(format), timeline_(format.sampleRate) {}
  ~PulseStream() override {
    if (peeked_) pa_stream_drop(stream_);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }

  StreamFormat format() const override { return format_; }
  const std::string& deviceId() const override { return id_; }

  bool NextPacketSize(uint32_t& frames) override {
    // A pass of the loop receives one piece of what the server sent: a block's header, or its
    // data as far as it has arrived. Passes are made until none finds anything more (none
    // waits), so that all the server has sent so far is counted, not only its first piece; a
    // stop that takes what the stream still holds would otherwise end a block or more early.
    int dispatched = 0;
    while ((dispatched = pa_mainloop_iterate(loop_, 0, nullptr)) > 0) {}
    if (dispatched < 0) return false;
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    const size_t readable = pa_stream_readable_size(stream_);
    if (readable == static_cast<size_t>(-1)) return false;
    frames = static_cast<uint32_t>(readable / format_.blockAlign);
    return true;
  }

  bool GetBuffer(Packet& packet) override {
    // The newest sample waiting was captured no later than now; where the fragment lies on the
    // clock follows from the count of samples read before it (see StreamTimeline). (The
    // server's latency figure is of little use for monitors: their sinks render ahead of time.)
    const size_t waiting = pa_stream_readable_size(stream_);
    const int64_t now = SystemClock().Now();
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream_, &data, &bytes) < 0) return false;
    peeked_ = bytes > 0;
    packet.data = static_cast<const uint8_t*>(data);  // null for a hole: silence
    packet.frames = static_cast<uint32_t>(bytes / format_.blockAlign);
    packet.flags = 0;
    if (waiting == static_cast<size_t>(-1)) {
      packet.flags = kPacketTimestampError;
      packet.position = now;
    } else {
      packet.position = timeline_.Read(now, waiting / format_.blockAlign);
    }
    timeline_.Take(packet.frames);
    return true;
  }

  void ReleaseBuffer(uint32_t) override {
    if (peeked_) pa_stream_drop(stream_);
    peeked_ = false;
  }

 private:
  pa_mainloop* loop_;
  pa_stream* stream_;
  std::string id_;
  StreamFormat format_;
  StreamTimeline timeline_;
  bool peeked_ = false;
};

class PulseContext : public AudioContext {
 public:
  PulseContext() : loop_(pa_mainloop_new()) {
    if (!loop_) return;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Quorvanta");
    if (!context_) return;
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    connected_ = PumpUntil([this] {
                   const auto s = pa_context_get_state(context_);
                   return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                 }) &&
                 pa_context_get_state(context_) == PA_CONTEXT_READY;
  }
  ~PulseContext() override {
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
  }

  bool connected() const { return connected_; }

  std::string DefaultEndpointId(Flow flow) override {
    ServerInfo info = GetServerInfo();
    return flow == Flow::render ? info.defaultSink : info.defaultSource;
  }

  std::unique_ptr<AudioStream> Open(Flow flow, bool, std::string& error) override {
    ServerInfo server = GetServerInfo();
    std::string id, source;
    if (flow == Flow::render) {
      error = text::kNoSpeakers;
      if (server.defaultSink.empty()) return nullptr;
      SinkInfo sink = GetSinkInfo(server.defaultSink);
      if (!sink.found || sink.monitor.empty()) return nullptr;
      id = server.defaultSink;
      source = sink.monitor;
    } else {
      error = text::kNoMicrophone;
      if (server.defaultSource.empty()) return nullptr;
      id = source = server.defaultSource;
    }
    SourceInfo info = GetSourceInfo(source);
    // A sink's monitor as the default source is no microphone: it would record the computer's
    // sound a second time.
    if (!info.found || (flow == Flow::capture && info.isMonitor)) return nullptr;

    pa_sample_spec spec = info.spec;
    if (ToSampleFormat(spec.format) == SampleFormat::unknown) spec.format = PA_SAMPLE_FLOAT32LE;
    if (!pa_sample_spec_valid(&spec)) {
      error = text::kNoFormat;
      return nullptr;
    }
    pa_stream* stream = pa_stream_new(context_, "Quorvanta capture", &spec, nullptr);
    if (!stream) {
      error = text::kCannotOpen;
      return nullptr;
    }
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(10'000, &spec));
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    if (pa_stream_connect_record(stream, source.c_str(), &attr, flags) < 0) {
      pa_stream_unref(stream);
      error = text::kRefused;
      return nullptr;
    }
    const bool ready = PumpUntil([stream] {
                         const auto s = pa_stream_get_state(stream);
                         return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
                       }) &&
                       pa_stream_get_state(stream) == PA_STREAM_READY;
    if (!ready) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      error = text::kWouldNotStart;
      return nullptr;
    }
    StreamFormat format;
    format.sampleRate = spec.rate;
    format.channels = spec.channels;
    format.sample = ToSampleFormat(spec.format);
    format.blockAlign = static_cast<uint32_t>(pa_frame_size(&spec));
    error.clear();
    return std::make_unique<PulseStream>(loop_, stream, id, format);
  }

 private:
  template <typename Done>
  bool PumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kOperationTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (pa_mainloop_iterate(loop_, 0, nullptr) < 0) return false;
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool Await(pa_operation* op) {
    if (!op) return false;
    const bool ok = PumpUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    if (!ok) pa_operation_cancel(op);
    pa_operation_unref(op);
    return ok;
  }

  ServerInfo GetServerInfo() {
    ServerInfo info;
    Await(pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* i, void* user) {
          auto* out = static_cast<ServerInfo*>(user);
          if (!i) return;
          out->found = true;
          out->defaultSink = i->default_sink_name ? i->default_sink_name : "";
          out->defaultSource = i->default_source_name ? i->default_source_name : "";
        },
        &info));
    return info;
  }

  SinkInfo GetSinkInfo(const std::string& name) {
    SinkInfo info;
    Await(pa_context_get_sink_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_sink_info* i, int eol, void* user) {
          if (eol || !i) return;
          auto* out = static_cast<SinkInfo*>(user);
          out->found = true;
          out->monitor = i->monitor_source_name ? i->monitor_source_name : "";
        },
        &info));
    return info;
  }

  SourceInfo GetSourceInfo(const std::string& name) {
    SourceInfo info;
    Await(pa_context_get_source_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_source_info* i, int eol, void* user) {
          if (eol || !i) return;
          auto* out = static_cast<SourceInfo*>(user);
          out->found = true;
          out->isMonitor = i->monitor_of_sink != PA_INVALID_INDEX;
          out->spec = i->sample_spec;
        },
        &info));
    return info;
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool connected_ = false;
};

class PulseBackend : public AudioBackend {
 public:
  std::unique_ptr<AudioContext> CreateContext(std::string& error) override {
    auto context = std::make_unique<PulseContext>();
    if (!context->connected()) {
      error = kNoSoundServer;
      return nullptr;
    }
    return context;
  }
};

}  // namespace

std::unique_ptr<AudioBackend> CreatePlatformBackend() { return std::make_unique<PulseBackend>(); }

}  // namespace kestrune
