/*
 * Keeps the progress of an in-place mixdown on disk twice, in a record file and in a mark at the
 * start of the host track, so that a mixdown cut short can go on. The record is written first,
 * then the mark, then after each block the track's progress followed by the record's, which can
 * therefore lag by one block. Each place has two checksummed slots written in turn. BlockEnd sets
 * the boundaries that writing and resuming must agree on.
 */
#include "capture/mix_record.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "capture/bytes.h"
#include "capture/files.h"
#include "capture/wav_format.h"

namespace kestrune {
namespace {

constexpr char kRecordMagic[8] = {'K', 'M', 'I', 'X', 'R', 'E', 'C', '1'};
constexpr char kMarkMagic[8] = {'K', 'M', 'I', 'X', 'T', 'R', 'K', '1'};
constexpr uint32_t kRecordVersion = 1;
// The first block writes over its own input, so the record keeps these floats. The count must
// exceed the lag in BlockEnd, or the second block would have no length.
constexpr uint64_t kSavedSamples = 64;
constexpr uint64_t kInPlaceBlock = uint64_t{1} << 20;  // 4 MB of floats in, 2 MB out
constexpr size_t kSlotBytes = 24;
constexpr char kTrackSlotSalt[8] = {'K', 'M', 'I', 'X', 'D', 'O', 'N', 'E'};
constexpr size_t kTrackSlotBytes = 8;
static_assert(kHostMarkWithProgressBytes <= kWavHeaderBytes, "the first block writes after the mark's slots");
static_assert(kWavMaxSamples <= UINT32_MAX, "a track slot holds any progress");

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

size_t FixedBytes(size_t saved) { return 32 + 4 * saved + 4; }
// Slots start at the next multiple of 8: with 64 saved samples the fixed part takes 32 + 256 + 4 =
// 292 bytes, so the slots lie at 296 and 320 and the record ends at 344.
size_t SlotOffset(size_t saved, uint64_t slot) { return (FixedBytes(saved) + 7) / 8 * 8 + kSlotBytes * slot; }

// The record's fixed part, followed by zeros where its slots go (no slot valid).
std::vector<uint8_t> Encode(const MixRecord& record) {
  std::vector<uint8_t> bytes(record.Bytes(), 0);
  std::memcpy(bytes.data(), kRecordMagic, 8);
  PutU32(bytes.data() + 8, kRecordVersion);
  PutU32(bytes.data() + 12, record.systemHosts ? 0 : 1);
  PutU64(bytes.data() + 16, record.samples);
  uint32_t gainBits;
  // Stored as bits, so that a resumed mixdown applies exactly the same gain.
  std::memcpy(&gainBits, &record.gain, 4);
  PutU32(bytes.data() + 24, gainBits);
  PutU32(bytes.data() + 28, static_cast<uint32_t>(record.saved.size()));
  for (size_t i = 0; i < record.saved.size(); ++i) {
    uint32_t bits;
    std::memcpy(&bits, &record.saved[i], 4);
    PutU32(bytes.data() + 32 + 4 * i, bits);
  }
  const size_t fixed = FixedBytes(record.saved.size());
  PutU32(bytes.data() + fixed - 4, Crc32(bytes.data(), fixed - 4));
  return bytes;
}

// A progress slot of the host track's mark: `done` with its check.
std::array<uint8_t, kTrackSlotBytes> TrackSlot(uint64_t done) {
  uint8_t checked[12];
  std::memcpy(checked, kTrackSlotSalt, 8);
  PutU32(checked + 8, static_cast<uint32_t>(done));
  std::array<uint8_t, kTrackSlotBytes> slot{};
  PutU32(slot.data(), static_cast<uint32_t>(done));
  PutU32(slot.data() + 4, Crc32(checked, sizeof checked));
  return slot;
}

// The progress of the slots at `slots` (two of them): the larger of those that check out.
bool ReadTrackSlots(const uint8_t* slots, uint64_t& done) {
  bool known = false;
  for (size_t slot = 0; slot < 2; ++slot) {
    const uint8_t* p = slots + kTrackSlotBytes * slot;
    // The slot is rebuilt from its own number and compared whole, so a torn one is skipped.
    // Progress only grows within a mixdown, hence the larger number is the newer.
    if (std::memcmp(TrackSlot(GetU32(p)).data(), p, kTrackSlotBytes) != 0) continue;
    done = known ? std::max<uint64_t>(done, GetU32(p)) : GetU32(p);
    known = true;
  }
  return known;
}

}  // namespace

size_t MixRecord::Bytes() const { return SlotOffset(saved.size(), 2); }

// With a 44-byte header and 2-byte samples kLag is 22, so a long track has blocks ending at 64,
// 106, 190 and 358, each after the second twice as long as the one before, up to the block limit.
// The block from 64 to 106 writes up to byte 44 + 212 = 256, just where its floats begin, so a
// crash halfway leaves its input intact. At the end of the track the result is the position
// itself.
uint64_t MixRecord::BlockEnd(uint64_t at) const {
  if (at == 0) return saved.size();
  // WavOffset(at + len) <= sizeof(float) * at: the block's output ends before its input starts.
  constexpr uint64_t kLag = kWavHeaderBytes / (sizeof(float) - kWavBytesPerSample);
  return at + std::min({samples - at, at - kLag, kInPlaceBlock});
}

// Position 0 gives 0, 64 gives 1 and 106 gives 2. A resumed mixdown needs this to keep the track's
// slots alternating; the position must be a block boundary.
uint64_t MixRecord::BlockIndex(uint64_t at) const {
  uint64_t index = 0;
  for (uint64_t end = 0; end < at; end = BlockEnd(end)) ++index;
  return index;
}

size_t MixRecord::LargestBlock() const {
  return static_cast<size_t>(std::min<uint64_t>(samples, std::max<uint64_t>(saved.size(), kInPlaceBlock)));
}

uint64_t SavedSamples(uint64_t samples) { return std::min(samples, kSavedSamples); }

bool WriteMixRecord(std::FILE* file, MixRecord& record) {
  const std::vector<uint8_t> bytes = Encode(record);
  // SaveMixProgress raises this to 1, so the first progress goes into slot 1 while slot 0 stays
  // zeros, which ReadMixRecord skips.
  record.sequence = 0;
  return WriteAt(file, 0, bytes.data(), bytes.size()) && SaveMixProgress(file, record);
}

bool SaveMixProgress(std::FILE* file, MixRecord& record) {
  // The parity picks the slot: sequence 5 goes into slot 1 and leaves 4 in slot 0, to fall back on
  // if this write is torn.
  ++record.sequence;
  std::array<uint8_t, kSlotBytes> slot{};
  PutU64(slot.data(), record.sequence);
  PutU64(slot.data() + 8, record.done);
  PutU32(slot.data() + 16, Crc32(slot.data(), 16));
  return WriteAt(file, SlotOffset(record.saved.size(), record.sequence % 2), slot.data(), slot.size()) &&
         SyncFile(file);
}

RecordRead ReadMixRecord(const std::filesystem::path& path, MixRecord& record) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return RecordRead::absent;
  std::vector<uint8_t> bytes;
  {
    File file(OpenFile(path, "rb"));
    if (!file) return RecordRead::unknown;
    uint8_t buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0 && bytes.size() < 4096)
      bytes.insert(bytes.end(), buffer, buffer + got);
    if (std::ferror(file.get())) return RecordRead::unknown;
  }
  // Torn lets ResumeMixInPlace start afresh when neither track is marked; unknown makes it fail
  // and remove nothing. The checksum is tested before the version, so that a half-written record
  // is not taken for one of another version.
  if (bytes.size() < 32 || std::memcmp(bytes.data(), kRecordMagic, 8) != 0) return RecordRead::torn;
  const uint32_t saved = GetU32(bytes.data() + 28);
  const uint64_t samples = GetU64(bytes.data() + 16);
  if (saved > kSavedSamples || bytes.size() < FixedBytes(saved)) return RecordRead::torn;
  const size_t fixedBytes = FixedBytes(saved);
  if (GetU32(bytes.data() + fixedBytes - 4) != Crc32(bytes.data(), fixedBytes - 4)) return RecordRead::torn;
  if (GetU32(bytes.data() + 8) != kRecordVersion) return RecordRead::unknown;
  if (saved != SavedSamples(samples) || samples == 0 || samples > kWavMaxSamples || GetU32(bytes.data() + 12) > 1) {
    return RecordRead::unknown;
  }
  record.systemHosts = GetU32(bytes.data() + 12) == 0;
  record.samples = samples;
  const uint32_t gainBits = GetU32(bytes.data() + 24);
  std::memcpy(&record.gain, &gainBits, 4);
  record.saved.resize(saved);
  for (size_t i = 0; i < saved; ++i) {
    const uint32_t bits = GetU32(bytes.data() + 32 + 4 * i);
    std::memcpy(&record.saved[i], &bits, 4);
  }
  record.sequence = 0;
  record.done = 0;
  // The sound slot with the highest sequence wins. With none, done and sequence stay 0, and
  // ProvenProgress then refuses a marked host.
  for (uint64_t slot = 0; slot < 2; ++slot) {
    const size_t at = SlotOffset(saved, slot);
    if (bytes.size() < at + kSlotBytes) continue;
    const uint8_t* p = bytes.data() + at;
    const uint64_t sequence = GetU64(p), done = GetU64(p + 8);
    if (GetU32(p + 16) != Crc32(p, 16) || sequence == 0) continue;
    if (sequence > record.sequence) {
      record.sequence = sequence;
      record.done = done;
    }
  }
  // Blocks are called done whole: anything else is not a record this mixdown wrote.
  uint64_t boundary = 0;
  while (boundary < record.done && boundary < samples) boundary = record.BlockEnd(boundary);
  // Of 1000 samples, 106 is a boundary, but a done of 100 stops the loop at 106 and one of 2000
  // stops it at 1000, so both are unknown.
  return boundary == record.done ? RecordRead::valid : RecordRead::unknown;
}

// Overwrites the host's first floats, so the record holding them must be on the disk before. The
// slots lie outside the mark's own checksum, which lets SaveTrackProgress replace one without
// rewriting the rest.
bool WriteHostMark(std::FILE* file, const MixRecord& record) {
  std::array<uint8_t, kHostMarkWithProgressBytes> mark{};
  std::memcpy(mark.data(), kMarkMagic, 8);
  PutU64(mark.data() + 8, record.samples);
  uint32_t gainBits;
  std::memcpy(&gainBits, &record.gain, 4);
  PutU32(mark.data() + 16, gainBits);
  PutU32(mark.data() + 20, record.systemHosts ? 0 : 1);
  PutU32(mark.data() + 24, Crc32(mark.data(), 24));
  const auto slot = TrackSlot(record.done);
  for (size_t at = kHostMarkBytes; at < mark.size(); at += slot.size())
    std::copy(slot.begin(), slot.end(), mark.data() + at);
  return WriteAt(file, 0, mark.data(), mark.size()) && SyncFile(file);
}

// ConvertBlock passes the block's index plus one, so block 0 writes slot 1 and block 1 slot 0, and
// the previous progress outlives a torn write. The block's samples must be synced before, or the
// mark would claim samples the disk may not hold.
bool SaveTrackProgress(std::FILE* file, uint64_t done, uint64_t block) {
  const auto slot = TrackSlot(done);
  return WriteAt(file, kHostMarkBytes + kTrackSlotBytes * (block % 2), slot.data(), slot.size()) && SyncFile(file);
}

TrackMark ReadTrackMark(const std::filesystem::path& path) {
  TrackMark track;
  uint8_t bytes[kWavHeaderBytes] = {};
  size_t got = 0;
  {
    File file(OpenFile(path, "rb"));
    if (!file) return track;  // no track: nothing a mixdown could have touched
    track.found = true;
    got = std::fread(bytes, 1, sizeof bytes, file.get());
  }
  // Once every block is converted, the WAV's header takes the mark's place.
  uint32_t dataBytes = 0;
  switch (ReadWavStart(bytes, got, dataBytes)) {
    case WavStart::header:
      track.intact = true;
      track.mark.samples = dataBytes / kWavBytesPerSample;
      track.state = TrackState::converted;
      return track;
    case WavStart::begun: track.state = TrackState::converted; return track;
    case WavStart::none: break;
  }
  if (got >= kHostMarkWithProgressBytes) track.progressKnown = ReadTrackSlots(bytes + kHostMarkBytes, track.mark.done);
  const bool named = got >= 8 && std::memcmp(bytes, kMarkMagic, 8) == 0;
  // Either the magic or one sound slot is enough: taking a half-damaged mark for raw floats would
  // mix converted samples again. The other fields are read only when the mark's checksum holds.
  if (!named && !track.progressKnown) return track;
  track.state = TrackState::marked;
  if (named && got >= kHostMarkBytes && GetU32(bytes + 24) == Crc32(bytes, 24)) {
    track.intact = true;
    track.mark.samples = GetU64(bytes + 8);
    const uint32_t gainBits = GetU32(bytes + 16);
    std::memcpy(&track.mark.gain, &gainBits, 4);
    track.mark.systemHosts = GetU32(bytes + 20) == 0;
  }
  return track;
}

// The progress is left out, since the record may lag the track by a block. The gain is compared by
// its bits, so even a NaN matches itself.
bool MarkMatches(const MixRecord& mark, const MixRecord& record) {
  return mark.samples == record.samples && mark.systemHosts == record.systemHosts &&
         std::memcmp(&mark.gain, &record.gain, sizeof mark.gain) == 0;
}

}  // namespace kestrune
