/*
 * Lays out and draws labels, and labels followed by the result of a command that runs while the
 * widget is active. Text goes through LayoutText into a run, the run's width is kept for centring,
 * and DrawRun turns the resolved screen position into whole pixels. Text, run and width belong
 * together, so a change of text lays out and measures again. A null run is valid throughout: it
 * draws nothing and measures 0.
 */
#include "ui/text_widgets.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/string_table.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "display/text/text_run.h"
#include "ui/commands/command.h"

// Converting NaN or an out-of-range float to an integer is undefined in C++, so those cases are
// settled before the cast. 12.9 gives 12 and -12.9 gives -12.
int32_t TruncateToPixel(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  if (value >= kLimit) return std::numeric_limits<int32_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// TText

namespace {

std::string HeadOfText(std::string text) {
  if (text.size() > TText::kMaxTextLength) text.resize(TText::kMaxTextLength);
  return text;
}

// Cuts from the front, so 16390 characters lose their first 6.
std::string TailOfText(std::string text) {
  if (text.size() > TText::kMaxTextLength) text.erase(0, text.size() - TText::kMaxTextLength);
  return text;
}

}  // namespace

TText::TText(const std::string& name, const TScreenPosition& position, const std::string& text, bool centred,
             const std::string& style)
    : TWidget(name, position), text_(HeadOfText(GetStringTable()->Translate(text))), centred_(centred), style_(style) {
  run_ = LayoutText(text_);
  UpdateWidth(run_.get());
}

TText::~TText() = default;

std::unique_ptr<TTextRun> TText::LayoutText(const std::string& text) const {
  if (!TMapView::Exists()) return nullptr;
  const TFontManager* fonts = TMapView::Instance()->GetFontManager();
  // Compares addresses, not contents: a style that resolves to the default style object gets no
  // run, and its text stays undrawn.
  if (fonts == nullptr || &fonts->GetStyle(style_) == &fonts->GetDefaultStyle()) return nullptr;
  return TTextRun::Layout(*fonts, style_, text);
}

void TText::Draw() {
  if (IsHidden()) return;
  DrawRun(run_.get(), false, 0.0f);
}

void TText::DrawRun(const TTextRun* run, bool refreshWidth, float yOffset) {
  if (run == nullptr) return;
  int32_t x = TruncateToPixel(ScreenPosition().x);
  const int32_t y = TruncateToPixel(ScreenPosition().y + yOffset);
  if (centred_) {
    if (refreshWidth) width_ = run->TotalWidth();
    // Added in 64 bits because x may already sit at the lower int limit, where moving further left
    // would overflow. With x 100 and width 51, the shift -25.5 truncates to -25 and the text
    // starts at 75.
    const int64_t moved = int64_t{x} + TruncateToPixel(width_ * -0.5f);
    x = moved < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                    : static_cast<int32_t>(moved);
  }
  run->DrawOnBaseline(static_cast<float>(x), static_cast<float>(y));
}

void TText::SetText(const std::string& text) {
  text_ = HeadOfText(text);
  run_ = LayoutText(text_);
  UpdateWidth(run_.get());
}

// Hides the base method, which is not virtual: a call through a TWidget pointer changes the stored
// position but does not resolve it.
void TText::SetPosition(float x, float y) {
  TWidget::SetPosition(x, y);
  UpdateScreenPosition();
}

void TText::SetRun(std::unique_ptr<TTextRun> run) { run_ = std::move(run); }

void TText::UpdateWidth(const TTextRun* run) { width_ = run ? run->TotalWidth() : 0.0f; }

// ---------------------------------------------------------------------------
// TInteractiveText

TInteractiveText::TInteractiveText(const std::string& name, const TScreenPosition& position, const std::string& text,
                                   bool centred, const std::string& style, std::unique_ptr<TCommand> command)
    : TText(name, position, text, centred, style),
      command_(command ? std::move(command) : std::make_unique<TNullCommand>()) {}

TInteractiveText::~TInteractiveText() = default;

void TInteractiveText::Draw() {
  if (GetRun()) DrawRun(GetRun(), false, 0.0f);
}

void TInteractiveText::Think() {
  if (!IsActive()) return;
  command_->Execute();
  std::string result;
  if (TResultCommand* answer = command_->AsResultCommand()) answer->GetResult(result);
  // Trimmed before the comparison because result_ holds a trimmed text. Comparing the full text
  // would make an overlong result differ every frame and be laid out each time. A command without
  // a result leaves the string empty, which clears what was shown.
  result = TailOfText(std::move(result));
  if (result != result_) {
    result_ = std::move(result);
    Rebuild();
  }
}

void TInteractiveText::Rebuild() {
  std::unique_ptr<TTextRun> run = LayoutText(ShownText());
  // Taken before the move, which leaves run null; the widget then owns the object this points to.
  const TTextRun* laidOut = run.get();
  SetRun(std::move(run));
  UpdateWidth(laidOut);
}

void TInteractiveText::SetResult(const std::string& result) {
  result_ = TailOfText(result);
  Rebuild();
}
