/*
 * Keeps axis-aligned boxes and lists of them, answers containment queries, and moves, saves, loads
 * and outlines them. The queries rely on min <= max on every axis, which SetCorners establishes
 * for both the corner and the stream constructor, and which Rotate restores by rebuilding the
 * bounds. The grid walk keeps its position in the box between calls, so one box serves one walk at
 * a time. An area list owns its boxes and hands out plain pointers to them; loading replaces the
 * boxes but leaves the colour alone.
 */
#include "display/bounding_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/data_stream.h"
#include "display/colour.h"

namespace {

// Grid spacing is given in ten-thousandths of a cell, and the containment
// tolerance is a ten-thousandth of the box's extent.
constexpr float kTenThousand = 10000.0f;
// Streams below this version write a component count before every point.
constexpr float kCountedPointsBelow = 1.059f;
constexpr std::size_t kPointBytes = 3 * sizeof(float);
constexpr std::size_t kCountBytes = sizeof(int32_t);

// An axis outside 0 to 2 reads as 0 here, so Extent gives 0 for it; the writable overload below
// takes any axis but 0 and 1 as z.
float Component(const TVector3& v, int axis) {
  switch (axis) {
    case 0:
      return v.x;
    case 1:
      return v.y;
    case 2:
      return v.z;
    default:
      return 0.0f;
  }
}

float& Component(TVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Two points of three floats take 24 bytes; with a 4-byte count before each point, as in older
// streams, they take 32. Load uses this to bound the box count.
std::size_t SavedBoxBytes(const TDataStream& stream) {
  const std::size_t point = kPointBytes + (stream.GetVersion() < kCountedPointsBelow ? kCountBytes : 0);
  return 2 * point;
}

}  // namespace

// --- TMatrix3 ---------------------------------------------------------------

TMatrix3::TMatrix3() : m_{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}} {}

// All nine entries are overwritten, so successive calls do not add up. A positive angle turns x
// towards y: a quarter turn takes (1, 0, 0) to about (0, 1, 0).
void TMatrix3::RotationZ(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  m_[0][0] = c;
  m_[0][1] = -s;
  m_[0][2] = 0.0f;
  m_[1][0] = s;
  m_[1][1] = c;
  m_[1][2] = 0.0f;
  m_[2][0] = 0.0f;
  m_[2][1] = 0.0f;
  m_[2][2] = 1.0f;
}

// The matrix keeps this rotation afterwards; whatever it held before is lost, not combined.
void TMatrix3::Apply(float angle, TVector3& vector) {
  RotationZ(angle);
  vector = Transform(vector);
}

TVector3 TMatrix3::Transform(const TVector3& v) const {
  return TVector3(m_[0][0] * v.x + m_[0][1] * v.y + m_[0][2] * v.z,
                  m_[1][0] * v.x + m_[1][1] * v.y + m_[1][2] * v.z,
                  m_[2][0] * v.x + m_[2][1] * v.y + m_[2][2] * v.z);
}

// --- TBoundingBox -----------------------------------------------------------

TBoundingBox::TBoundingBox(const TVector3& corner1, const TVector3& corner2) { SetCorners(corner1, corner2); }

// Two named reads fix the order; as arguments of one call they could be evaluated either way
// round.
TBoundingBox::TBoundingBox(TDataStream& stream) {
  const TVector3 first(stream);
  const TVector3 second(stream);
  // A file may hold the corners the wrong way round; every query expects min <= max.
  SetCorners(first, second);
}

// The copy also takes the spacing and the position of a walk under way, so its next grid point
// continues from there.
TBoundingBox::TBoundingBox(const TBoundingBox& other) = default;

TBoundingBox& TBoundingBox::operator=(const TBoundingBox& other) = default;

// Each axis is sorted by itself, so any two opposite corners will do: (5, 0, 0) and (1, 9, 2)
// become min (1, 0, 0) and max (5, 9, 2).
void TBoundingBox::SetCorners(const TVector3& a, const TVector3& b) {
  min_ = a;
  max_ = b;
  for (int axis = 0; axis < 3; ++axis) {
    if (Component(max_, axis) < Component(min_, axis)) std::swap(Component(min_, axis), Component(max_, axis));
  }
}

void TBoundingBox::SetSpacing(float tenThousandths) {
  spacing_ = tenThousandths;
  cursor_.reset();
}

bool TBoundingBox::Contains(const TVector3& point) const {
  for (int axis = 0; axis < 3; ++axis) {
    const float low = Component(min_, axis);
    const float high = Component(max_, axis);
    // The slack scales with the box: an extent of 100 allows 0.01 on either side, while a flat
    // axis allows none.
    const float tolerance = (high - low) / kTenThousand;
    const float value = Component(point, axis);
    if (value < low - tolerance || value > high + tolerance) return false;
  }
  return true;
}

// Height is left out: only x and y are widened and later compared, so a point above or below the
// box can still match.
TBoundingBox::TRadiusTest TBoundingBox::RadiusTest() const {
  TRadiusTest test{};
  for (int axis = 0; axis < 2; ++axis) {
    const float low = Component(min_, axis);
    const float high = Component(max_, axis);
    const float tolerance = (high - low) / kTenThousand;
    test.low[axis] = low - tolerance;
    test.high[axis] = high + tolerance;
  }
  return test;
}

// Sides that lie exactly on the widened bounds still count as inside.
bool TBoundingBox::ContainsBox(const TBoundingBox& other, float margin) const {
  for (int axis = 0; axis < 3; ++axis) {
    if (Component(other.max_, axis) > Component(max_, axis) + margin) return false;
    if (Component(other.min_, axis) < Component(min_, axis) - margin) return false;
  }
  return true;
}

float TBoundingBox::Extent(int axis) const { return Component(max_, axis) - Component(min_, axis); }

void TBoundingBox::Centre(TVector3& out) const {
  out = TVector3(0.5f * (min_.x + max_.x), 0.5f * (min_.y + max_.y), 0.5f * (min_.z + max_.z));
}

void TBoundingBox::OffsetFromMin(const TVector3& point, TVector3& out) const {
  out = TVector3(point.x - min_.x, point.y - min_.y, point.z - min_.z);
}

void TBoundingBox::Extend(const TVector3& point) {
  // Areas grow over the ground only; their height stays as it was set.
  min_.x = std::min(min_.x, point.x);
  min_.y = std::min(min_.y, point.y);
  max_.x = std::max(max_.x, point.x);
  max_.y = std::max(max_.y, point.y);
}

void TBoundingBox::Translate(const TVector3& v) {
  min_.Add(v);
  max_.Add(v);
}

void TBoundingBox::Rotate(const TMatrix3& matrix) {
  // Turning only the two stored corners would shrink a box turned by anything
  // but a right angle; the box of all eight turned corners still holds it.
  TVector3 low(0.0f, 0.0f, 0.0f);
  TVector3 high(0.0f, 0.0f, 0.0f);
  // The bits of the number choose the corner: 5 is binary 101, thus max x, min y, max z. Since the
  // result is again axis-aligned, repeated turns can enlarge the box: a centred square of side 2
  // turned by 45 degrees gets a side of about 2.83.
  for (int corner = 0; corner < 8; ++corner) {
    const TVector3 source((corner & 1) ? max_.x : min_.x, (corner & 2) ? max_.y : min_.y,
                          (corner & 4) ? max_.z : min_.z);
    const TVector3 turned = matrix.Transform(source);
    // The first corner sets both bounds; starting from zero would pull the origin into every box.
    if (corner == 0) {
      low = turned;
      high = turned;
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      Component(low, axis) = std::min(Component(low, axis), Component(turned, axis));
      Component(high, axis) = std::max(Component(high, axis), Component(turned, axis));
    }
  }
  min_ = low;
  max_ = high;
}

void TBoundingBox::Save(TDataStream& stream) const {
  min_.Write(stream);
  max_.Write(stream);
}

// The pointer refers to the box's own cursor: the next call changes the point behind it, and the
// call that ends the walk destroys it. Copy the point to keep it.
const TVector3* TBoundingBox::NextGridPoint() {
  if (!cursor_) {
    cursor_ = min_;
    return &*cursor_;
  }
  const float step = spacing_ / kTenThousand;
  // Without a positive step the cursor could never move on: the walk is the
  // min corner alone.
  if (step > 0.0f) {
    for (int axis = 0; axis < 3; ++axis) {
      float& value = Component(*cursor_, axis);
      const float high = Component(max_, axis);
      // Only whole steps are taken: spacing 5000 is a step of 0.5, so a range of 0 to 1.25 gives
      // 0, 0.5 and 1. The second test stops an axis already at its max when the step is too small
      // to change high - step.
      if (value <= high - step && value < high) {
        // Far from the origin a small step can vanish in rounding; the row
        // then ends at once on the max side instead of never moving.
        const float next = std::min(value + step, high);
        value = next > value ? next : high;
        return &*cursor_;
      }
      // This axis is used up: it returns to its min and the next axis advances, as digits carry in
      // a counter.
      value = Component(min_, axis);
    }
  }
  // The walk is over; the next call starts a new one.
  cursor_.reset();
  return nullptr;
}

// --- TAreaList --------------------------------------------------------------

TAreaList::TAreaList() = default;

TAreaList::~TAreaList() = default;

TAreaList::TAreaList(TAreaList&& other) noexcept = default;

TAreaList& TAreaList::operator=(TAreaList&& other) noexcept = default;

// A null box is dropped, so the loops over the list can use each entry without a test.
void TAreaList::Add(std::unique_ptr<TBoundingBox> box) {
  if (box) boxes_.push_back(std::move(box));
}

// Boxes are matched by address, not by their corners. After a true result the caller's pointer is
// dangling.
bool TAreaList::Remove(const TBoundingBox* box) {
  const auto found =
      std::find_if(boxes_.begin(), boxes_.end(), [box](const auto& owned) { return owned.get() == box; });
  if (found == boxes_.end()) return false;
  boxes_.erase(found);
  return true;
}

// Where boxes overlap, the one added earlier wins. The list still owns the result.
TBoundingBox* TAreaList::FindContaining(const TVector3& point) const {
  for (const auto& box : boxes_) {
    if (box->Contains(point)) return box.get();
  }
  return nullptr;
}

// The count goes first because Load needs it before the boxes; the colour is not saved.
void TAreaList::Save(TDataStream& stream) const {
  stream.WriteInt(static_cast<uint32_t>(static_cast<int32_t>(boxes_.size())));
  for (const auto& box : boxes_) box->Save(stream);
}

// The old boxes are gone even when loading fails.
bool TAreaList::Load(TDataStream& stream) {
  Clear();
  const int32_t count = static_cast<int32_t>(stream.ReadInt());
  // Checked before reserving memory, so a corrupt count cannot ask for more boxes than the stream
  // could hold: 100 bytes left at 24 per box allow 4. The sign is tested before the cast, which
  // would turn a negative count into a huge one.
  if (stream.HasFailed() || count < 0 ||
      static_cast<std::size_t>(count) > stream.Remaining() / SavedBoxBytes(stream)) {
    stream.SetFailed();
    return false;
  }
  boxes_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) boxes_.push_back(std::make_unique<TBoundingBox>(stream));
  // A failure halfway drops the boxes already read, so no partial area remains.
  if (stream.HasFailed()) {
    Clear();
    return false;
  }
  return true;
}

void TAreaList::SetColour(std::unique_ptr<TColour> colour) { colour_ = std::move(colour); }

void TAreaList::Clear() { boxes_.clear(); }

void TAreaList::Draw() const {
  for (const auto& box : boxes_) {
    // The bars are built afresh on each call and destroyed once this box's outline is rendered.
    for (const TMapVisualPtr& bar : DrawArea(*box, colour_.get())) RenderMapVisual(bar.get());
  }
}

std::vector<TMapVisualPtr> TAreaList::DrawArea(const TBoundingBox& box, const TColour* colour) {
  const TVector3& low = box.Min();
  const TVector3& high = box.Max();
  const TVector3 corners[] = {TVector3(low.x, low.y, 0.0f), TVector3(high.x, low.y, 0.0f),
                              TVector3(high.x, high.y, 0.0f), TVector3(low.x, high.y, 0.0f)};
  std::vector<TMapVisualPtr> bars;
  for (std::size_t i = 0; i < 4; ++i) {
    // The modulo closes the outline: the fourth bar runs from corner 3 back to corner 0. A bar
    // that could not be built is left out, so fewer than four may be returned.
    TMapVisualPtr bar = BuildMapBar("AreaBar", "Interface", corners[i], corners[(i + 1) % 4], colour);
    if (bar != nullptr) bars.push_back(std::move(bar));
  }
  return bars;
}
