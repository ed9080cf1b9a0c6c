// A uniform grid over the map plane that answers which of many round things
// may lie near a point: the candidates of a collision or sight test, so that
// a test over every pair of units becomes a test over the pairs near one
// another. Things are given by a key (their place in their list), a point
// and a radius; a question lists every key whose circle may meet the
// question's circle, in ascending order and each once, and perhaps some
// more, which the exact test then turns away. Things at no number (a NaN or
// an infinite coordinate or radius) are listed for every question.
#pragma once

#include <cstdint>
#include <vector>

class TPointGrid {
 public:
  // Cells of this side on the map plane, unless so many things lie so far
  // apart that the cells would outnumber them many times over.
  explicit TPointGrid(float cellSize = 2.0f);

  void Clear();
  void Add(int32_t key, float x, float y, float radius);
  // Sorts the things added since the last Clear into their cells; questions
  // are answered from then on until the next Clear.
  void Build();
  // Appends to `out` the keys of the things whose circle may meet the circle
  // of the radius around (x, y). The caller sorts and merges when it asks
  // more than one question into the same list (SortKeys).
  void Query(float x, float y, float radius, std::vector<int32_t>& out) const;
  static void SortKeys(std::vector<int32_t>& keys);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

 private:
  struct TItem {
    int32_t key = 0;
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
  };
  int32_t ColumnOf(float x) const;
  int32_t RowOf(float y) const;

  float wantedCellSize_;
  float cellSize_ = 1.0f;
  float originX_ = 0.0f;
  float originY_ = 0.0f;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  float maxRadius_ = 0.0f;
  std::vector<TItem> items_;
  // The keys of the things at no number.
  std::vector<int32_t> everywhere_;
  // Cell by cell, row by row: cellStart_[c] .. cellStart_[c + 1] in cellKeys_.
  std::vector<int32_t> cellStart_;
  std::vector<int32_t> cellKeys_;
};
