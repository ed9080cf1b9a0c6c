/*
 * Forwards drawing, timing, hit tests and change marks from a parent visual to the child visuals
 * it owns, so that a tree of visuals can be handled as one. A Draw call ends in DrawChildren or
 * DrawChild, which turn the caller's offset into this node's draw position and hand that to the
 * children as their offset. Update moves a cycle's frame_ ahead of drawing, and NextStepTime
 * counts steps by the same formula to predict when that frame will next change. The order of the
 * children matters: the first supplies position and sort point, and switch, cycle and shadow
 * address theirs by index.
 */
#include "display/visuals/visual_node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/current_display.h"

TVisualNode::TVisualNode(const TVisualNode& other, TVector3* position, bool ownsPosition)
    : TVisual(other, position, ownsPosition) {
  children_.reserve(other.children_.size());
  for (const auto& child : other.children_) {
    children_.push_back(child->CloneWithOwnPosition());
  }
}

TVisualNode::~TVisualNode() {
  // First to last, as they were added.
  for (auto& child : children_) child.reset();
}

void TVisualNode::AddChild(std::unique_ptr<TVisual> child) {
  if (child != nullptr) children_.push_back(std::move(child));
}

// Compares addresses, so a pointer that is not among the children changes nothing. Erasing
// destroys the child and moves later ones down an index, while a switch's selected_ or a cycle's
// frame_ keeps its number.
void TVisualNode::RemoveChild(const TVisual* child) {
  const auto found =
      std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (found != children_.end()) children_.erase(found);
}

TVisual* TVisualNode::GetChild(int32_t index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

void TVisualNode::DrawChildren(const TVector3& offset, TLightGrid* light) {
  if (IsHidden()) return;
  const TVector3 at = GetDrawPosition(offset);
  for (auto& child : children_) child->Draw(at, LightFor(light));
  // Not reached while hidden, so a pending change mark is left for the first draw after the node
  // shows again.
  ClearChanged();
}

void TVisualNode::DrawChild(int32_t index, const TVector3& offset, TLightGrid* light) {
  if (IsHidden()) return;
  // The virtual SetChanged also reaches the siblings that are not drawn now, so they carry the
  // mark when they are selected later.
  if (IsCurrentViewChanged()) SetChanged(true);
  if (TVisual* child = GetChild(index)) child->Draw(GetDrawPosition(offset), LightFor(light));
  ClearChanged();
}

void TVisualNode::SetStartTime(float time) {
  for (auto& child : children_) child->SetStartTime(time);
}

float TVisualNode::GetStartTime() const { return 0.0f; }

void TVisualNode::Update(float time) {
  for (auto& child : children_) child->Update(time);
}

void TVisualNode::SetOnTop() {
  TVisual::SetOnTop();
  for (auto& child : children_) child->SetOnTop();
}

uint64_t TVisualNode::DrawnOver(int32_t x, int32_t y) const {
  uint64_t front = 0;
  for (const auto& child : children_) front = std::max(front, child->DrawnOver(x, y));
  return front;
}

bool TVisualNode::HitTest(const TVector3& point) const {
  // Children are placed relative to the node, so the point is moved into the node's frame before
  // they test it.
  const TVector3 relative = Difference(point, *GetPositionObject());
  return std::any_of(children_.begin(), children_.end(),
                     [&relative](const auto& child) { return child->HitTest(relative); });
}

void TVisualNode::SetChanged(bool changed) {
  TVisual::SetChanged(changed);
  for (auto& child : children_) child->SetChanged(changed);
}

void TVisualNode::SetRate(float rate) {
  for (auto& child : children_) child->SetRate(rate);
}

TVector3 TVisualNode::GetPosition() const {
  // front() on an empty vector is undefined, so a node without children answers with its own
  // position.
  if (children_.empty()) return *GetPositionObject();
  return Sum(*GetPositionObject(), children_.front()->GetPosition());
}

TVector3 TVisualNode::GetSortPoint() const {
  if (children_.empty()) return *GetPositionObject();
  return Sum(*GetPositionObject(), children_.front()->GetSortPoint());
}

void TVisualNode::SetTint(const TColour* colour, float amount) {
  for (auto& child : children_) child->SetTint(colour, amount);
}

bool TVisualNode::IsAnimated() const {
  return std::any_of(children_.begin(), children_.end(), [](const auto& child) { return child->IsAnimated(); });
}

float TVisualNode::NextStepTime(float time) const {
  // Infinity stands for no coming step; it is also the answer when there are no children.
  float next = std::numeric_limits<float>::infinity();
  for (const auto& child : children_) next = std::min(next, child->NextStepTime(time));
  return next;
}

void TCompoundVisual::Draw(const TVector3& offset, TLightGrid* light) { DrawChildren(offset, LightFor(light)); }

std::unique_ptr<TVisual> TCompoundVisual::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TCompoundVisual(*this, position, ownsPosition));
}

void TVisualSwitch::Draw(const TVector3& offset, TLightGrid* light) { DrawChild(selected_, offset, light); }

std::unique_ptr<TVisual> TVisualSwitch::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TVisualSwitch(*this, position, ownsPosition));
}

TVisualCycle::TVisualCycle(TVector3* position, bool ownsPosition, float rate, bool once)
    : TVisualNode(position, ownsPosition), rate_(rate), once_(once) {}

void TVisualCycle::Draw(const TVector3& offset, TLightGrid* light) { DrawChild(frame_, offset, light); }

std::unique_ptr<TVisual> TVisualCycle::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TVisualCycle(*this, position, ownsPosition));
}

// Passes the start on so that nested cycles count from the same moment. The frame on show stays
// until the next Update.
void TVisualCycle::SetStartTime(float time) {
  startTime_ = time;
  TVisualNode::SetStartTime(time);
}

void TVisualCycle::Update(float time) {
  const int32_t count = GetChildCount();
  // The product is taken in single precision, then truncated; the integer
  // step happens in double so that huge or non-finite times cannot overflow.
  const double steps = std::trunc(static_cast<double>((time - startTime_) * rate_));
  // Times before the start, non-finite times and empty cycles show the first
  // child.
  if (count == 0 || !(steps >= 0.0) || std::isinf(steps)) {
    frame_ = 0;
  } else if (once_) {
    // Holds the last child once the steps run out. Rate 10, start 2 and time 2.35 give 3.5, so
    // step 3; with three children this shows child 2, while a repeating cycle shows child 0.
    frame_ = steps >= static_cast<double>(count) ? count - 1 : static_cast<int32_t>(steps);
  } else {
    frame_ = static_cast<int32_t>(std::fmod(steps, static_cast<double>(count)));
  }
}

float TVisualCycle::NextStepTime(float time) const {
  const int32_t count = GetChildCount();
  // After a removal frame_ may lie past the children until the next Update; then there is no child
  // step to report.
  const TVisual* shown = frame_ < count ? GetChild(frame_) : nullptr;
  const float childStep = shown != nullptr ? shown->NextStepTime(time) : std::numeric_limits<float>::infinity();
  if (count < 2 || !(rate_ > 0.0f) || !std::isfinite(rate_) || !std::isfinite(time)) return childStep;
  // As Update counts the steps; before the start the first child shows, as
  // it does in the first step.
  const double steps = std::max(0.0, std::trunc(static_cast<double>((time - startTime_) * rate_)));
  // The last child of a single run stays, so from here on just its own steps count.
  if (once_ && steps >= static_cast<double>(count - 1)) return childStep;
  // Start of the following step: start 2, rate 10 and time 2.35 are in step 3, so the next begins
  // at 2 + 4 / 10 = 2.4.
  const auto next = static_cast<float>(static_cast<double>(startTime_) + (steps + 1.0) / rate_);
  if (!std::isfinite(next)) return childStep;
  // A float a hair short of the step would still count the old one.
  return std::min(childStep, next > time ? next : std::nextafter(time, std::numeric_limits<float>::infinity()));
}

TShadowVisual::TShadowVisual(TVector3* position, bool ownsPosition, std::unique_ptr<TVisual> object,
                             std::unique_ptr<TVisual> shadow)
    : TVisualNode(position, ownsPosition) {
  // The shadow goes in first because Draw addresses it as child 0 and the object as child 1.
  AddChild(shadow != nullptr ? std::move(shadow) : std::make_unique<TNullVisual>(nullptr, true));
  AddChild(object != nullptr ? std::move(object) : std::make_unique<TNullVisual>(nullptr, true));
}

void TShadowVisual::Draw(const TVector3& offset, TLightGrid* light) {
  const TVector3 at = GetDrawPosition(offset);
  // Takes the node's draw height back out of the offset. If GetDrawPosition adds the position,
  // offset z 5 and position z 20 give at.z 25 and a shadow offset of -20, which DrawChild turns
  // into height 0.
  const TVector3 shadowOffset(offset.x, offset.y, offset.z - at.z);
  DrawChild(0, shadowOffset, LightFor(light));
  DrawChild(1, offset, LightFor(light));
}

std::unique_ptr<TVisual> TShadowVisual::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TShadowVisual(*this, position, ownsPosition));
}
