/*
 * Buckets round things into the cells of a grid by their centres, so that a question copies out
 * the keys of nearby cells instead of testing every thing. Add gathers the things, Build lays out
 * the cells from the spread of their centres, and Query reads that layout, so Build has to run
 * after the last Add. Keys at no number bypass the grid and go into each answer. Answers come out
 * unsorted, and SortKeys puts them in order.
 */
#include "units/point_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsFinite(float x, float y, float radius) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(radius); }

// No more cells than this many a thing (and a few for a small set): the
// cells then widen, and a question looks at more things, never fewer.
constexpr int64_t kCellsPerItem = 4;
constexpr int64_t kMinCells = 64;

}  // namespace

// A side of zero could never grow by the doubling in Build, so unusable sides become 1.
TPointGrid::TPointGrid(float cellSize) : wantedCellSize_(cellSize > 0.0f && std::isfinite(cellSize) ? cellSize : 1.0f) {}

void TPointGrid::Clear() {
  items_.clear();
  everywhere_.clear();
  cellStart_.clear();
  cellKeys_.clear();
  columns_ = 0;
  rows_ = 0;
  maxRadius_ = 0.0f;
}

void TPointGrid::Add(int32_t key, float x, float y, float radius) {
  if (!IsFinite(x, y, radius)) {
    everywhere_.push_back(key);
    return;
  }
  items_.push_back(TItem{key, x, y, std::max(radius, 0.0f)});
}

int32_t TPointGrid::ColumnOf(float x) const {
  // The clamp comes before the cast: a point outside the grid, even at infinity, gets the nearest
  // border column instead of overflowing the integer.
  const double column = std::floor((static_cast<double>(x) - originX_) / cellSize_);
  return static_cast<int32_t>(std::clamp(column, 0.0, static_cast<double>(columns_ - 1)));
}

int32_t TPointGrid::RowOf(float y) const {
  const double row = std::floor((static_cast<double>(y) - originY_) / cellSize_);
  return static_cast<int32_t>(std::clamp(row, 0.0, static_cast<double>(rows_ - 1)));
}

void TPointGrid::Build() {
  cellStart_.clear();
  cellKeys_.clear();
  if (items_.empty()) {
    columns_ = 0;
    rows_ = 0;
    return;
  }
  float minX = std::numeric_limits<float>::max();
  float minY = minX;
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = maxX;
  maxRadius_ = 0.0f;
  for (const TItem& item : items_) {
    minX = std::min(minX, item.x);
    minY = std::min(minY, item.y);
    maxX = std::max(maxX, item.x);
    maxY = std::max(maxY, item.y);
    maxRadius_ = std::max(maxRadius_, item.radius);
  }
  const double width = static_cast<double>(maxX) - minX;
  const double height = static_cast<double>(maxY) - minY;
  const int64_t cellLimit = std::max<int64_t>(kMinCells, kCellsPerItem * static_cast<int64_t>(items_.size()));
  double size = wantedCellSize_;
  // Ten things spread over 100 by 100 with side 2 have a limit of 64 cells: 2601, 676 and 169
  // cells are too many, so the side ends at 16 with 49.
  while ((std::floor(width / size) + 1.0) * (std::floor(height / size) + 1.0) > static_cast<double>(cellLimit)) {
    size *= 2.0;
  }
  cellSize_ = static_cast<float>(size);
  originX_ = minX;
  originY_ = minY;
  columns_ = static_cast<int32_t>(std::floor(width / size)) + 1;
  rows_ = static_cast<int32_t>(std::floor(height / size)) + 1;
  const auto cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  // Each cell is counted one entry further on, so the running sum turns counts 2, 0, 1 into starts
  // 0, 2, 2, 3, the last one closing the final cell.
  cellStart_.assign(cells + 1, 0);
  std::vector<std::size_t> cellOf(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    cellOf[i] = static_cast<std::size_t>(RowOf(items_[i].y)) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(ColumnOf(items_[i].x));
    ++cellStart_[cellOf[i] + 1];
  }
  for (std::size_t c = 1; c <= cells; ++c) cellStart_[c] += cellStart_[c - 1];
  cellKeys_.assign(items_.size(), 0);
  // The write positions advance in a copy, because Query still needs the starts.
  std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    cellKeys_[static_cast<std::size_t>(fill[cellOf[i]]++)] = items_[i].key;
  }
}

void TPointGrid::Query(float x, float y, float radius, std::vector<int32_t>& out) const {
  out.insert(out.end(), everywhere_.begin(), everywhere_.end());
  if (columns_ == 0 || rows_ == 0) return;
  if (!IsFinite(x, y, radius)) {
    for (const TItem& item : items_) out.push_back(item.key);
    return;
  }
  // Every thing within the reach stands in a cell the box around the point
  // touches; a margin of a cell covers the rounding of the cell numbers.
  const float reach = std::max(radius, 0.0f) + maxRadius_ + cellSize_;
  const int32_t fromColumn = ColumnOf(x - reach);
  const int32_t toColumn = ColumnOf(x + reach);
  const int32_t fromRow = RowOf(y - reach);
  const int32_t toRow = RowOf(y + reach);
  for (int32_t row = fromRow; row <= toRow; ++row) {
    const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    // Cells of one row lie side by side in the key list, so one run covers all the columns wanted.
    const auto begin = static_cast<std::size_t>(cellStart_[first + static_cast<std::size_t>(fromColumn)]);
    const auto end = static_cast<std::size_t>(cellStart_[first + static_cast<std::size_t>(toColumn) + 1]);
    out.insert(out.end(), cellKeys_.begin() + static_cast<std::ptrdiff_t>(begin),
               cellKeys_.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

void TPointGrid::SortKeys(std::vector<int32_t>& keys) {
  std::sort(keys.begin(), keys.end());
  // Only equal neighbours are merged, hence the sort first.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}
