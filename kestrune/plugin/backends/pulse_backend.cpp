// PulseAudio: the computer's sound is the default sink's monitor, the microphone is the default
// source. Each capture thread runs a private main loop that it pumps while it polls.

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <thread>

#include "capture/audio_backend.h"
#include "capture/stream_timeline.h"

namespace kestrune {
namespace {

constexpr const char* kNoSoundServer = "Could not reach the audio system.";
constexpr auto kOperationTimeout = std::chrono::seconds(3);

// The sound server's client library is loaded when the first recording asks for it, not with the
// program: a start that records nothing maps neither it nor the codec libraries it brings along.
#define KESTRUNE_PULSE_FUNCTIONS(X)  \
  X(context_connect)                 \
  X(context_disconnect)              \
  X(context_get_server_info)         \
  X(context_get_sink_info_by_name)   \
  X(context_get_source_info_by_name) \
  X(context_get_state)               \
  X(context_new)                     \
  X(context_unref)                   \
  X(frame_size)                      \
  X(mainloop_free)                   \
  X(mainloop_get_api)                \
  X(mainloop_iterate)                \
  X(mainloop_new)                    \
  X(operation_cancel)                \
  X(operation_get_state)             \
  X(operation_unref)                 \
  X(sample_spec_valid)               \
  X(stream_connect_record)           \
  X(stream_disconnect)               \
  X(stream_drop)                     \
  X(stream_get_state)                \
  X(stream_new)                      \
  X(stream_peek)                     \
  X(stream_readable_size)            \
  X(stream_unref)                    \
  X(usec_to_bytes)

struct PulseApi {
#define KESTRUNE_PULSE_MEMBER(name) decltype(&::pa_##name) name = nullptr;
  KESTRUNE_PULSE_FUNCTIONS(KESTRUNE_PULSE_MEMBER)
#undef KESTRUNE_PULSE_MEMBER
};

// The library's functions; none when it is missing or lacks one of them.
const PulseApi* LoadPulse() {
  static const PulseApi* const loaded = []() -> const PulseApi* {
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static PulseApi api;
    bool complete = true;
#define KESTRUNE_PULSE_BIND(name)                                               \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "pa_" #name)); \
  complete = complete && api.name;
    KESTRUNE_PULSE_FUNCTIONS(KESTRUNE_PULSE_BIND)
#undef KESTRUNE_PULSE_BIND
    if (!complete) {
      dlclose(library);
      return nullptr;
    }
    return &api;  // kept loaded until the program ends
  }();
  return loaded;
}

// Reached only after LoadPulse() has answered the library (PulseBackend::CreateContext).
const PulseApi& Pulse() { return *LoadPulse(); }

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
    if (peeked_) Pulse().stream_drop(stream_);
    Pulse().stream_disconnect(stream_);
    Pulse().stream_unref(stream_);
  }

  StreamFormat format() const override { return format_; }
  const std::string& deviceId() const override { return id_; }

  bool NextPacketSize(uint32_t& frames) override {
    // A pass of the loop receives one piece of what the server sent: a block's header, or its
    // data as far as it has arrived. Passes are made until none finds anything more (none
    // waits), so that all the server has sent so far is counted, not only its first piece; a
    // stop that takes what the stream still holds would otherwise end a block or more early.
    int dispatched = 0;
    while ((dispatched = Pulse().mainloop_iterate(loop_, 0, nullptr)) > 0) {}
    if (dispatched < 0) return false;
    if (Pulse().stream_get_state(stream_) != PA_STREAM_READY) return false;
    const size_t readable = Pulse().stream_readable_size(stream_);
    if (readable == static_cast<size_t>(-1)) return false;
    frames = static_cast<uint32_t>(readable / format_.blockAlign);
    return true;
  }

  bool GetBuffer(Packet& packet) override {
    // The newest sample waiting was captured no later than now; where the fragment lies on the
    // clock follows from the count of samples read before it (see StreamTimeline). (The
    // server's latency figure is of little use for monitors: their sinks render ahead of time.)
    const size_t waiting = Pulse().stream_readable_size(stream_);
    const int64_t now = SystemClock().Now();
    const void* data = nullptr;
    size_t bytes = 0;
    if (Pulse().stream_peek(stream_, &data, &bytes) < 0) return false;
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
    if (peeked_) Pulse().stream_drop(stream_);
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
  PulseContext() : loop_(Pulse().mainloop_new()) {
    if (!loop_) return;
    context_ = Pulse().context_new(Pulse().mainloop_get_api(loop_), "Quorvanta");
    if (!context_) return;
    if (Pulse().context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    connected_ = PumpUntil([this] {
                   const auto s = Pulse().context_get_state(context_);
                   return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                 }) &&
                 Pulse().context_get_state(context_) == PA_CONTEXT_READY;
  }
  ~PulseContext() override {
    if (context_) {
      Pulse().context_disconnect(context_);
      Pulse().context_unref(context_);
    }
    if (loop_) Pulse().mainloop_free(loop_);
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
      error = Texts().noSpeakers;
      if (server.defaultSink.empty()) return nullptr;
      SinkInfo sink = GetSinkInfo(server.defaultSink);
      if (!sink.found || sink.monitor.empty()) return nullptr;
      id = server.defaultSink;
      source = sink.monitor;
    } else {
      error = Texts().noMicrophone;
      if (server.defaultSource.empty()) return nullptr;
      id = source = server.defaultSource;
    }
    SourceInfo info = GetSourceInfo(source);
    // A sink's monitor as the default source is no microphone: it would record the computer's
    // sound a second time.
    if (!info.found || (flow == Flow::capture && info.isMonitor)) return nullptr;

    pa_sample_spec spec = info.spec;
    if (ToSampleFormat(spec.format) == SampleFormat::unknown) spec.format = PA_SAMPLE_FLOAT32LE;
    if (!Pulse().sample_spec_valid(&spec)) {
      error = Texts().noFormat;
      return nullptr;
    }
    pa_stream* stream = Pulse().stream_new(context_, "Quorvanta capture", &spec, nullptr);
    if (!stream) {
      error = Texts().cannotOpen;
      return nullptr;
    }
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(Pulse().usec_to_bytes(10'000, &spec));
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    if (Pulse().stream_connect_record(stream, source.c_str(), &attr, flags) < 0) {
      Pulse().stream_unref(stream);
      error = Texts().refused;
      return nullptr;
    }
    const bool ready = PumpUntil([stream] {
                         const auto s = Pulse().stream_get_state(stream);
                         return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
                       }) &&
                       Pulse().stream_get_state(stream) == PA_STREAM_READY;
    if (!ready) {
      Pulse().stream_disconnect(stream);
      Pulse().stream_unref(stream);
      error = Texts().wouldNotStart;
      return nullptr;
    }
    StreamFormat format;
    format.sampleRate = spec.rate;
    format.channels = spec.channels;
    format.sample = ToSampleFormat(spec.format);
    format.blockAlign = static_cast<uint32_t>(Pulse().frame_size(&spec));
    error.clear();
    return std::make_unique<PulseStream>(loop_, stream, id, format);
  }

 private:
  template <typename Done>
  bool PumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kOperationTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (Pulse().mainloop_iterate(loop_, 0, nullptr) < 0) return false;
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool Await(pa_operation* op) {
    if (!op) return false;
    const bool ok = PumpUntil([op] { return Pulse().operation_get_state(op) != PA_OPERATION_RUNNING; });
    if (!ok) Pulse().operation_cancel(op);
    Pulse().operation_unref(op);
    return ok;
  }

  ServerInfo GetServerInfo() {
    ServerInfo info;
    Await(Pulse().context_get_server_info(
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
    Await(Pulse().context_get_sink_info_by_name(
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
    Await(Pulse().context_get_source_info_by_name(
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
    if (!LoadPulse()) {
      error = kNoSoundServer;
      return nullptr;
    }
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
