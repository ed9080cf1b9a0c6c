// One entry of a screen's "Keyboard Accelerators" block: a key with a command
// run when the key is let go and a command run on every poll while it is held.
#pragma once

#include <memory>
#include <string>

#include "app/key_map.h"

class TCommand;
class TWidget;

class TKeyboardAccelerator {
 public:
  TKeyboardAccelerator(const std::string& keyName, std::unique_ptr<TCommand> releaseAction,
                       std::unique_ptr<TCommand> holdAction);
  ~TKeyboardAccelerator();
  TKeyboardAccelerator(const TKeyboardAccelerator&) = delete;
  TKeyboardAccelerator& operator=(const TKeyboardAccelerator&) = delete;

  // Runs the release action when the key shows as released and the hold
  // action while it is down; the result is the hold action's int result, 0
  // when it has none or the key is up. When the key stands for a button
  // found under the root, the release presses that button instead: the
  // button is then on, as after a click, and refuses the key as it refuses
  // a click.
  int Poll(TWidget* root = nullptr);

  // The button whose command the release action is; empty for none.
  void SetButtonName(const std::string& name) { buttonName_ = name; }
  const std::string& GetButtonName() const { return buttonName_; }

  const TKey& GetKey() const { return *key_; }
  bool IsActive() const { return active_; }

 private:
  int RunHoldAction();
  void Release(TWidget* root);

  std::unique_ptr<TKey> key_;
  std::unique_ptr<TCommand> releaseAction_;
  std::unique_ptr<TCommand> holdAction_;
  std::string buttonName_;
  bool active_ = false;
};
