#include "support/screen_walker.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/clock.h"
#include "platform/net_socket.h"
#include "platform/sdl_keys.h"
#include "platform/sound_device.h"
#include "platform/sound_headless.h"
#include "session/game.h"
#include "session/mail_sender.h"
#include "support/forked_probe.h"
#include "support/loopback_mail.h"
#include "support/sanitizers.h"
#include "support/screen_offers.h"
#include "ui/button.h"
#include "ui/switches.h"

#ifdef DVX_UNDER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace screen_walk {

namespace {

namespace fs = std::filesystem;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kHome = "Intro Screen";
// Steps kept for the report of a crash.
constexpr std::size_t kTracedSteps = 60;
// The exit status of a probe that met a fault (on the board) on its way.
constexpr int kProbeFault = 44;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a numbered entry of a language file ("[344]" and the line
// after it); empty when the file has none.
std::string EntryText(const std::string& file, const std::string& number) {
  const std::string head = "\n[" + number + "]";
  std::size_t at = ("\n" + file).find(head);
  if (at == std::string::npos) return std::string();
  at = file.find('\n', at);
  if (at == std::string::npos) return std::string();
  std::size_t end = file.find_first_of("\r\n", at + 1);
  return file.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// What a wait screen says, in each language of the data set: the turn
// being computed, the other side thinking or planning, the other players'
// orders awaited.
const std::vector<std::string>& WaitTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> found;
    const fs::path languages = fs::path(DVX_DATA_DIR) / "Languages";
    for (const auto& folder : fs::directory_iterator(languages)) {
      const std::string code = folder.path().filename().string();
      const std::string interface = ReadText(folder.path() / ("Interface_" + code + ".cfg"));
      for (const char* number : {"317", "327", "328", "344"}) found.push_back(EntryText(interface, number));
      found.push_back(EntryText(ReadText(folder.path() / ("HardCoded_" + code + ".cfg")), "6"));
    }
    found.erase(std::remove(found.begin(), found.end(), std::string()), found.end());
    return found;
  }();
  return texts;
}

uint16_t ClosedPort() {
  platform::TcpListener closed;
  const uint16_t port = closed.Listen("127.0.0.1") ? closed.Port() : 1;
  closed.Close();
  return port;
}

// --- the report of a crash ---------------------------------------------------

std::string& CrashTrace() {
  static std::string trace;
  return trace;
}

void WriteCrashTrace() {
  if (forked_probe::InChild()) return;
  const int fd = forked_probe::StandardError() >= 0 ? forked_probe::StandardError() : STDERR_FILENO;
  const std::string& trace = CrashTrace();
  if (!trace.empty() && write(fd, trace.data(), trace.size()) < 0) return;
}

extern "C" void OnFatalSignal(int signal) {
  WriteCrashTrace();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// The crash report is the walk's while it runs.
class TCrashReport {
 public:
  TCrashReport() {
    for (const int signal : kFatalSignals) previous_.push_back(::signal(signal, OnFatalSignal));
#ifdef DVX_UNDER_ASAN
    __sanitizer_set_death_callback(WriteCrashTrace);
#endif
  }
  ~TCrashReport() {
    for (std::size_t i = 0; i < previous_.size(); ++i) ::signal(kFatalSignals[i], previous_[i]);
#ifdef DVX_UNDER_ASAN
    __sanitizer_set_death_callback(nullptr);
#endif
    CrashTrace().clear();
  }
  TCrashReport(const TCrashReport&) = delete;
  TCrashReport& operator=(const TCrashReport&) = delete;

 private:
  std::vector<void (*)(int)> previous_;
};

// --- what the probes of one search share ---------------------------------------------

// The probes of one search run one after another, each in a process of its
// own, and share this page: the states tried (a state tried with so many
// steps left need not be tried again with as many) and the first fault a
// probe met, with the way to it.
class TProbeBoard {
 public:
  TProbeBoard() {
    void* memory = mmap(nullptr, sizeof(TPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    page_ = memory == MAP_FAILED ? nullptr : static_cast<TPage*>(memory);
    Clear();
  }
  ~TProbeBoard() {
    if (page_ != nullptr) munmap(page_, sizeof(TPage));
  }
  TProbeBoard(const TProbeBoard&) = delete;
  TProbeBoard& operator=(const TProbeBoard&) = delete;

  void Clear() {
    if (page_ == nullptr) return;
    page_->count = 0;
    page_->fault[0] = '\0';
  }
  // False when the state was tried with at least as many steps left.
  bool Enter(const std::string& state, int32_t stepsLeft) {
    if (page_ == nullptr) return true;
    const uint64_t hash = std::hash<std::string>()(state);
    for (int32_t i = 0; i < page_->count; ++i) {
      if (page_->entries[i].hash != hash) continue;
      if (page_->entries[i].stepsLeft >= stepsLeft) return false;
      page_->entries[i].stepsLeft = stepsLeft;
      return true;
    }
    if (page_->count < kCapacity) page_->entries[page_->count++] = {hash, stepsLeft};
    return true;
  }
  // The first fault told stays.
  void TellFault(const std::string& text) {
    if (page_ == nullptr || page_->fault[0] != '\0') return;
    const std::size_t length = std::min(text.size(), sizeof(page_->fault) - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), page_->fault);
    page_->fault[length] = '\0';
  }
  std::string Fault() const { return page_ == nullptr ? std::string() : std::string(page_->fault); }

 private:
  static constexpr int32_t kCapacity = 1024;
  struct TPage {
    int32_t count;
    struct {
      uint64_t hash;
      int32_t stepsLeft;
    } entries[kCapacity];
    char fault[4096];
  };
  TPage* page_ = nullptr;
};

// --- the walk ------------------------------------------------------------------

class TWalker {
 public:
  explicit TWalker(const TWalkSettings& settings) : settings_(settings), random_(settings.seed) {
    report_.seed = settings.seed;
    sound_ = std::make_shared<platform::HeadlessSound>();
    sound_->clock = [this] { return static_cast<double>(microseconds_) * 1e-6; };
    platform::UseHeadlessSound(sound_);
    platform::SetTickSource([this] { return microseconds_ / 1000; });
  }
  ~TWalker() {
    harness_.reset();
    platform::SetTickSource({});
    platform::SetSoundDeviceFactory({});
  }
  TWalker(const TWalker&) = delete;
  TWalker& operator=(const TWalker&) = delete;

  TWalkReport Run() {
    forked_probe::KeepStandardError();
    TCrashReport crashReport;
    Start();
    for (int32_t step = 1; step <= settings_.steps && report_.finding.empty(); ++step) TakeStep(step);
    return report_;
  }

 private:
  // --- the program ---------------------------------------------------------------
  void Start() {
    harness_.reset();
    const HarnessSetup setup = settings_.setup ? settings_.setup(settings_.seed) : ShippedSetup(settings_.seed);
    harness_ = std::make_unique<ScreenHarness>(setup);
    // Mail goes to loopback only, where nobody listens.
    if (TSmtpSession* mail = TGame::Instance()->GetMailSender()) {
      PointGameMailAt(*mail, TMailSender::kDefaultGameServerHost, 0, "example.org");
    }
    Settle(settings_.framesPerStep);
    modeSerial_ = TGame::Instance()->GetModeSerial();
    modeNumber_ = TGame::Instance()->GetModeNumber();
    NoteState();
  }

  void Frame() {
    microseconds_ += 1000000 / 30;
    harness_->Frame();
    sound_->calls.clear();
  }

  bool Quitting() const { return TGame::Instance()->IsQuitting(); }

  // Frames at a player's pace, then on while the screen waits (up to the
  // bound) and while a switch of screens is on its way. False when a wait
  // outlasted the bound; the finding says which.
  bool Settle(int32_t frames) {
    for (int32_t i = 0; i < frames && !Quitting(); ++i) Frame();
    for (int32_t i = 0; i < 10 && !Quitting() && harness_->Manager().IsSwitchPending(); ++i) Frame();
    int32_t waited = 0;
    std::string text;
    while (!Quitting() && IsWaiting(text)) {
      if (waited >= settings_.waitFrames) {
        waitFinding_ = "the wait screen \"" + text + "\" of \"" + harness_->ScreenName() + "\" lasted " +
                       std::to_string(waited) + " frames without telling its reason";
        return false;
      }
      Frame();
      ++waited;
    }
    return true;
  }

  // A wait text drawn in the last frame while no message tells anything.
  bool IsWaiting(std::string& text) const {
    if (harness_->Manager().IsDialogueShown()) return false;
    for (const std::string& drawn : harness_->DrawnTexts()) {
      for (const std::string& wait : WaitTexts()) {
        if (drawn.find(wait) == std::string::npos) continue;
        text = wait;
        return true;
      }
    }
    return false;
  }

  std::string StateKey() const {
    const TScreenManager& manager = harness_->Manager();
    std::string key = std::to_string(TGame::Instance()->GetModeNumber()) + "|" + harness_->ScreenName();
    if (manager.IsQuestionShown()) {
      key += "|question";
    } else if (manager.IsDialogueShown()) {
      key += "|message";
    }
    return key;
  }

  bool AtHome() const {
    return !Quitting() && harness_->ScreenName() == kHome && !harness_->Manager().IsDialogueShown() &&
           !harness_->Manager().IsSwitchPending();
  }

  void NoteState() {
    report_.screens.insert(harness_->ScreenName());
    report_.modes.insert(TGame::Instance()->GetModeNumber());
  }

  // --- a step ----------------------------------------------------------------------
  void TakeStep(int32_t step) {
    const std::string screen = harness_->ScreenName();
    const TScreenOffers offers = Discover(*harness_, random_);
    // The first step on the first screen of a mode that followed another
    // is a click on one of the screen's own buttons, which must answer.
    const bool handOver = handOverScreen_ == screen && !harness_->Manager().IsDialogueShown();
    handOverScreen_.clear();
    const TButtonOffer* tried = handOver ? ChooseHandOverButton(offers) : nullptr;
    const TInput input = tried != nullptr ? tried->click : Choose(offers);
    const std::string line = std::to_string(step) + ". " + input.label + " on \"" + screen + "\"";
    Record(line);
    TAnswer answer(*harness_, tried != nullptr ? tried->button : nullptr);
    Give(*harness_, input);
    answer.AfterInput();
    const bool settled = Settle(settings_.framesPerStep + input.frames);
    report_.stepsTaken = step;
    if (!settled) return Found(step, waitFinding_);
    if (tried != nullptr && !answer.Answered()) {
      return Found(step, "after mode " + std::to_string(handOverFrom_) + " ended, the first screen \"" + screen +
                             "\" of mode " + std::to_string(modeNumber_) + " does not answer a " + input.label);
    }
    if (Quitting()) {
      ++report_.restarts;
      Start();
      return;
    }
    NoteState();
    const uint64_t serial = TGame::Instance()->GetModeSerial();
    if (serial != modeSerial_) {
      handOverScreen_ = harness_->ScreenName();
      handOverFrom_ = modeNumber_;
      ++report_.handOvers;
    }
    modeSerial_ = serial;
    modeNumber_ = TGame::Instance()->GetModeNumber();
    if (!settings_.probes) return;
    if (probedStates_.insert(StateKey()).second) {
      const std::string fault = CheckWayHome();
      if (!fault.empty()) return Found(step, fault);
    }
  }

  // A button of the screen that a click must change something for: one
  // that takes presses, and no switch that is down already.
  const TButtonOffer* ChooseHandOverButton(const TScreenOffers& offers) {
    std::vector<const TButtonOffer*> eligible;
    for (const TButtonOffer& offer : offers.buttons) {
      if (!offer.takesPresses) continue;
      if (dynamic_cast<const TSwitch*>(offer.button) != nullptr && offer.button->IsPressed()) continue;
      eligible.push_back(&offer);
    }
    if (eligible.empty()) return nullptr;
    return eligible[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(eligible.size())))];
  }

  // Whether a click answered: the button went on, down or to another look
  // at once, or the screen, a box or the mode changed by the frames after.
  class TAnswer {
   public:
    TAnswer(ScreenHarness& harness, TButton* button)
        : harness_(harness), button_(button), screen_(&harness.Screen()), name_(harness.ScreenName()),
          serial_(TGame::Instance()->GetModeSerial()) {
      if (button_ != nullptr) before_ = Look();
    }
    void AfterInput() {
      if (button_ == nullptr) return;
      answered_ = Look() != before_ || harness_.Manager().IsSwitchPending() || harness_.Manager().IsDialogueShown() ||
                  TGame::Instance()->IsQuitting();
    }
    bool Answered() const {
      return answered_ || TGame::Instance()->IsQuitting() || &harness_.Screen() != screen_ ||
             harness_.ScreenName() != name_ || harness_.Manager().IsDialogueShown() ||
             TGame::Instance()->GetModeSerial() != serial_;
    }

   private:
    std::tuple<bool, bool, int32_t> Look() const {
      return std::make_tuple(button_->IsOn(), button_->IsPressed(), button_->GetLook());
    }
    ScreenHarness& harness_;
    TButton* button_;
    const TScreen* screen_;
    std::string name_;
    uint64_t serial_;
    std::tuple<bool, bool, int32_t> before_;
    bool answered_ = false;
  };

  void Record(const std::string& line) {
    report_.steps.push_back(line);
    if (settings_.verbose) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    traced_.push_back(line);
    if (traced_.size() > kTracedSteps) traced_.pop_front();
    std::string trace = "\nscreen walk, seed " + std::to_string(settings_.seed) + ": the program crashed at step " +
                        std::to_string(report_.steps.size()) + "; replay: scripts/walk-screens.sh " +
                        std::to_string(settings_.seed) + " " + std::to_string(report_.steps.size()) +
                        "\nthe last steps:\n";
    for (const std::string& traced : traced_) trace += "  " + traced + "\n";
    CrashTrace() = trace;
  }

  void Found(int32_t step, const std::string& what) {
    report_.finding = what;
    report_.findingStep = step;
  }

  // --- choosing ----------------------------------------------------------------------
  TInput Choose(const TScreenOffers& offers) {
    std::vector<const TButtonOffer*> live;
    std::vector<const TButtonOffer*> refusing;
    for (const TButtonOffer& offer : offers.buttons) (offer.takesPresses ? live : refusing).push_back(&offer);
    enum { kButton, kRefusing, kKey, kEscape, kReturn, kEdit, kMap, kPanel, kFrames };
    const std::vector<std::pair<int, int32_t>> kinds = {
        {kButton, live.empty() ? 0 : 36},
        {kRefusing, refusing.empty() ? 0 : 2},
        {kKey, offers.keys.empty() ? 0 : 14},
        {kEscape, 6},
        {kReturn, 2},
        {kEdit, offers.editBoxes.empty() ? 0 : 5},
        {kMap, offers.mapClicks.empty() ? 0 : 16},
        {kPanel, offers.panelClicks.empty() ? 0 : 5},
        {kFrames, 6}};
    int32_t total = 0;
    for (const auto& [kind, weight] : kinds) total += weight;
    int32_t pick = RandomBelow(random_, total);
    int chosen = kFrames;
    for (const auto& [kind, weight] : kinds) {
      if (pick < weight) {
        chosen = kind;
        break;
      }
      pick -= weight;
    }
    switch (chosen) {
      case kButton: return ChooseButton(live);
      case kRefusing: return refusing[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(refusing.size())))]->click;
      case kKey: return offers.keys[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(offers.keys.size())))];
      case kEscape: return KeyInput(platform::VK_ESCAPE, "Escape");
      case kReturn: return KeyInput(platform::VK_RETURN, "Return");
      case kEdit: return Typing(offers.editBoxes);
      case kMap: return offers.mapClicks[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(offers.mapClicks.size())))];
      case kPanel: return offers.panelClicks[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(offers.panelClicks.size())))];
      default: break;
    }
    TInput wait;
    wait.frames = 10 + RandomBelow(random_, 110);
    wait.label = "wait " + std::to_string(wait.frames) + " frames";
    return wait;
  }

  // Buttons not yet pressed on this screen come first, four to one.
  TInput ChooseButton(const std::vector<const TButtonOffer*>& live) {
    const std::string screen = harness_->ScreenName();
    std::vector<int32_t> weights;
    int32_t total = 0;
    for (const TButtonOffer* offer : live) {
      weights.push_back(pressed_.count(screen + "|" + offer->click.label) != 0 ? 1 : 4);
      total += weights.back();
    }
    int32_t pick = RandomBelow(random_, total);
    std::size_t index = 0;
    while (index + 1 < live.size() && pick >= weights[index]) pick -= weights[index++];
    pressed_.insert(screen + "|" + live[index]->click.label);
    return live[index]->click;
  }

  static TInput KeyInput(uint32_t key, const std::string& name) {
    TInput input;
    input.kind = TInput::EKind::kKey;
    input.key = key;
    input.label = "key " + name;
    return input;
  }

  // A few characters, now and then ended by Return; never a name a real
  // server could have.
  TInput Typing(const std::vector<TInput>& boxes) {
    static const std::string kAlphabet = "aZq7 _!x0";
    TInput input = boxes[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(boxes.size())))];
    const int32_t length = 1 + RandomBelow(random_, 8);
    for (int32_t i = 0; i < length; ++i) {
      input.text += kAlphabet[static_cast<std::size_t>(RandomBelow(random_, static_cast<int32_t>(kAlphabet.size())))];
    }
    if (RandomBelow(random_, 3) == 0) input.text += '\r';
    input.label += " \"" + input.text + "\"";
    return input;
  }

  // --- the ways home --------------------------------------------------------------------
  // Escape first, then each visible button that takes a press.
  std::vector<TInput> WaysOn() {
    uint64_t unused = 0;
    const TScreenOffers offers = Discover(*harness_, unused);
    std::vector<TInput> ways = {KeyInput(platform::VK_ESCAPE, "Escape")};
    for (const TButtonOffer& offer : offers.buttons) {
      if (offer.takesPresses) ways.push_back(offer.click);
    }
    return ways;
  }

  int32_t ProbeSeconds(int32_t stepsLeft) const {
    return (sanitizers_active() ? 240 : 60) * std::max(1, stepsLeft);
  }
  static constexpr bool sanitizers_active() {
#ifdef DVX_UNDER_ASAN
    return true;
#else
    return false;
#endif
  }

  // In a probe: whether home lies within the steps left from here, by
  // Escape or a visible button, each tried in a probe of its own.
  bool HomeWithin(int32_t stepsLeft, const std::string& path) {
    if (AtHome()) return true;
    if (stepsLeft <= 0 || Quitting() || !board_.Enter(StateKey(), stepsLeft)) return false;
    for (const TInput& way : WaysOn()) {
      const std::string next = path + "\n    " + way.label + " on \"" + harness_->ScreenName() + "\"";
      const forked_probe::TResult result = forked_probe::Ask(
          [&] {
            Give(*harness_, way);
            if (!Settle(settings_.framesPerStep)) ProbeFault(waitFinding_, next);
            return HomeWithin(stepsLeft - 1, next);
          },
          ProbeSeconds(stepsLeft));
      if (result.outcome == forked_probe::EOutcome::kYes) return true;
      // A fault below, already told, ends every probe above it.
      if (result.status == kProbeFault) _exit(kProbeFault);
      if (result.outcome != forked_probe::EOutcome::kNo) ProbeFault("the program " + result.detail, next);
    }
    return false;
  }

  // A fault met by a probe: told on the board, and the probe ends.
  [[noreturn]] void ProbeFault(const std::string& what, const std::string& path) {
    board_.TellFault(what + ", after:" + path);
    std::fflush(nullptr);
    _exit(kProbeFault);
  }

  // In a probe: Escape again and again, the way most screens go home.
  bool HomeByEscape() {
    std::string path;
    for (int32_t step = 0; step < settings_.homeSteps; ++step) {
      if (AtHome()) return true;
      const TInput escape = KeyInput(platform::VK_ESCAPE, "Escape");
      path += "\n    " + escape.label + " on \"" + harness_->ScreenName() + "\"";
      Give(*harness_, escape);
      if (!Settle(settings_.framesPerStep)) ProbeFault(waitFinding_, path);
    }
    return AtHome();
  }

  std::string CheckWayHome() {
    ++report_.probes;
    board_.Clear();
    const std::string state = StateKey();
    forked_probe::TResult result = forked_probe::Ask([&] { return HomeByEscape(); }, ProbeSeconds(1));
    if (result.outcome == forked_probe::EOutcome::kNo) {
      result = forked_probe::Ask([&] { return HomeWithin(settings_.homeSteps, std::string()); },
                                 ProbeSeconds(settings_.homeSteps + 1));
    }
    switch (result.outcome) {
      case forked_probe::EOutcome::kYes: return std::string();
      case forked_probe::EOutcome::kNo:
        return "no way back to the intro screen within " + std::to_string(settings_.homeSteps) +
               " steps of Escape or a visible button from \"" + harness_->ScreenName() + "\" (" + state + ")";
      default:
        break;
    }
    const std::string fault = board_.Fault();
    return "trying the ways home from \"" + harness_->ScreenName() + "\" (" + state + "): " +
           (fault.empty() ? "the program " + result.detail : fault);
  }

  TWalkSettings settings_;
  TWalkReport report_;
  uint64_t random_;
  uint64_t microseconds_ = 1000ULL * 1000000ULL;
  std::shared_ptr<platform::HeadlessSound> sound_;
  std::unique_ptr<ScreenHarness> harness_;
  uint64_t modeSerial_ = 0;
  int modeNumber_ = 0;
  std::set<std::string> probedStates_;
  // The first screen of a mode that followed another, until its first step.
  std::string handOverScreen_;
  int handOverFrom_ = 0;
  std::set<std::string> pressed_;
  std::deque<std::string> traced_;
  std::string waitFinding_;
  TProbeBoard board_;
};

}  // namespace

std::string TWalkReport::Describe() const {
  std::string text = "screen walk, seed " + std::to_string(seed) + ", " + std::to_string(stepsTaken) + " steps";
  if (finding.empty()) return text + ": nothing found\n";
  text += ": at step " + std::to_string(findingStep) + " " + finding + "\n";
  text += "replay: scripts/walk-screens.sh " + std::to_string(seed) + " " + std::to_string(findingStep) + "\n";
  const std::size_t first = steps.size() > kTracedSteps ? steps.size() - kTracedSteps : 0;
  text += first > 0 ? "the last steps:\n" : "the steps:\n";
  for (std::size_t i = first; i < steps.size(); ++i) text += "  " + steps[i] + "\n";
  return text;
}

HarnessSetup ShippedSetup(uint64_t seed) {
  HarnessSetup setup;
  const fs::path data(DVX_DATA_DIR);
  setup.interfaceText = ReadText(data / "Configs" / "Interface.cfg");
  setup.commandText = ReadText(data / "Configs" / "Command.cfg");
  setup.interfaceTexts.clear();
  // The shipped pictures, so that a click hits what it hits for a player.
  setup.harnessPictures = false;
  if (seed % 2 == 0) setup.playerFile = testing_screens::AccountFile("Ann Lee", "ann@example.org", "pw");
  // One walk in five starts as a first run: the language question first.
  // The others play in a window of one of the three sizes.
  static const char* const kSizes[][2] = {{"1024", "768"}, {"800", "600"}, {"640", "480"}};
  const char* const* size = kSizes[seed % 3];
  setup.userSettings = seed % 5 == 4 ? std::string()
                                     : "[APP]\n  SMTPServer = 127.0.0.1:" + std::to_string(ClosedPort()) +
                                           "\n  Language = ENG\n  FullScreen = NO\n  WindowWidth = " + size[0] +
                                           "\n  WindowHeight = " + size[1] + "\n";
  return setup;
}

TWalkReport Walk(const TWalkSettings& settings) { return TWalker(settings).Run(); }

}  // namespace screen_walk
