// WASAPI: the computer's sound by loopback of the default render endpoint, the microphone from
// the default capture endpoint, both in shared mode. COM runs in the multithreaded mode on each
// capture thread, initialised by the thread's context.

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <string>

#include "capture/audio_backend.h"

namespace kestrune {
namespace {

// Opens the default render or capture endpoint as a polled shared-mode stream. CreateContext sets
// up COM and the device enumerator on the calling thread, Open activates and starts a client, and
// the stream then hands out packets until it is destroyed. Each object owns its COM references and
// gives them back in its destructor. A stream must be destroyed before its context, because the
// context's destructor may uninitialise COM, and a context has to be created and destroyed on the
// same thread.
const GUID kClsidMMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const GUID kIidMMDeviceEnumerator = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const GUID kIidAudioClient = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
const GUID kIidAudioCaptureClient = {0xC8ADBD64, 0xE71E, 0x48A0, {0xA4, 0xDE, 0x18, 0x5C, 0x39, 0x5C, 0xD3, 0x17}};
const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// REFERENCE_TIME counts units of 100 ns, so 10,000,000 of them make the second. Packets wait in
// this buffer between polls.
constexpr REFERENCE_TIME kBufferDuration = 10'000'000;  // 1 s

// Nulls the pointer after releasing it, so a second call does nothing, and a member that was never
// filled is skipped.
template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

std::string Utf8FromWide(const wchar_t* text) {
  if (!text || !*text) return {};
  // The length -1 makes the count include the terminator: "abc" gives 4, so the string gets 3
  // characters and the second call writes its terminator over the string's own. A size of 0 is a
  // failed conversion.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::string EndpointId(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (FAILED(device->GetId(&id)) || !id) return {};
  std::string out = Utf8FromWide(id);
  // GetId allocates the string with the COM task allocator, and the caller has to free it.
  CoTaskMemFree(id);
  return out;
}

// The mix format, read by its tag: integer PCM of 16, 24 (packed) or 32 bits, or 32-bit float.
StreamFormat ReadFormat(const WAVEFORMATEX* wfx) {
  StreamFormat f;
  f.sampleRate = wfx->nSamplesPerSec;
  f.channels = wfx->nChannels;
  f.blockAlign = wfx->nBlockAlign;
  bool isPcm = wfx->wFormatTag == WAVE_FORMAT_PCM;
  bool isFloat = wfx->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
  // The extension after the base structure takes 2 + 4 + 16 = 22 bytes; with fewer, the subformat
  // would be read past the end. Under this tag the subformat decides between PCM and float.
  if (wfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE && wfx->cbSize >= 22) {
    const auto* ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wfx);
    isPcm = IsEqualGUID(ext->SubFormat, kSubtypePcm);
    isFloat = IsEqualGUID(ext->SubFormat, kSubtypeFloat);
  }
  // wBitsPerSample is the container size: 24 valid bits held in 32 are read as int32. A
  // combination matched by no branch stays unknown.
  if (isPcm && wfx->wBitsPerSample == 16)
    f.sample = SampleFormat::int16;
  else if (isPcm && wfx->wBitsPerSample == 24)
    f.sample = SampleFormat::int24;
  else if (isPcm && wfx->wBitsPerSample == 32)
    f.sample = SampleFormat::int32;
  else if (isFloat && wfx->wBitsPerSample == 32)
    f.sample = SampleFormat::float32;
  return f;
}

class WasapiStream : public AudioStream {
 public:
  // Also cleans up after an Open that failed halfway, hence the null checks. The client is stopped
  // first, and the capture service goes before the client it came from.
  ~WasapiStream() override {
    if (client) client->Stop();
    if (mixFormat) CoTaskMemFree(mixFormat);
    Release(capture);
    Release(client);
    Release(device);
  }

  StreamFormat format() const override { return format_; }
  const std::string& deviceId() const override { return id; }

  bool NextPacketSize(uint32_t& frames) override {
    UINT32 n = 0;
    if (FAILED(capture->GetNextPacketSize(&n))) return false;
    frames = n;
    return true;
  }

  // An empty buffer is a success code in WASAPI, so the result can be true with 0 frames. The data
  // points into the system's buffer and is not copied.
  bool GetBuffer(Packet& packet) override {
    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    UINT64 devicePosition = 0, counterPosition = 0;
    if (FAILED(capture->GetBuffer(&data, &frames, &flags, &devicePosition, &counterPosition))) return false;
    packet.data = data;
    packet.frames = frames;
    packet.flags = 0;
    if (flags & AUDCLNT_BUFFERFLAGS_SILENT) packet.flags |= kPacketSilent;
    if (flags & AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR) packet.flags |= kPacketTimestampError;
    // WASAPI reports this performance counter value already converted to 100 ns units, so it fits
    // the shared time line without scaling.
    packet.position = static_cast<int64_t>(counterPosition);
    return true;
  }

  void ReleaseBuffer(uint32_t frames) override { capture->ReleaseBuffer(frames); }

  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  IAudioCaptureClient* capture = nullptr;
  WAVEFORMATEX* mixFormat = nullptr;
  std::string id;
  StreamFormat format_;
};

class WasapiContext : public AudioContext {
 public:
  WasapiContext(bool comInitialised, IMMDeviceEnumerator* enumerator)
      : comInitialised_(comInitialised), enumerator_(enumerator) {}
  ~WasapiContext() override {
    Release(enumerator_);
    // Comes after the enumerator's release, since COM must still be up for that call.
    if (comInitialised_) CoUninitialize();
  }

  std::string DefaultEndpointId(Flow flow) override {
    IMMDevice* device = nullptr;
    if (FAILED(enumerator_->GetDefaultAudioEndpoint(flow == Flow::render ? eRender : eCapture, eConsole, &device)) ||
        !device) {
      return {};
    }
    std::string id = EndpointId(device);
    device->Release();
    return id;
  }

  // Every early return destroys the partly filled stream, whose destructor releases what was
  // obtained so far. The steps depend on each other: the client must be initialised before
  // GetService, and the service is fetched before Start.
  std::unique_ptr<AudioStream> Open(Flow flow, bool loopback, std::string& error) override {
    auto s = std::make_unique<WasapiStream>();
    if (FAILED(enumerator_->GetDefaultAudioEndpoint(flow == Flow::render ? eRender : eCapture, eConsole, &s->device)) ||
        !s->device) {
      error = flow == Flow::render ? Texts().noSpeakers : Texts().noMicrophone;
      return nullptr;
    }
    s->id = EndpointId(s->device);
    if (FAILED(s->device->Activate(kIidAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&s->client))) ||
        !s->client) {
      error = Texts().cannotOpen;
      return nullptr;
    }
    if (FAILED(s->client->GetMixFormat(&s->mixFormat)) || !s->mixFormat) {
      error = Texts().noFormat;
      return nullptr;
    }
    // Shared mode takes the engine's own mix format, and its period argument has to be 0. Loopback
    // is valid only on a render endpoint, so the caller must pair the two arguments.
    if (FAILED(s->client->Initialize(AUDCLNT_SHAREMODE_SHARED, loopback ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0,
                                     kBufferDuration, 0, s->mixFormat, nullptr))) {
      error = Texts().refused;
      return nullptr;
    }
    if (FAILED(s->client->GetService(kIidAudioCaptureClient, reinterpret_cast<void**>(&s->capture))) || !s->capture) {
      error = Texts().noAttach;
      return nullptr;
    }
    if (FAILED(s->client->Start())) {
      error = Texts().wouldNotStart;
      return nullptr;
    }
    s->format_ = ReadFormat(s->mixFormat);
    return s;
  }

 private:
  // True only when this context's CoInitializeEx succeeded and so has to be balanced.
  bool comInitialised_;
  IMMDeviceEnumerator* enumerator_;
};

class WasapiBackend : public AudioBackend {
 public:
  std::unique_ptr<AudioContext> CreateContext(std::string& error) override {
    // S_FALSE, meaning COM was already initialised on this thread, counts as success and needs its
    // own CoUninitialize. If the thread already has another mode, the call fails, nothing is owed,
    // and the enumerator is still tried.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(CoCreateInstance(kClsidMMDeviceEnumerator, nullptr, CLSCTX_ALL, kIidMMDeviceEnumerator,
                                reinterpret_cast<void**>(&enumerator))) ||
        !enumerator) {
      if (com) CoUninitialize();
      error = Texts().noAudioSystem;
      return nullptr;
    }
    return std::make_unique<WasapiContext>(com, enumerator);
  }
};

}  // namespace

std::unique_ptr<AudioBackend> CreatePlatformBackend() { return std::make_unique<WasapiBackend>(); }

}  // namespace kestrune
