/*
 * Arranges nested stacks of rectangles in two passes. Arrange lets each nested layout size itself,
 * sets the items one behind the other and fits the rectangle around them; MoveTo then shifts
 * everything to a corner and applies the alignments. A group hands these calls on to the layout it
 * owns, so both passes run down through the nesting. Items and spacing have to be set before
 * Arrange, and NextItemRect reads the result.
 */
#include "screens/stack_layout.h"

#include <algorithm>
#include <utility>

TLayoutRect TLayoutRect::FromCorners(float x1, float y1, float x2, float y2) {
  return TLayoutRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

TLayoutRect TLayoutRect::Offset(float dx, float dy) const {
  return FromCorners(left + dx, top + dy, right + dx, bottom + dy);
}

void TLayoutRect::Translate(float dx, float dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
}

bool TLayoutRect::operator==(const TLayoutRect& other) const {
  return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

// --- TLayoutGroup --------------------------------------------------------------------

TLayoutGroup::TLayoutGroup(std::unique_ptr<TStackLayout> layout, TLayoutAlignment alignment)
    : TLayoutItem(alignment), layout_(std::move(layout)) {}

// Defined here because the unique_ptr needs the complete TStackLayout to delete it, and the header
// only declares that class ahead of the group.
TLayoutGroup::~TLayoutGroup() = default;

float TLayoutGroup::Width() const { return layout_->Width(); }

float TLayoutGroup::Height() const { return layout_->Height(); }

// The rectangle's width and height are ignored; the nested layout keeps its own.
void TLayoutGroup::SetRect(const TLayoutRect& rect) { layout_->MoveTo(rect.left, rect.top); }

void TLayoutGroup::Arrange() { layout_->Arrange(); }

TLayoutRect TLayoutGroup::GetRect() const { return layout_->GetRect(); }

void TLayoutGroup::SetRight(float x) { layout_->SetRight(x); }

// --- TStackLayout --------------------------------------------------------------------

std::size_t TStackLayout::AddBox(const TLayoutRect& rect, TLayoutAlignment alignment) {
  // Arrange overwrites the box's position, so only its width and height count there.
  items_.push_back(std::make_unique<TLayoutBox>(rect, alignment));
  return items_.size() - 1;
}

std::size_t TStackLayout::AddGroup(std::unique_ptr<TStackLayout> layout, TLayoutAlignment alignment) {
  // The layout must not be null: the group forwards its calls to it unchecked.
  items_.push_back(std::make_unique<TLayoutGroup>(std::move(layout), alignment));
  return items_.size() - 1;
}

void TStackLayout::Arrange() {
  const bool down = orientation_ == kTopToBottom;
  // With the corner at (0, 0) and spacing (10, 5), two boxes of 100 by 20 stacked downwards get
  // the tops 5 and 25; the starting rectangle (0, 0, 1, 1) then becomes (0, 0, 120, 50).
  float running = down ? rect_.top + spacingY_ : rect_.left + spacingX_;
  for (const auto& item : items_) {
    // Must come before the measuring: a nested layout has its final size only once its own items
    // are placed.
    item->Arrange();
    const float width = item->Width();
    const float height = item->Height();
    if (down) {
      const float x = rect_.left + spacingX_;
      item->SetRect(TLayoutRect{x, running, x + width, running + height});
      running += height;
    } else {
      const float y = rect_.top + spacingY_;
      item->SetRect(TLayoutRect{running, y, running + width, y + height});
      running += width;
    }
  }
  FitToChildren(rect_);
  // The corner stays, so the shift is zero; the call applies the alignments, which need the fitted
  // rectangle.
  MoveTo(rect_.left, rect_.top);
}

void TStackLayout::FitToChildren(const TLayoutRect& rect) {
  float farRight = 0.0f;
  float farBottom = 0.0f;
  for (const auto& item : items_) {
    const TLayoutRect itemRect = item->GetRect();
    farRight = std::max(farRight, itemRect.right);
    farBottom = std::max(farBottom, itemRect.bottom);
  }
  // Arrange passes rect_ itself, which works because the new value is complete before it is
  // assigned.
  rect_ = TLayoutRect::FromCorners(rect.left, rect.top, std::max(rect.right, farRight) + spacingX_,
                                   std::max(rect.bottom, farBottom) + spacingY_);
}

void TStackLayout::MoveTo(float x, float y) {
  const float dx = x - rect_.left;
  const float dy = y - rect_.top;
  rect_.Translate(dx, dy);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TLayoutItem& item = *items_[i];
    item.SetRect(item.GetRect().Offset(dx, dy));
    AlignItem(item, i + 1 == items_.size());
  }
}

void TStackLayout::AlignItem(TLayoutItem& item, bool last) {
  // Along the stacking direction only the last item is aligned, since no item follows that it
  // could run into.
  const bool horizontal = orientation_ == kTopToBottom || last;
  const bool vertical = orientation_ == kLeftToRight || last;
  switch (item.GetAlignment()) {
    case TLayoutAlignment::kCentre: {
      // A box 60 wide in a rectangle 120 wide with spacing 10 has 40 free and moves by 20, from 10
      // to 30.
      const float freeX = horizontal ? rect_.Width() - 2.0f * spacingX_ - item.Width() : 0.0f;
      const float freeY = vertical ? rect_.Height() - 2.0f * spacingY_ - item.Height() : 0.0f;
      item.SetRect(item.GetRect().Offset(freeX / 2.0f, freeY / 2.0f));
      break;
    }
    case TLayoutAlignment::kStretch:
      if (horizontal) item.SetRight(rect_.right - spacingX_);
      if (vertical) item.SetSecondEdge(rect_.bottom - spacingY_);
      break;
    case TLayoutAlignment::kNone:
      break;
  }
}

void TStackLayout::SetRight(float x) {
  rect_.right = x;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const bool last = i + 1 == items_.size();
    if (items_[i]->GetAlignment() == TLayoutAlignment::kStretch && (orientation_ == kLeftToRight || last)) {
      items_[i]->SetRight(x);
    }
  }
}

TLayoutRect TStackLayout::NextItemRect() {
  // The iterator stays at the end until ResetIteration. A group counts as one item and gives its
  // whole rectangle.
  if (iterator_ >= items_.size()) return TLayoutRect{-1.0f, -1.0f, -1.0f, -1.0f};
  return items_[iterator_++]->GetRect();
}
