/*
 * Plays, limits and stops sounds on one device, and turns volume and pan into device attenuations.
 * PlayNode drops finished voices, refuses a sample begun a moment ago, wins a voice by priority,
 * then sets volume and pan from the map view before the node's buffer plays. The voice list keeps
 * bare node pointers in start order, so a node that has a voice must leave through StopNode before
 * it is destroyed. soundOn_ turns true only once the primary buffer plays, and a failing device
 * step turns it false; PlayNode does nothing without it.
 */
#include "sound/sound_system.h"

#include <algorithm>
#include <cmath>

#include "app/config_parser.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/settings_store.h"
#include "app/system_clock.h"
#include "app/vector3.h"
#include "display/map_view.h"
#include "sound/sample_cache.h"
#include "sound/sound_library.h"
#include "sound/sound_nodes.h"

using platform::SoundResult;

namespace {

std::unique_ptr<tSoundSystem> gSoundSystem;

constexpr const char* kSettingsSection = "APP";
constexpr const char* kSoundOnKey = "SoundOn";
constexpr int32_t kTableSize = 101;
constexpr float kTileWidth = 64.0f;
// Priority and volume fall off with the distance from the view centre.
constexpr float kPriorityFalloff = 0.033f;
constexpr float kVolumeFalloff = 0.02f;

double Now() { return TSystemClock::Instance()->GetSeconds(); }

// Without a map view, distances are measured from the origin and the zoom is 1, so a positioned
// sound still gets a volume and a priority.
TVector3 ViewCentre() { return TMapView::Exists() ? TMapView::Instance()->GetCameraPosition() : TVector3(); }

float ViewZoom() { return TMapView::Exists() ? TMapView::Instance()->GetZoom() : 1.0f; }

float DistanceFromCentre(const TVector3& position) {
  const TVector3 centre = ViewCentre();
  return TVector3(position.x - centre.x, position.y - centre.y, position.z - centre.z).Length();
}

// Turns a fraction into hundredths, cut toward zero and held to -100..100: 0.505 gives 50, -3
// gives -100. NaN is the one value unequal to itself; it becomes 0 here, because casting it to an
// integer is undefined.
int32_t TruncateIndex(float value) {
  if (!(value == value)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(value * 100.0f), -100.0f, 100.0f));
}

}  // namespace

// Equality is by file name, so two different nodes that use one file count as the same sound in
// the recent-start check.
bool TSoundVoice::PlaysSameSample(const TDirectSound& node) const { return node_->GetFileName() == node.GetFileName(); }

float ComputeSoundPan(float zoom, int32_t width, float centreX, float centreY, int32_t screenX) {
  if (width <= 0) return 0.0f;
  // The view centre in the same screen pixels as screenX. At zoom 1 a centre of (10, 4) gives 64 *
  // 6 * 0.5 = 192; with a width of 800, a sound at screen x 592 is 400 pixels to the right and
  // gets pan 0.5.
  const auto centre = static_cast<int32_t>(std::trunc(kTileWidth * (centreX - centreY) * 0.5f * zoom + 0.5f));
  const float pan = zoom * static_cast<float>(screenX - centre) / static_cast<float>(width);
  return std::clamp(pan, -1.0f, 1.0f);
}

// --- creation ---------------------------------------------------------------------------

tSoundSystem* tSoundSystem::Create(TSettingsStore* settings, void* window) {
  // The old system goes first. Otherwise the new constructor would ask for the device while the
  // old one still held it with exclusive cooperation.
  gSoundSystem.reset();
  gSoundSystem.reset(new tSoundSystem(settings, window));
  return gSoundSystem.get();
}

void tSoundSystem::Destroy() { gSoundSystem.reset(); }

tSoundSystem* tSoundSystem::Instance() { return gSoundSystem.get(); }

tSoundSystem::tSoundSystem(TSettingsStore* settings, void* window)
    : settings_(settings),
      window_(window),
      library_(std::make_unique<TSoundLibrary>()),
      sampleCache_(std::make_unique<TSampleCache>()) {
  // The table is ready before any device: a node asking for an attenuation
  // of a silent manager gets a real value.
  BuildVolumeTable();
  // Stays false when there are no settings, and then no device is opened at all.
  bool wanted = false;
  if (settings_ != nullptr) {
    settings_->SelectSection(kSettingsSection);
    settings_->GetBool(kSoundOnKey, wanted);
  }
  if (wanted && CreateDevice()) {
    StartPrimary();
    if (soundOn_) WriteLog("Initialised DirectSound Succesfully\n");
  }
}

tSoundSystem::~tSoundSystem() {
  // The order is deliberate: implicit destruction would release the device before the sample
  // cache, which is declared ahead of it. The primary buffer is stopped while it still exists and
  // released before the device that made it.
  voices_.clear();
  sampleCache_.reset();
  library_.reset();
  StopPrimary();
  primary_.reset();
  device_.reset();
}

void tSoundSystem::BuildVolumeTable() {
  volumeTable_.assign(kTableSize, 0);
  // Set apart because the logarithm of 0 is not finite. Entry 1 is also silent, since log10(1) is
  // 0; entry 10 lies 5000 above silence, entry 50 lies 8494 above and entry 100 lies 10000 above.
  volumeTable_[0] = platform::kSilentVolume;
  for (int32_t i = 1; i < kTableSize; ++i) {
    volumeTable_[static_cast<std::size_t>(i)] =
        platform::kSilentVolume + static_cast<int32_t>(std::trunc(5000.0 * std::log10(static_cast<double>(i))));
  }
}

// Each failing step both shows its text and switches sound off, so callers only have to stop and
// return false.
bool tSoundSystem::CheckResult(const char* text, SoundResult code) {
  if (platform::SoundSucceeded(code)) return true;
  soundOn_ = false;
  ShowMessageText(text);
  return false;
}

bool tSoundSystem::CreateDevice() {
  WriteLog("Initialising DirectSound\n");
  if (OpenDevice()) return true;
  // A device that failed half way is dropped whole, so that nothing plays
  // through it; a later switch-on tries again.
  primary_.reset();
  device_.reset();
  return false;
}

bool tSoundSystem::OpenDevice() {
  std::unique_ptr<platform::SoundDevice> device;
  if (!CheckResult("Failed to create sound manager", platform::CreateSoundDevice(device)) || !device) return false;
  // Stored before the remaining steps because CreatePrimaryBuffer works through device_. If one of
  // them fails, CreateDevice releases it again.
  device_ = std::move(device);
  if (!CheckResult("Failed to set cooperative level",
                   device_->SetCooperativeLevel(window_, platform::kCooperativeExclusive))) {
    return false;
  }
  return CreatePrimaryBuffer();
}

bool tSoundSystem::CreatePrimaryBuffer() {
  platform::SoundBufferDescription description;
  description.flags = platform::kBufferPrimary | platform::kBufferInHardware;
  std::unique_ptr<platform::SoundBuffer> primary;
  if (!CheckResult("Failed to create sound buffer", device_->CreateSoundBuffer(description, primary))) return false;
  primary_ = std::move(primary);
  uint32_t caps = 0;
  if (!CheckResult("Failed to get sound manager caps", device_->GetCaps(caps))) return false;
  platform::SoundFormat format;
  format.formatTag = platform::kWaveFormatPcm;
  format.samplesPerSecond = kOutputRate;
  format.channels = (caps & platform::kCapsPrimaryStereo) != 0 ? 2 : 1;
  format.bitsPerSample = (caps & platform::kCapsPrimary16Bit) != 0 ? 16 : 8;
  // Bytes in one frame: 16-bit stereo gives 2 * 16 / 8 = 4 and so 88200 bytes a second, while
  // 8-bit mono gives 1 and 22050.
  format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
  format.bytesPerSecond = kOutputRate * format.blockAlign;
  if (!CheckResult("Failed to set sound format", primary_->SetFormat(format))) return false;
  return CheckResult("Failed to defrag sound buffers", device_->Compact());
}

void tSoundSystem::StartPrimary() {
  if (!device_ || !primary_) return;
  // The only place that turns soundOn_ on. If Play fails the device is kept, so a later switch-on
  // just tries to start it again.
  if (CheckResult("Failed to play sound", primary_->Play(platform::kPlayLooping))) soundOn_ = true;
}

void tSoundSystem::StopPrimary() {
  soundOn_ = false;
  if (primary_) primary_->Stop();
}

int32_t tSoundSystem::SetSoundOn(bool on) {
  if (on == soundOn_) return 0;
  if (on) {
    // The result can be ignored: after a failure device_ is null and StartPrimary returns at once.
    // Switching off keeps the device, so it is opened here only when there is none.
    if (!device_) CreateDevice();
    StartPrimary();
  } else {
    StopPrimary();
  }
  if (settings_ != nullptr) {
    settings_->SelectSection(kSettingsSection);
    // Writes the state reached, not the one asked for: a switch-on that failed is stored as "No".
    settings_->GetUserFile().SetValue(kSoundOnKey, soundOn_ ? "Yes" : "No");
  }
  return 0;
}

void tSoundSystem::ReplaceLibrary(std::unique_ptr<TSoundLibrary> library) {
  // A null library is ignored, because GetLibrary and MakeSound dereference library_ unchecked.
  if (library) library_ = std::move(library);
}

// --- trees and samples --------------------------------------------------------------------

std::unique_ptr<TSound> tSoundSystem::MakeSound(const TVector3* position, bool copyPosition,
                                                const std::string& name) {
  return library_->BuildSound(position, copyPosition, name);
}

std::unique_ptr<TSampleBuffer> tSoundSystem::GetSampleBuffer(const std::string& fileName) {
  return sampleCache_->GetDuplicate(fileName, device_.get());
}

// --- voices ------------------------------------------------------------------------------

void tSoundSystem::PurgeFinishedVoices() {
  // Reads through every voice's node, so all of them must still be alive. The remaining voices
  // keep their order, on which AcquireVoice relies to find the oldest.
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const std::unique_ptr<TSoundVoice>& voice) { return !voice->GetNode()->IsPlaying(); }),
                voices_.end());
}

bool tSoundSystem::IsRecentlyStarted(const TDirectSound& node, double now) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const std::unique_ptr<TSoundVoice>& voice) {
    // Keeps many copies of one sample from piling up at once: a second start 0.05 seconds after
    // the first is dropped, one after 0.15 seconds plays. A refused start adds no voice, so it
    // does not lengthen the wait.
    return voice->PlaysSameSample(node) && voice->Age(now) < kRecentStart;
  });
}

void tSoundSystem::RemoveVoiceOf(const TDirectSound* node) {
  // Removing one match is enough, since AcquireVoice clears a node's old voice before it adds a
  // new one.
  const auto found = std::find_if(voices_.begin(), voices_.end(),
                                  [node](const std::unique_ptr<TSoundVoice>& voice) { return voice->BelongsTo(node); });
  if (found != voices_.end()) voices_.erase(found);
}

void tSoundSystem::PlayNode(TDirectSound* node) {
  if (node == nullptr || !soundOn_ || muteCount_ != 0) return;
  PurgeFinishedVoices();
  if (IsRecentlyStarted(*node, Now())) return;
  if (!AcquireVoice(node)) return;
  // Volume and pan come before Play, so the sound does not begin with the values of an earlier
  // position.
  SetDistanceVolume(*node);
  UpdatePan(*node);
  if (TSampleBuffer* buffer = node->GetBuffer()) buffer->Play();
}

bool tSoundSystem::AcquireVoice(TDirectSound* node) {
  // A restarted node must not compete with its own old voice or fill two slots. The old voice is
  // gone even if the node is then refused.
  RemoveVoiceOf(node);
  const float priority = EffectivePriority(*node);
  if (priority < kMinPriority) return false;
  if (voices_.size() >= kVoiceLimit) {
    // The oldest of the weakest voices gives way, and only to a stronger one.
    std::size_t weakest = 0;
    float lowest = 1.0f;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
      // The first voice seeds the search, so priorities above 1 work too. The strict comparison
      // keeps the earliest of equals.
      if (i == 0 || voices_[i]->GetPriority() < lowest) {
        weakest = i;
        lowest = voices_[i]->GetPriority();
      }
    }
    // With a lowest priority of 0.4, a newcomer at 0.4 is refused and one at 0.5 takes the slot.
    // Erasing the voice only frees the slot; its buffer is not stopped.
    if (!(lowest < priority)) return false;
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(weakest));
  }
  // The priority is fixed at the start and does not change when the view moves later.
  voices_.push_back(std::make_unique<TSoundVoice>(node, Now(), priority));
  return true;
}

void tSoundSystem::StopNode(TDirectSound* node) {
  if (node == nullptr) return;
  RemoveVoiceOf(node);
  // A voice given way to a stronger sound still plays; a stop is a stop.
  if (TSampleBuffer* buffer = node->GetBuffer()) buffer->Stop();
}

int32_t tSoundSystem::DrawSoundIndex(int32_t count) {
  // A count of 0 also gives 0, which is no valid index then, so a caller without children must not
  // use it.
  return count > 1 ? soundChoices_.IntRange(0, count - 1) : 0;
}

// --- volume, pan and distance ----------------------------------------------------------

int32_t tSoundSystem::VolumeToAttenuation(float volume) const {
  const int32_t index = std::clamp(TruncateIndex(volume), 0, 100);
  return volumeTable_[static_cast<std::size_t>(index)];
}

int32_t tSoundSystem::PanToAttenuation(float pan) const {
  const int32_t k = TruncateIndex(pan);
  // Both sides read the same table and the right side negates it: pan -0.25 gives entry 75, pan
  // 0.25 gives minus entry 75. The louder the far side should stay, the nearer the entry is to
  // 100.
  if (k < 0) return volumeTable_[static_cast<std::size_t>(100 + k)];
  return -volumeTable_[static_cast<std::size_t>(100 - k)];
}

float tSoundSystem::EffectivePriority(const TDirectSound& node) const {
  const float priority = node.GetPriority();
  const TVector3* position = node.GetPosition();
  if (position == nullptr) return priority;
  // At distance 10 a priority of 1 drops to 0.67; beyond about 28.8 it is under kMinPriority and
  // the sound is not started. A sound without a position keeps its full priority.
  return priority * std::max(0.0f, 1.0f - kPriorityFalloff * DistanceFromCentre(*position));
}

void tSoundSystem::SetDistanceVolume(TDirectSound& node) const {
  const TVector3* position = node.GetPosition();
  if (position == nullptr) return;
  // At zoom 1 a distance of 25 gives half volume and 50 or more gives none; zoom 2 halves those
  // distances. A node without a position keeps the volume it has.
  node.SetVolume(std::max(0.0f, 1.0f - ViewZoom() * DistanceFromCentre(*position) * kVolumeFalloff));
}

void tSoundSystem::UpdatePan(TDirectSound& node) const {
  const TVector3* position = node.GetPosition();
  if (position == nullptr || !TMapView::Exists()) return;
  const TMapView* view = TMapView::Instance();
  const TVector3 centre = view->GetCameraPosition();
  const float zoom = view->GetZoom();
  node.SetPan(ComputeSoundPan(zoom, view->GetScreenWidth(), centre.x, centre.y, position->ScreenX(zoom)));
}
