// A small layout for windows built in code: items (boxes, or nested
// layouts) stacked top to bottom or placed left to right inside a margin,
// the layout's rectangle fitted around them, and items aligned within it.
// The items' rectangles are read back in the order they were added.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TLayoutRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  // From two corners, normalised so that left <= right and top <= bottom.
  static TLayoutRect FromCorners(float x1, float y1, float x2, float y2);
  // Moved by (dx, dy), normalised.
  TLayoutRect Offset(float dx, float dy) const;
  void Translate(float dx, float dy);
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool operator==(const TLayoutRect& other) const;
};

enum class TLayoutAlignment : int32_t { kNone = 0, kStretch = 1, kCentre = 2 };

class TLayoutItem {
 public:
  explicit TLayoutItem(TLayoutAlignment alignment) : alignment_(alignment) {}
  virtual ~TLayoutItem() = default;
  virtual float Width() const = 0;
  virtual float Height() const = 0;
  virtual void SetRect(const TLayoutRect& rect) = 0;
  virtual void Arrange() = 0;
  virtual TLayoutRect GetRect() const = 0;
  virtual void SetRight(float x) = 0;
  // A box sets its bottom edge; a group passes it on as its right edge.
  virtual void SetSecondEdge(float value) = 0;
  TLayoutAlignment GetAlignment() const { return alignment_; }

 private:
  TLayoutAlignment alignment_;
};

class TStackLayout;

class TLayoutBox : public TLayoutItem {
 public:
  TLayoutBox(const TLayoutRect& rect, TLayoutAlignment alignment) : TLayoutItem(alignment), rect_(rect) {}
  float Width() const override { return rect_.Width(); }
  float Height() const override { return rect_.Height(); }
  void SetRect(const TLayoutRect& rect) override { rect_ = rect; }
  void Arrange() override {}
  TLayoutRect GetRect() const override { return rect_; }
  void SetRight(float x) override { rect_.right = x; }
  void SetSecondEdge(float value) override { rect_.bottom = value; }

 private:
  TLayoutRect rect_;
};

// A nested layout; the group owns it.
class TLayoutGroup : public TLayoutItem {
 public:
  TLayoutGroup(std::unique_ptr<TStackLayout> layout, TLayoutAlignment alignment);
  ~TLayoutGroup() override;
  float Width() const override;
  float Height() const override;
  // Moves the nested layout to the rectangle's top-left corner.
  void SetRect(const TLayoutRect& rect) override;
  void Arrange() override;
  TLayoutRect GetRect() const override;
  void SetRight(float x) override;
  void SetSecondEdge(float value) override { SetRight(value); }

 private:
  std::unique_ptr<TStackLayout> layout_;
};

class TStackLayout {
 public:
  enum TOrientation : int32_t { kTopToBottom = 0, kLeftToRight = 1 };

  explicit TStackLayout(TOrientation orientation) : orientation_(orientation) {}

  // Each returns the item's index.
  std::size_t AddBox(const TLayoutRect& rect, TLayoutAlignment alignment);
  std::size_t AddGroup(std::unique_ptr<TStackLayout> layout, TLayoutAlignment alignment);
  void SetSpacing(float x, float y) {
    spacingX_ = x;
    spacingY_ = y;
  }
  float Width() const { return rect_.Width(); }
  float Height() const { return rect_.Height(); }
  const TLayoutRect& GetRect() const { return rect_; }

  // The items follow each other from the top-left corner inside the
  // spacing, without gaps; the rectangle is then fitted around them and the
  // alignments applied.
  void Arrange();
  // The rectangle, grown to the items' far edges plus the spacing.
  void FitToChildren(const TLayoutRect& rect);
  // Moves the rectangle and every item so that the top-left corner is the
  // point, then centres or stretches the aligned items.
  void MoveTo(float x, float y);
  void SetRight(float x);

  void ResetIteration() { iterator_ = 0; }
  // The items' rectangles in order; (-1, -1, -1, -1) after the last.
  TLayoutRect NextItemRect();

 private:
  void AlignItem(TLayoutItem& item, bool last);

  TOrientation orientation_;
  std::vector<std::unique_ptr<TLayoutItem>> items_;
  TLayoutRect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  float spacingX_ = 0.0f;
  float spacingY_ = 0.0f;
  std::size_t iterator_ = 0;
};
