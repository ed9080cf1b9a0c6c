/*
 * Drives switches, cycles, shadows and compounds with probe leaves and checks what reaches the
 * leaves. A draw goes from the node, which adds its own position to the offset, down to the
 * probes, which append name, final position and light to a log shared through the fixture. Tests
 * clear that log between draws to see one draw alone. Other probe fields record hit tests, start
 * times and rates, showing which calls a node passes on and which it keeps. Cycles take the time
 * as an argument, so no clock is involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "display/visuals/visual_node.h"
#include "support/recording_display.h"

namespace {

// `at` is the position after the offsets of the nodes above were added. `light` is kept for
// comparing addresses and is never followed.
struct DrawRecord {
  std::string name;
  TVector3 at;
  const TLightGrid* light;
};

// A leaf that writes each draw into a shared log.
class ProbeVisual : public TVisual {
 public:
  ProbeVisual(TVector3* position, bool ownsPosition, std::string name, std::vector<DrawRecord>* log)
      : TVisual(position, ownsPosition), name_(std::move(name)), log_(log) {}
  // The leaf checks its own hidden flag and leaves its changed flag alone. The test of a changed
  // view relies on the latter to see what the parent node marked.
  void Draw(const TVector3& offset, TLightGrid* light) override {
    if (!IsHidden()) log_->push_back({name_, GetDrawPosition(offset), light});
  }
  // A clone writes into the same log under the same name, but starts with default hit and
  // animation settings and empty records.
  std::unique_ptr<TVisual> Clone(TVector3* position, bool ownsPosition) const override {
    return std::make_unique<ProbeVisual>(position, ownsPosition, name_, log_);
  }
  // Points are recorded even when they miss, so a test can see in which coordinates the parent
  // asked. The list is mutable because hit testing is const.
  bool HitTest(const TVector3& point) const override {
    asked.push_back(point);
    return point.x == hitX;
  }
  bool IsAnimated() const override { return animated; }
  // Times and rates are recorded in order and not stored in the base class, so a repeated or
  // missing call shows up as a wrong list length.
  void SetStartTime(float time) override { startTimes.push_back(time); }
  void SetRate(float rate) override { rates.push_back(rate); }

  float hitX = -1.0f;
  bool animated = false;
  mutable std::vector<TVector3> asked;
  std::vector<float> startTimes;
  std::vector<float> rates;

 private:
  std::string name_;
  // Not owned; the log has to outlive the probes and their clones.
  std::vector<DrawRecord>* log_;
};

// A made-up address that serves as a recognisable non-null pointer. It works as long as the nodes
// and probes merely pass it along; reading through it would crash.
TLightGrid* FakeLight() { return reinterpret_cast<TLightGrid*>(static_cast<uintptr_t>(0x1000)); }

class VisualNodeTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProbeVisual> Probe(const std::string& name, TVector3 at = TVector3()) {
    // `at` is a parameter that ends with this call, so the probe must own a copy; with false it
    // would keep a dangling pointer.
    return std::make_unique<ProbeVisual>(&at, true, name, &log);
  }
  // The names carry the child's index, "c0" for child 0, so a name in the log tells which child
  // was drawn.
  template <typename Node>
  void AddProbes(Node& node, int count) {
    for (int i = 0; i < count; ++i) node.AddChild(Probe("c" + std::to_string(i)));
  }
  std::vector<std::string> DrawnNames() const {
    std::vector<std::string> names;
    for (const DrawRecord& draw : log) names.push_back(draw.name);
    return names;
  }

  std::vector<DrawRecord> log;
};

TEST_F(VisualNodeTest, CycleChoosesItsFrameByTime) {
  struct Case {
    bool once;
    float sinceStart;
    int32_t frame;
  };
  // The frame is the whole part of time times rate, for 4 children at rate 2. Once: 1.5 gives 3,
  // and 10 gives 20, held at the last frame, 3. Repeating: 2.5 gives 5, which wraps to 1, and 4
  // gives 8, which wraps to 0.
  const Case cases[] = {
      {true, 0.4f, 0},  {true, 1.5f, 3},  {true, 10.0f, 3}, {true, 0.99f, 1},
      {false, 2.5f, 1}, {false, 0.6f, 1}, {false, 4.0f, 0}, {false, 3.9f, 3},
      // Before the start, and times that are not numbers, show the first child.
      {false, -1.0f, 0}, {true, -100.0f, 0},
  };
  for (const Case& c : cases) {
    TVisualCycle cycle(nullptr, true, 2.0f, c.once);
    AddProbes(cycle, 4);
    // A start other than zero shows that frames are counted from the start time and not from time
    // zero.
    cycle.SetStartTime(7.0f);
    cycle.Update(7.0f + c.sinceStart);
    EXPECT_EQ(cycle.GetFrame(), c.frame) << (c.once ? "once " : "repeat ") << c.sinceStart;
    log.clear();
    cycle.Draw(TVector3(), nullptr);
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{"c" + std::to_string(c.frame)});
  }
}

// A still screen is drawn again when its animation's next picture is due:
// just before that time the cycle still shows its picture, at it the next.
TEST_F(VisualNodeTest, CycleTellsWhenItsNextPictureIsDue) {
  const float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    bool once;
    float sinceStart;
    float nextSinceStart;
  };
  // The due time is the end of the current step: at 1.7 the step is 3, as 1.7 * 2 = 3.4, so the
  // next begins at 4 / 2 = 2. When repeating, that is where the cycle wraps to its first picture.
  const Case cases[] = {
      {false, 0.0f, 0.5f},  {false, 0.2f, 0.5f},        {false, 1.7f, 2.0f}, {false, 3.9f, 4.0f},
      {true, 0.2f, 0.5f},   {true, 1.2f, 1.5f},
      // The last picture of a cycle that runs once stays.
      {true, 1.5f, kInfinity}, {true, 9.0f, kInfinity},
      // Before the start the first picture stands through the first step.
      {false, -1.0f, 0.5f},
  };
  for (const Case& c : cases) {
    TVisualCycle cycle(nullptr, true, 2.0f, c.once);
    AddProbes(cycle, 4);
    cycle.SetStartTime(7.0f);
    const float now = 7.0f + c.sinceStart;
    const float next = cycle.NextStepTime(now);
    const std::string what = (c.once ? "once " : "repeat ") + std::to_string(c.sinceStart);
    // Infinity means that no further change will come, so there is no time at which to compare two
    // frames.
    if (std::isinf(c.nextSinceStart)) {
      EXPECT_TRUE(std::isinf(next)) << what;
      continue;
    }
    EXPECT_FLOAT_EQ(next, 7.0f + c.nextSinceStart) << what;
    cycle.Update(now);
    const int32_t shown = cycle.GetFrame();
    // The largest float below the due time must still show the old picture and the due time itself
    // the new one. If rounding put the result slightly early, a caller waking at that time would
    // draw the same picture again.
    cycle.Update(std::nextafter(next, 0.0f));
    EXPECT_EQ(cycle.GetFrame(), shown) << what << ": changed before its time";
    cycle.Update(next);
    EXPECT_NE(cycle.GetFrame(), shown) << what << ": not changed at its time";
  }
}

TEST_F(VisualNodeTest, OnlyAnimatedPartsHaveANextPicture) {
  TCompoundVisual still(nullptr, true);
  AddProbes(still, 2);
  EXPECT_TRUE(std::isinf(still.NextStepTime(3.0f)));
  auto cycle = std::make_unique<TVisualCycle>(nullptr, true, 4.0f, false);
  AddProbes(*cycle, 2);
  still.AddChild(std::move(cycle));
  // The compound reports its child's due time: 3.1 * 4 = 12.4, so step 13 comes at 13 / 4 = 3.25,
  // counted from start time 0.
  EXPECT_FLOAT_EQ(still.NextStepTime(3.1f), 3.25f);
  // A cycle of one picture, or stopped, never changes.
  TVisualCycle single(nullptr, true, 4.0f, false);
  AddProbes(single, 1);
  EXPECT_TRUE(std::isinf(single.NextStepTime(3.0f)));
  TVisualCycle stopped(nullptr, true, 0.0f, false);
  AddProbes(stopped, 3);
  EXPECT_TRUE(std::isinf(stopped.NextStepTime(3.0f)));
}

TEST_F(VisualNodeTest, CycleSurvivesHugeTimesAndNoChildren) {
  TVisualCycle empty(nullptr, true, 1000.0f, false);
  // Without children there is no count to wrap by, so the frame has to stay at 0 whatever the
  // time.
  empty.Update(1e30f);
  EXPECT_EQ(empty.GetFrame(), 0);
  empty.Draw(TVector3(), nullptr);
  EXPECT_TRUE(log.empty());

  TVisualCycle repeating(nullptr, true, 1e30f, false);
  AddProbes(repeating, 3);
  // The product of time and rate, 1e60, is beyond what a float holds, and far beyond an integer.
  // Which frame results is left open; it must just be a valid index.
  repeating.Update(1e30f);
  EXPECT_GE(repeating.GetFrame(), 0);
  EXPECT_LT(repeating.GetFrame(), 3);
}

TEST_F(VisualNodeTest, CycleKeepsRateAndStartTimeToItself) {
  TVisualCycle cycle(nullptr, true, 2.0f, false);
  auto probe = Probe("c0");
  ProbeVisual* child = probe.get();
  cycle.AddChild(std::move(probe));
  // The rate stops at the cycle, so a cycle nested in another keeps its own speed. The start time
  // is passed on as well as kept, so that nested animations begin together.
  cycle.SetRate(5.0f);
  cycle.SetStartTime(3.0f);
  EXPECT_FLOAT_EQ(cycle.GetRate(), 5.0f);
  EXPECT_FLOAT_EQ(cycle.GetStartTime(), 3.0f);
  EXPECT_TRUE(child->rates.empty());
  EXPECT_EQ(child->startTimes, std::vector<float>{3.0f});
  // A cycle counts as animated by its kind, even with one child that is not. NextStepTime looks at
  // the number of pictures as well.
  EXPECT_TRUE(cycle.IsAnimated());
}

TEST_F(VisualNodeTest, SwitchDrawsTheSelectedChildOnlyAndNothingOutOfRange) {
  TVisualSwitch node(nullptr, true);
  AddProbes(node, 3);
  // The order goes forward and back, so a switch that could only advance would fail.
  for (int32_t selected : {0, 2, 1}) {
    log.clear();
    node.Select(selected);
    node.Draw(TVector3(), nullptr);
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{"c" + std::to_string(selected)});
    EXPECT_EQ(node.GetSelected(), node.GetChild(selected));
  }
  // One past the end, a negative and a large index select nothing. The switch neither keeps its
  // previous child nor falls back on the first.
  for (int32_t outside : {3, -1, 1000}) {
    log.clear();
    node.Select(outside);
    node.Draw(TVector3(), nullptr);
    EXPECT_TRUE(log.empty()) << outside;
    EXPECT_EQ(node.GetSelected(), nullptr);
  }
}

TEST_F(VisualNodeTest, ShadowDrawsOnTheGroundUnderItsObject) {
  TVector3 at(4.0f, 5.0f, 3.0f);
  // The object is passed first, yet the shadow becomes child 0. Children are drawn in index order,
  // so the object covers its shadow.
  TShadowVisual shadow(&at, false, Probe("object"), Probe("shadow"));
  shadow.Draw(TVector3(1.0f, 1.0f, 0.0f), FakeLight());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].name, "shadow");
  // The offset is added across, 4 + 1 and 5 + 1, but the height is set to 0 instead of the node's
  // 3.
  EXPECT_EQ(log[0].at, TVector3(5.0f, 6.0f, 0.0f));
  EXPECT_EQ(log[1].name, "object");
  EXPECT_EQ(log[1].at, TVector3(5.0f, 6.0f, 3.0f));
  EXPECT_EQ(log[1].light, FakeLight());

  log.clear();
  // Without the render flag both parts are still drawn, but with a null light in place of the one
  // passed in.
  shadow.SetRenderFlag(false);
  shadow.Draw(TVector3(), FakeLight());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].light, nullptr);
  EXPECT_EQ(log[1].light, nullptr);
}

TEST_F(VisualNodeTest, ShadowWithAMissingPartKeepsBothPlaces) {
  TShadowVisual shadow(nullptr, true, Probe("object"), nullptr);
  ASSERT_EQ(shadow.GetChildCount(), 2);
  EXPECT_STREQ(shadow.GetChild(0)->GetClassName(), "TNULLVISUAL");
  shadow.Draw(TVector3(), nullptr);
  EXPECT_EQ(DrawnNames(), std::vector<std::string>{"object"});
}

TEST_F(VisualNodeTest, CompoundDrawsEveryChildAtItsDrawPosition) {
  TVector3 at(10.0f, 0.0f, 0.0f);
  TCompoundVisual compound(&at, true);
  compound.AddChild(Probe("a", TVector3(1.0f, 0.0f, 0.0f)));
  compound.AddChild(Probe("b", TVector3(0.0f, 2.0f, 0.0f)));
  compound.Draw(TVector3(0.0f, 0.0f, 1.0f), FakeLight());
  ASSERT_EQ(log.size(), 2u);
  // Node position, child position and offset add up: 10 + 1 across and the offset's 1 in height.
  EXPECT_EQ(log[0].at, TVector3(11.0f, 0.0f, 1.0f));
  EXPECT_EQ(log[1].at, TVector3(10.0f, 2.0f, 1.0f));
  // A new node counts as changed, and drawing it clears the flag.
  EXPECT_FALSE(compound.IsChanged());
  EXPECT_STREQ(compound.GetClassName(), "TVISUALNODE");
}

TEST_F(VisualNodeTest, HiddenNodeDrawsNothingAndKeepsChanged) {
  TCompoundVisual compound(nullptr, true);
  AddProbes(compound, 2);
  TVisualSwitch node(nullptr, true);
  AddProbes(node, 2);
  compound.Hide();
  node.Hide();
  compound.Draw(TVector3(), nullptr);
  node.Draw(TVector3(), nullptr);
  EXPECT_TRUE(log.empty());
  // The flag survives a draw that was skipped, so the pending change is not lost while the node is
  // hidden.
  EXPECT_TRUE(compound.IsChanged());
  EXPECT_TRUE(node.IsChanged());
  node.Show();
  node.Draw(TVector3(), nullptr);
  EXPECT_EQ(DrawnNames(), std::vector<std::string>{"c0"});
  EXPECT_FALSE(node.IsChanged());
}

TEST_F(VisualNodeTest, PositionAndHitTestAreRelativeToTheNode) {
  TVector3 at(10.0f, 5.0f, 0.0f);
  TCompoundVisual node(&at, false);
  EXPECT_EQ(node.GetPosition(), at);
  auto first = Probe("a", TVector3(2.0f, 1.0f, 0.0f));
  auto second = Probe("b", TVector3(7.0f, 7.0f, 0.0f));
  // The raw pointers stay valid after the moves below, because the node then owns the probes and
  // is alive to the end of the test.
  ProbeVisual* firstChild = first.get();
  ProbeVisual* secondChild = second.get();
  firstChild->hitX = 99.0f;
  // The first child can't be hit at the point used and the second can, so a hit requires the node
  // to go on after a miss.
  secondChild->hitX = 2.0f;
  node.AddChild(std::move(first));
  node.AddChild(std::move(second));
  // Once there are children, the position reported is the node's plus the first child's: 10 + 2
  // and 5 + 1. The second child has no part in it.
  EXPECT_EQ(node.GetPosition(), TVector3(12.0f, 6.0f, 0.0f));
  EXPECT_TRUE(node.HitTest(TVector3(12.0f, 6.0f, 0.0f)));
  ASSERT_EQ(firstChild->asked.size(), 1u);
  // The node takes off its own position before asking: (12, 6) minus (10, 5) is (2, 1).
  EXPECT_EQ(firstChild->asked[0], TVector3(2.0f, 1.0f, 0.0f));
  EXPECT_FALSE(node.HitTest(TVector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(VisualNodeTest, FlagsAndTimesReachEveryChild) {
  TCompoundVisual node(nullptr, true);
  AddProbes(node, 3);
  node.SetOnTop();
  node.SetChanged(false);
  node.SetStartTime(2.5f);
  node.SetRate(4.0f);
  EXPECT_TRUE(node.IsOnTop());
  // A compound is animated when a child is. All three probes say no here; below, setting one is
  // enough.
  EXPECT_FALSE(node.IsAnimated());
  for (int32_t i = 0; i < node.GetChildCount(); ++i) {
    auto* child = dynamic_cast<ProbeVisual*>(node.GetChild(i));
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsOnTop());
    EXPECT_FALSE(child->IsChanged());
    EXPECT_EQ(child->startTimes, std::vector<float>{2.5f});
    EXPECT_EQ(child->rates, std::vector<float>{4.0f});
  }
  dynamic_cast<ProbeVisual*>(node.GetChild(1))->animated = true;
  EXPECT_TRUE(node.IsAnimated());
  // The compound passes the start time on without keeping it, unlike a cycle.
  EXPECT_FLOAT_EQ(node.GetStartTime(), 0.0f);
}

TEST_F(VisualNodeTest, RemoveChildDeletesOnlyItsOwnChildren) {
  TCompoundVisual node(nullptr, true);
  AddProbes(node, 3);
  TVisual* middle = node.GetChild(1);
  // This probe lives on the stack and was never added. Deleting it because of the call below would
  // be an error, so the node must look for it among its children first.
  const ProbeVisual stranger(nullptr, true, "x", &log);
  node.RemoveChild(&stranger);
  EXPECT_EQ(node.GetChildCount(), 3);
  // The child is deleted here, so `middle` must not be used afterwards.
  node.RemoveChild(middle);
  EXPECT_EQ(node.GetChildCount(), 2);
  node.Draw(TVector3(), nullptr);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"c0", "c2"}));
  // The later child moved down to index 1, so index 2 is now outside and gives null, as a negative
  // index does.
  EXPECT_EQ(node.GetChild(2), nullptr);
  EXPECT_EQ(node.GetChild(-1), nullptr);
}

TEST_F(VisualNodeTest, ClonesOwnCopiesOfTheirChildrensPositions) {
  TVector3 shared(3.0f, 3.0f, 0.0f);
  TVisualSwitch source(nullptr, true);
  // This child borrows its position and the next one owns it. The clone must own a copy in both
  // cases, or it would move with objects it knows nothing about.
  source.AddChild(std::make_unique<ProbeVisual>(&shared, false, "a", &log));
  source.AddChild(Probe("b", TVector3(1.0f, 0.0f, 0.0f)));
  source.Select(1);
  TVector3 where(20.0f, 0.0f, 0.0f);
  std::unique_ptr<TVisual> clone = source.Clone(&where, true);
  auto* copy = dynamic_cast<TVisualSwitch*>(clone.get());
  ASSERT_NE(copy, nullptr);
  // The selection is not copied: the source stands at 1, the clone starts at 0.
  EXPECT_EQ(copy->GetSelectedIndex(), 0);
  ASSERT_EQ(copy->GetChildCount(), 2);
  // The sources are moved after cloning, so a position that was still shared would show up in the
  // checks below.
  shared = TVector3(50.0f, 50.0f, 0.0f);
  source.GetChild(1)->SetPosition(TVector3(9.0f, 9.0f, 0.0f));
  EXPECT_EQ(copy->GetChild(0)->GetPosition(), TVector3(3.0f, 3.0f, 0.0f));
  EXPECT_TRUE(copy->GetChild(0)->OwnsPosition());
  EXPECT_EQ(copy->GetChild(1)->GetPosition(), TVector3(1.0f, 0.0f, 0.0f));
  where.x = 99.0f;
  EXPECT_EQ(copy->GetPositionObject()->x, 20.0f);

  TVisualCycle cycle(nullptr, true, 3.0f, true);
  AddProbes(cycle, 4);
  cycle.SetStartTime(1.0f);
  // One second at rate 3 brings the source to frame 3. The clone takes over rate, once flag and
  // children, but begins at frame 0 with start time 0.
  cycle.Update(2.0f);
  std::unique_ptr<TVisual> cycleClone = cycle.Clone(&where, false);
  auto* cycleCopy = dynamic_cast<TVisualCycle*>(cycleClone.get());
  ASSERT_NE(cycleCopy, nullptr);
  EXPECT_EQ(cycleCopy->GetFrame(), 0);
  EXPECT_FLOAT_EQ(cycleCopy->GetStartTime(), 0.0f);
  EXPECT_FLOAT_EQ(cycleCopy->GetRate(), 3.0f);
  EXPECT_TRUE(cycleCopy->IsOnce());
  EXPECT_EQ(cycleCopy->GetChildCount(), 4);
  EXPECT_EQ(cycleCopy->GetPositionObject(), &where);
}

TEST_F(VisualNodeTest, AChangedViewMarksTheDrawnSubtreeChanged) {
  auto display = std::make_unique<testing_display::RecordingDisplay>();
  // The map view takes over the display, so this pointer is good only until Destroy is called at
  // the end.
  testing_display::RecordingDisplay* recorder = display.get();
  TMapView::Create(std::move(display));
  TVisualSwitch node(nullptr, true);
  AddProbes(node, 2);
  // The flag is cleared in the children too, so one found set later was set by the draw.
  node.SetChanged(false);
  recorder->SetViewChanged(false);
  node.Draw(TVector3(), nullptr);
  // Child 1 is not the selected one. With an unchanged view, drawing the switch leaves it alone.
  EXPECT_FALSE(node.GetChild(1)->IsChanged());
  recorder->SetViewChanged(true);
  node.Draw(TVector3(), nullptr);
  // The drawn child was drawn (our probe keeps the flag), the others marked.
  EXPECT_TRUE(node.GetChild(1)->IsChanged());
  EXPECT_FALSE(node.IsChanged());
  // The map view is shared by the whole program. Left in place, it would go on affecting draws in
  // later tests.
  TMapView::Destroy();
}

TEST(Visual, SharedPositionsMoveWithTheirOwnerOnly) {
  TVector3 owner(1.0f, 2.0f, 3.0f);
  TNullVisual shared(&owner, false);
  shared.SetChanged(false);
  // A borrowed position can't be set through the visual: the call changes neither the owner nor
  // the changed flag.
  shared.SetPosition(TVector3(9.0f, 9.0f, 9.0f));
  EXPECT_EQ(owner, TVector3(1.0f, 2.0f, 3.0f));
  EXPECT_FALSE(shared.IsChanged());
  // A move of the owner is seen at once, because the visual reads through the pointer.
  owner.x = 5.0f;
  EXPECT_EQ(shared.GetPosition().x, 5.0f);

  // Owning means copying at construction: this visual starts at (5, 2, 3) and no longer follows
  // the owner.
  TNullVisual owned(&owner, true);
  owned.SetChanged(false);
  owned.SetPosition(TVector3(9.0f, 8.0f, 7.0f));
  EXPECT_EQ(owned.GetPosition(), TVector3(9.0f, 8.0f, 7.0f));
  EXPECT_EQ(owner.x, 5.0f);
  EXPECT_TRUE(owned.IsChanged());
  EXPECT_EQ(owned.GetDrawPosition(TVector3(1.0f, 1.0f, 1.0f)), TVector3(10.0f, 9.0f, 8.0f));
}

TEST(Visual, BaseFlagsAndCloneOfTheNullVisual) {
  TNullVisual visual(nullptr, true);
  EXPECT_FALSE(visual.IsHidden());
  EXPECT_FALSE(visual.IsOnTop());
  EXPECT_TRUE(visual.GetRenderFlag());
  EXPECT_TRUE(visual.IsChanged());
  EXPECT_FALSE(visual.IsAnimated());
  EXPECT_FALSE(visual.HitTest(TVector3()));
  EXPECT_EQ(visual.GetPosition(), TVector3());
  visual.Hide();
  // Cleared while hidden, so the flag found set afterwards must come from Show, which asks for a
  // new draw.
  visual.SetChanged(false);
  visual.Show();
  EXPECT_FALSE(visual.IsHidden());
  EXPECT_TRUE(visual.IsChanged());
  TVector3 there(1.0f, 2.0f, 0.0f);
  std::unique_ptr<TVisual> clone = visual.Clone(&there, false);
  EXPECT_TRUE(clone->IsOfClass(TNullVisual::kClassName));
  EXPECT_EQ(clone->GetPositionObject(), &there);
}

}  // namespace
