/*
 * Wraps a text to the width of its box and draws the whole lines that fit its height. Draw wraps
 * anew and settles firstLine_, from the bottom up in a scrollable box and from the cursor's line
 * otherwise, then starts linesBack_ lines above it. Wheel and page keys change only linesBack_,
 * held between 0 and the firstLine_ of the latest drawing. The cursor counts characters through
 * the label and then the result.
 */
#include "ui/box_text.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/key_map.h"
#include "app/mouse.h"
#include "display/text/text_run.h"
#include "ui/commands/command.h"

TBoxText::TBoxText(const std::string& name, const TScreenPosition& position, const std::string& text, bool centred,
                   const std::string& style, std::unique_ptr<TCommand> command, const TScreenPosition& bottomRight)
    : TInteractiveText(name, position, text, centred, style, std::move(command)), bottomRight_(bottomRight) {
  cursor_ = EndOfText();
}

TBoxText::~TBoxText() {
  TMessageStream* stream = TMessageStream::Instance();
  // The stream would keep a dangling pointer otherwise. The comparison leaves the stream alone
  // when another box is its view.
  if (stream->GetView() == this) stream->DetachView();
}

uint32_t TBoxText::EndOfText() const {
  const std::size_t length = GetText().size() + GetResult().size();
  return static_cast<uint32_t>(std::min<std::size_t>(length, std::numeric_limits<uint32_t>::max()));
}

void TBoxText::ResetScroll() { cursor_ = EndOfText(); }

uint32_t TBoxText::GetCursor() {
  // The text may have become shorter since the cursor was set, and SetCursor checks nothing.
  cursor_ = std::min(cursor_, EndOfText());
  return cursor_;
}

void TBoxText::CursorRight() { cursor_ = std::min(cursor_ + 1, EndOfText()); }

void TBoxText::CursorLeft() {
  // The label's length is the lower limit: with a label of 6 characters the cursor stops at 6.
  if (cursor_ > GetText().size()) --cursor_;
}

void TBoxText::GetBottomRight(TVector3& out) const { out = Resolve(bottomRight_); }

void TBoxText::Think() {
  if (!IsActive()) return;
  TInteractiveText::Think();
  cursor_ = EndOfText();
  Layout();
}

void TBoxText::Layout() {
  TVector3 corner;
  GetBottomRight(corner);
  const float width = corner.x - ScreenPosition().x;
  const float height = corner.y - ScreenPosition().y;
  // Written as negations so that a NaN size also returns here, before the old lines are cleared.
  if (!(width > 0.0f) || !(height > 0.0f)) return;
  lines_.clear();
  if (GetRun() == nullptr || ShownText().empty()) return;
  lines_ = GetRun()->WrapLines(width);
}

// The first line at which the characters counted so far (of each line's
// first run) reach the cursor; the last line when none does.
std::size_t TBoxText::CursorLine() const {
  // Lines of 10 and 8 characters put cursor 10 on the first line and cursor 11 on the second.
  // There must be at least one line, or the final subtraction wraps; Draw returns earlier when
  // there is none.
  std::size_t total = 0;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    total += lines_[index]->GetText().size();
    if (total >= cursor_) return index;
  }
  return lines_.size() - 1;
}

std::size_t TBoxText::LineHolding(std::size_t position) const {
  // Position is a character index from 0, hence the strict test: with a first line of 10
  // characters, position 9 is on it and position 10 on the next.
  std::size_t total = 0;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    total += lines_[index]->ChainText().size();
    if (total > position) return index;
  }
  return lines_.empty() ? 0 : lines_.size() - 1;
}

void TBoxText::ScrollTo(std::size_t cursorLine, float height) {
  if (cursorLine <= firstLine_) {
    firstLine_ = static_cast<uint32_t>(cursorLine);
    return;
  }
  float used = 0.0f;
  std::size_t after = firstLine_;
  while (after < lines_.size() && used + lines_[after]->MaxHeight(0.0f) <= height) {
    used += lines_[after]->MaxHeight(0.0f);
    ++after;
  }
  if (after <= cursorLine) firstLine_ += static_cast<uint32_t>(cursorLine - after + 1);
}

std::size_t TBoxText::LinesThatFit(std::size_t from, float height) const {
  float used = 0.0f;
  std::size_t count = 0;
  for (std::size_t index = from; index < lines_.size(); ++index) {
    used += lines_[index]->MaxHeight(0.0f);
    if (!(used <= height)) break;
    ++count;
  }
  return count;
}

std::size_t TBoxText::LinesThatFitBefore(std::size_t end, float height) const {
  float used = 0.0f;
  std::size_t count = 0;
  // Counts down with the index one above the line it measures, because an unsigned index cannot go
  // below 0.
  for (std::size_t index = end; index > 0; --index) {
    used += lines_[index - 1]->MaxHeight(0.0f);
    if (!(used <= height)) break;
    ++count;
  }
  return count;
}

bool TBoxText::ContainsMouse() const {
  const TMouse* mouse = GetMouse();
  const float x = static_cast<float>(mouse->GetX());
  const float y = static_cast<float>(mouse->GetY());
  TVector3 corner;
  GetBottomRight(corner);
  return x >= ScreenPosition().x && y >= ScreenPosition().y && x <= corner.x && y <= corner.y;
}

void TBoxText::ScrollBack(int32_t lines) {
  // Summed in 64 bits because linesBack_ is unsigned: 2 lines back and a page of -5 give -3, which
  // is then held to 0.
  const int64_t wanted = static_cast<int64_t>(linesBack_) + lines;
  // Never past the first line: the lines above the newest ones in view.
  linesBack_ = static_cast<uint32_t>(std::clamp<int64_t>(wanted, 0, firstLine_));
}

void TBoxText::Update() {
  if (!IsActive() || !scrollable_) return;
  const TMouse* mouse = GetMouse();
  if (mouse->GetEventCode() != TMouse::kWheel || !ContainsMouse()) return;
  // A notch up shows one older line.
  ScrollBack(mouse->GetWheelDelta() / 120);
}

void TBoxText::HandleKeys() {
  if (!IsActive() || !scrollable_) return;
  TVector3 corner;
  GetBottomRight(corner);
  // A page is the number of lines that fit from the top one shown, but at least 1, so the keys
  // still move when no whole line fits.
  const auto page = static_cast<int32_t>(
      std::max<std::size_t>(1, LinesThatFit(firstLine_ - linesBack_, corner.y - ScreenPosition().y)));
  if (TKey("prior", true).IsDown()) ScrollBack(page);
  if (TKey("next", true).IsDown()) ScrollBack(-page);
}

void TBoxText::Draw() {
  if (GetRun() == nullptr) return;
  Layout();
  if (lines_.empty()) return;
  TVector3 corner;
  GetBottomRight(corner);
  const float height = corner.y - ScreenPosition().y;
  if (scrollable_) {
    // The newest lines fill the box from its bottom line up.
    firstLine_ = static_cast<uint32_t>(lines_.size() - LinesThatFitBefore(lines_.size(), height));
  } else {
    ScrollTo(CursorLine(), height);
  }
  if (showFrom_) {
    // The message's first line at the top, the newest ones below it.
    const std::size_t start = LineHolding(GetText().size() + *showFrom_);
    linesBack_ = start < firstLine_ ? static_cast<uint32_t>(firstLine_ - start) : 0;
    showFrom_.reset();
  }
  // A shorter text or a taller box can lower firstLine_ below the old scroll, and the subtraction
  // that follows would wrap.
  linesBack_ = std::min(linesBack_, firstLine_);
  float used = 0.0f;
  for (std::size_t index = firstLine_ - linesBack_; index < lines_.size(); ++index) {
    const float lineHeight = lines_[index]->MaxHeight(0.0f);
    if (!(used + lineHeight <= height)) break;
    DrawRun(lines_[index].get(), true, used);
    used += lineHeight;
  }
}
