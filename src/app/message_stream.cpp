#include "app/message_stream.h"

#include <memory>

namespace {

std::unique_ptr<TMessageStream>& MessageStreamCell() {
  static std::unique_ptr<TMessageStream> stream;
  return stream;
}

}  // namespace

TMessageStream* TMessageStream::Instance() {
  auto& stream = MessageStreamCell();
  if (!stream) {
    stream.reset(new TMessageStream());
  }
  return stream.get();
}

void TMessageStream::DestroyInstance() { MessageStreamCell().reset(); }

void TMessageStream::Write(const std::string& text) {
  // The tip stays below the messages and never becomes one of them.
  const std::string tip = TakeTipOut();
  text_.Append(text);
  TrimOldLines();
  if (!tip.empty()) {
    ShowTip(tip);
    return;
  }
  Refresh();
}

std::string TMessageStream::TakeTipOut() {
  std::string& text = text_.Text();
  const bool tipIsLast = tipStart_ != kNoTip && text.size() == tipStart_ + tipText_.size() &&
                         text.compare(tipStart_, std::string::npos, tipText_) == 0;
  std::string tip;
  if (tipIsLast) {
    tip = tipText_.front() == '\n' ? tipText_.substr(1) : tipText_;
    text.erase(tipStart_);
  }
  tipStart_ = kNoTip;
  tipText_.clear();
  return tip;
}

void TMessageStream::ShowTip(const std::string& tip) {
  TakeTipOut();
  std::string& text = text_.Text();
  tipStart_ = text.size();
  tipText_ = (text.empty() || text.back() == '\n') ? tip : "\n" + tip;
  text += tipText_;
  Refresh();
}

void TMessageStream::HideTip(const std::string& tip) {
  const bool ownTip = tipStart_ != kNoTip && tipText_.size() >= tip.size() &&
                      tipText_.compare(tipText_.size() - tip.size(), std::string::npos, tip) == 0;
  if (!ownTip) return;
  const std::size_t before = text_.Text().size();
  TakeTipOut();
  if (text_.Text().size() != before) Refresh();
}

// Walks back from the last line feed over as many line feeds as the limit
// allows; only when that many earlier line feeds exist is everything up to
// the last one reached cut off, so a text ending in a line feed keeps its last
// lines up to the limit.
void TMessageStream::TrimOldLines() {
  std::string& text = text_.Text();
  std::size_t cut = text.rfind('\n');
  if (cut == std::string::npos) {
    return;
  }
  for (int32_t step = 0; step < lineLimit_; ++step) {
    if (cut == 0) {
      return;
    }
    cut = text.rfind('\n', cut - 1);
    if (cut == std::string::npos) {
      return;
    }
  }
  text.erase(0, cut + 1);
}

void TMessageStream::Refresh() {
  if (view_) {
    view_->Refresh();
  }
  if (redraw_) {
    redraw_();
  }
}
