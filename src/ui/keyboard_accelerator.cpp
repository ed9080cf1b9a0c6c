/*
 * Polls one key, first sending a release to the named button or else to the release command, then
 * running the hold command while the key is down and handing back its int result.
 */
#include "ui/keyboard_accelerator.h"

#include <utility>

#include "ui/button.h"
#include "ui/interface_sounds.h"
#include "ui/commands/command.h"

TKeyboardAccelerator::TKeyboardAccelerator(const std::string& keyName,
                                           std::unique_ptr<TCommand> releaseAction,
                                           std::unique_ptr<TCommand> holdAction)
    : key_(std::make_unique<TKey>(keyName, false)),
      releaseAction_(std::move(releaseAction)),
      holdAction_(std::move(holdAction)) {}

TKeyboardAccelerator::~TKeyboardAccelerator() = default;

int TKeyboardAccelerator::Poll(TWidget* root) {
  // Comes before the check for a key that is up, whose early return would skip the release.
  if (key_->IsReleased()) Release(root);
  if (!key_->IsDown()) {
    active_ = false;
    return 0;
  }
  // active_ stays set until a poll finds the key up, so the click sounds once per hold.
  if (!active_) {
    // Activation clicks unless the release action is the one that does nothing.
    const bool silent = releaseAction_ && releaseAction_->IsNull();
    if (!silent) {
      TInterfaceSounds::Instance()->Play("Activated");
    }
    active_ = true;
  }
  return RunHoldAction();
}

void TKeyboardAccelerator::Release(TWidget* root) {
  // A missing root, an empty name or a found widget that is no button falls through to the release
  // action.
  TWidget* found = root != nullptr && !buttonName_.empty() ? root->FindByName(buttonName_) : nullptr;
  if (auto* button = dynamic_cast<TButton*>(found)) {
    button->PressByKey(key_->GetName());
    return;
  }
  if (releaseAction_) releaseAction_->Execute();
}

int TKeyboardAccelerator::RunHoldAction() {
  if (!holdAction_) {
    return 0;
  }
  holdAction_->Execute();
  int32_t result = 0;
  if (TResultCommand* withResult = holdAction_->AsResultCommand()) {
    withResult->GetResult(result);
  }
  return result;
}
