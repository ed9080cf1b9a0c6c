// A rectangle of wrapped text: the label and live result of an interactive
// text broken into lines that fit the box, as many lines shown as fit its
// height, scrolled so that the line holding the cursor stays in view. The
// cursor stands at the end of the text (the newest lines show) except while
// an edit box moves it. The box whose command reads the message stream is
// the stream's view; a scrollable box (the message view) can be scrolled
// back to older lines with the wheel over it or page up, and forward again
// with page down, until a new message brings the newest lines back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "ui/text_widgets.h"

class TBoxText : public TInteractiveText, public TMessageView {
 public:
  TBoxText(const std::string& name, const TScreenPosition& position, const std::string& text, bool centred,
           const std::string& style, std::unique_ptr<TCommand> command, const TScreenPosition& bottomRight);
  // Leaves the message stream when it is the stream's view.
  ~TBoxText() override;

  void Draw() override;
  // While active: the interactive text's frame, the cursor to the end, and
  // the lines wrapped again.
  void Think() override;
  // The message stream changed: the newest lines come into view.
  void Refresh() override {
    linesBack_ = 0;
    showFrom_.reset();
    Think();
  }
  // A message to be read from its first line: the box shows its result
  // (the stream's text) from that character on, once; the player scrolls
  // forward to its end.
  void ShowFrom(std::size_t offset) { showFrom_ = offset; }
  void Update() override;
  void HandleKeys() override;
  void SetScrollable(bool scrollable) { scrollable_ = scrollable; }
  // Lines scrolled back from the newest ones in view.
  uint32_t GetLinesBack() const { return linesBack_; }
  // Scrolls back (positive) or forward (negative) by whole lines, never
  // past the first line nor below the newest ones.
  void ScrollBack(int32_t lines);

  // Puts the cursor at the end of the shown text.
  void ResetScroll();
  // The cursor, first held to the end of the shown text.
  uint32_t GetCursor();
  void CursorRight();
  // Never into the label.
  void CursorLeft();
  void GetBottomRight(TVector3& out) const;

  std::size_t LineCount() const { return lines_.size(); }
  const TTextRun* LineAt(std::size_t index) const { return index < lines_.size() ? lines_[index].get() : nullptr; }
  uint32_t GetFirstLine() const { return firstLine_; }
  void SetCursor(uint32_t cursor) { cursor_ = cursor; }

  // Wraps the shown text into lines of the box's width; a box with no width
  // or height keeps the lines it has.
  void Layout();

 private:
  std::size_t CursorLine() const;
  // The line that holds the character of the shown text at the position.
  std::size_t LineHolding(std::size_t position) const;
  void ScrollTo(std::size_t cursorLine, float height);
  uint32_t EndOfText() const;
  bool ContainsMouse() const;
  // How many lines fit the box's height from the line given.
  std::size_t LinesThatFit(std::size_t from, float height) const;
  // How many lines up to (not including) the line given fit the height.
  std::size_t LinesThatFitBefore(std::size_t end, float height) const;

  TScreenPosition bottomRight_;
  uint32_t cursor_ = 0;
  uint32_t firstLine_ = 0;
  bool scrollable_ = false;
  uint32_t linesBack_ = 0;
  // Where in the stream's text the next drawing starts its view, once.
  std::optional<std::size_t> showFrom_;
  std::vector<std::unique_ptr<TTextRun>> lines_;
};
