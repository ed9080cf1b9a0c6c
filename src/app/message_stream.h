// The game's running text of messages, shown by a text box on screen. Only
// the last lines are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "app/files.h"

// What shows the message stream: told to redraw when the text changes.
class TMessageView {
 public:
  virtual ~TMessageView() = default;
  virtual void Refresh() = 0;
};

class TMessageStream {
 public:
  static TMessageStream* Instance();
  static void DestroyInstance();

  // Appends the text, drops the oldest lines beyond the line limit and has
  // the view refresh and the game redraw.
  void Write(const std::string& text);
  std::string GetText() const { return text_.Text(); }
  void Clear() {
    text_.Clear();
    tipStart_ = kNoTip;
  }
  // A button's tooltip goes below the messages, on a line of its own, so
  // that no earlier message is lost to it; hiding it takes it away only
  // while it is still the last thing in the stream.
  void ShowTip(const std::string& tip);
  void HideTip(const std::string& tip);

  void AttachView(TMessageView* view) { view_ = view; }
  void DetachView() { view_ = nullptr; }
  TMessageView* GetView() const { return view_; }
  // What redraws the game after the view has refreshed, so that a message
  // shows at once even in the middle of long work; the running game installs
  // it. Nothing by default.
  void SetRedraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }

  static constexpr int32_t kLineLimit = 20;

 private:
  TMessageStream() = default;
  void TrimOldLines();
  // Takes the shown tip out of the text when it is still the last thing
  // there, and gives it back (empty when none was).
  std::string TakeTipOut();
  void Refresh();

  static constexpr std::size_t kNoTip = static_cast<std::size_t>(-1);

  TTextBuffer text_;
  // Where the shown tip (and the line break put before it) begins.
  std::size_t tipStart_ = kNoTip;
  std::string tipText_;
  int32_t lineLimit_ = kLineLimit;
  TMessageView* view_ = nullptr;
  std::function<void()> redraw_;
};
