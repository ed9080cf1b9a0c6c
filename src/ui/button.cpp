/*
 * Turns mouse events and key presses into command runs, keeping picture, sounds and tooltip in
 * step. Update takes the event through Fire and SetPressed to PlaySound, while Think handles
 * hovering. In the conditioned buttons Think also asks the condition, and Draw, Update and
 * TakesPresses work from the stored answer. That answer is false until the first active Think, so
 * a conditional button starts hidden and a grey one starts without its grey state.
 */
#include "ui/button.h"

#include <utility>

#include "app/input_refusals.h"
#include "app/message_stream.h"
#include "app/mouse.h"
#include "app/string_table.h"
#include "display/visuals/visual.h"
#include "sound/sound_nodes.h"
#include "ui/command_answers.h"
#include "ui/interface_visuals.h"

namespace {

// Keeps both sound pointers non-null, so PlaySound can call them unchecked.
std::unique_ptr<TSound> SilentIfNull(std::unique_ptr<TSound> sound) {
  if (!sound) return std::make_unique<TNullSound>();
  return sound;
}

}  // namespace

// ---------------------------------------------------------------------------
// TButton

TButton::TButton(const std::string& name, const TScreenPosition& position, const std::string& visualName,
                 std::unique_ptr<TCommand> command, const std::string& tooltip)
    : TWidget(name, position),
      command_(OrNullCommand(std::move(command))),
      downSound_(MakeInterfaceSound("Button Down")),
      upSound_(MakeInterfaceSound("Button Up")),
      tooltip_(GetStringTable()->Translate(tooltip)) {
  picture_.Build(*this, visualName);
}

TButton::~TButton() = default;

void TButton::Draw() {
  if (!IsHidden()) picture_.Draw();
}

void TButton::Update() {
  if (!IsActive()) {
    // Only the release counts as a refused click; noting the press as well would count one click
    // twice.
    if (IsReleaseEvent(GetMouse()->GetEventCode()) && IsUnderMouse()) Refuse();
    return;
  }
  // Cleared before the event is read, so the on state set by Fire lasts until the next active
  // Update.
  SetOn(false);
  const int32_t code = GetMouse()->GetEventCode();
  if (IsPressEvent(code)) {
    if (IsUnderMouse()) SetPressed(true);
  } else if (IsReleaseEvent(code)) {
    // The release alone decides: pressed_ is not consulted, so a press begun elsewhere and let go
    // here also fires.
    if (IsUnderMouse()) Fire();
    SetPressed(false);
  }
  PlaySound();
}

void TButton::Think() { Hover(IsUnderMouse()); }

void TButton::Hover(bool underMouse) {
  TMessageStream* messages = TMessageStream::Instance();
  // Acts only when the pointer enters or leaves; while the hover state matches the answer, no tip
  // is shown or hidden again.
  if (IsHovered()) {
    if (underMouse) return;
    messages->HideTip(tooltip_);
    SetHovered(false);
  } else if (underMouse) {
    SetHovered(true);
    // The messages stay above the tip: the reason a mail was refused must
    // not vanish as the pointer crosses a button on its way to the next try.
    if (tooltip_.empty()) return;
    messages->ShowTip(tooltip_);
  }
}

void TButton::Relayout() {
  UpdateScreenPosition();
  picture_.MarkChanged();
}

bool TButton::IsUnderMouse() { return picture_.IsUnderMouse(); }

void TButton::GetScreenPosition(TVector3& out) const { picture_.GetPosition(*this, out); }

void TButton::SetPressed(bool pressed) {
  // The flag stays set until PlaySound clears it. Going from up to down and back before that call
  // leaves pressed_ false and plays the up sound once.
  if (pressed != pressed_) pressedChanged_ = true;
  pressed_ = pressed;
  ShowPressedState();
}

void TButton::Fire() {
  SetOn(true);
  // The press is answered: what the command says stands alone, not beside a
  // tip that asks for the press again. The tip comes back when the pointer
  // next comes onto the button: a pointer that came and clicked within one
  // frame counts as come already, or the tip would follow the answer.
  if (!tooltip_.empty()) TMessageStream::Instance()->HideTip(tooltip_);
  if (IsUnderMouse()) SetHovered(true);
  command_->Execute();
}

void TButton::PressByKey(const std::string& key) {
  if (!TakesPresses()) {
    Refuse(key);
    return;
  }
  Fire();
}

void TButton::Refuse(const std::string& key) const { input_refusals::Note(GetName(), key); }

void TButton::PlaySound() {
  if (!pressedChanged_) return;
  pressedChanged_ = false;
  if (pressed_) {
    downSound_->Play();
  } else {
    upSound_->Play();
  }
}

void TButton::Mute() { SetSounds(nullptr, nullptr); }

void TButton::SetSounds(std::unique_ptr<TSound> down, std::unique_ptr<TSound> up) {
  downSound_ = SilentIfNull(std::move(down));
  upSound_ = SilentIfNull(std::move(up));
}

int32_t TButton::GetLook() const { return SelectedLook(picture_.Get()); }

void TButton::ShowLook(int32_t look) { SelectLook(picture_.Get(), look); }

// ---------------------------------------------------------------------------
// TConditionedButton

TConditionedButton::TConditionedButton(const std::string& name, const TScreenPosition& position,
                                       const std::string& visualName, std::unique_ptr<TCommand> command,
                                       std::unique_ptr<TCommand> condition, const std::string& tooltip)
    : TButton(name, position, visualName, std::move(command), tooltip),
      condition_(OrNullCommand(std::move(condition))) {}

TConditionedButton::~TConditionedButton() = default;

bool TConditionedButton::AskCondition() {
  // Asking executes the condition command, so it runs on each call. A missing condition became the
  // null command, which answers false: a conditional button then stays hidden and a grey button
  // never greys.
  state_ = AskBool(condition_.get());
  return state_;
}

// ---------------------------------------------------------------------------
// TConditionalButton

void TConditionalButton::Draw() {
  if (IsShown()) TButton::Draw();
}

void TConditionalButton::Update() {
  if (IsActive() && IsShown()) TButton::Update();
}

void TConditionalButton::Think() {
  if (!IsActive()) return;
  if (AskCondition()) ShowPressedState();
  // A hidden button passes false even with the pointer over it, which withdraws its tip once the
  // condition fails.
  Hover(IsShown() && IsUnderMouse());
}

// ---------------------------------------------------------------------------
// TGreyButton

void TGreyButton::Update() {
  if (IsActive() && !IsGrey()) TButton::Update();
}

void TGreyButton::Think() {
  // Runs before the active check so the tooltip also works on an inactive button, whose last
  // answer and look then stay unchanged.
  TButton::Think();
  if (!IsActive()) return;
  if (AskCondition()) {
    // Set again on each active Think, because SetPressed can put the up or down look back in
    // between.
    ShowLook(kGreyLook);
  } else {
    ShowPressedState();
  }
}
