// The shot preview of the battle screen as a player meets it: in orders
// mode, holding the right button on the map draws the line that the
// selected unit's shot would fly and tints what it would hit; letting go
// takes it away. The label of a terrain attack, and the dialogue that asks
// whether the turn is finished.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/mouse.h"
#include "battle_screens.h"
#include "display/image/png_image.h"
#include "platform/window.h"
#include "screens/game_screen.h"
#include "screens/shot_preview.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "support/process_state.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/game_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;

constexpr uint32_t kShiftKey = 16;

using battle_screens::TwoTurnGame;

// The shipped interface with the display's own visuals, so that the line's
// markers are built as a player sees them.
testing_screens::HarnessSetup ShippedLook() {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.harnessPictures = false;
  return setup;
}

class GameScreenPreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TwoTurnGame(); }

  void SetUp() override {
    ASSERT_TRUE(battle_screens::OpenSecondTurn(harness_, TwoTurnGame()));
    screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
    harness_.Press('O');
    harness_.Frame();
    ASSERT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  }

  static TBattleSession& Session() { return *TGame::Instance()->GetSession(); }

  // Steps through the player's units with the tab key to the first that
  // matches; null when none does.
  const Combatant* SelectUnit(const std::function<bool(const Combatant&)>& wanted) {
    for (int32_t i = 0; i < Session().GetCombatantList().Count(); ++i) {
      harness_.Press('\t');
      harness_.Frame();
      const Combatant* unit = Session().GetCombatantList().GetSelected();
      if (unit != nullptr && wanted(*unit)) return unit;
    }
    return nullptr;
  }

  static bool Lobs(const Combatant& unit) {
    return unit.GetWeapon() != nullptr && unit.GetWeapon()->IsRanged() && unit.GetWeapon()->IsAffectedByGravity();
  }
  static bool ShootsStraight(const Combatant& unit) {
    return unit.GetWeapon() != nullptr && unit.GetWeapon()->IsRanged() && !unit.GetWeapon()->IsAffectedByGravity() &&
           !unit.GetType().IsWarpGunnerType() && !unit.GetType().IsPsykerType();
  }

  // The right button goes down over the world point and stays down for a
  // frame.
  void HoldRightAt(const TVector3& point) {
    harness_.MoveMouseToWorld(point);
    const TMouse& mouse = *GetMouse();
    harness_.Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(mouse.GetX(), mouse.GetY()));
    harness_.Frame();
  }
  void ReleaseRight() {
    const TMouse& mouse = *GetMouse();
    harness_.Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(mouse.GetX(), mouse.GetY()));
    harness_.Frame();
  }

  // The pieces a preview of these stretches must show.
  static std::size_t ExpectedPieces(const TShotPreview& preview, bool lobbed) {
    std::size_t pieces = 0;
    for (const TShotPreview::TSegment& stretch : preview.GetStretches()) {
      pieces += lobbed ? static_cast<std::size_t>(TShotPreview::CurvePieceCount(stretch.first, stretch.second)) : 1u;
    }
    return pieces;
  }

  ScreenHarness harness_{ShippedLook()};
  TGameScreen* screen_ = nullptr;
};

TEST_F(GameScreenPreviewTest, AStraightShotAtAUnitIsOneLineToItAndTintsItUntilTheButtonIsLetGo) {
  const Combatant* shooter = SelectUnit(ShootsStraight);
  ASSERT_NE(shooter, nullptr);
  // The nearest other unit of the player is the target.
  const Combatant* target = nullptr;
  const TCombatantList& units = Session().GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit == shooter || unit->IsDestroyed()) continue;
    if (target == nullptr ||
        unit->Position().DistanceTo(shooter->Position()) < target->Position().DistanceTo(shooter->Position())) {
      target = unit;
    }
  }
  ASSERT_NE(target, nullptr);
  HoldRightAt(target->Position());
  EXPECT_TRUE(screen_->IsRightHeld());
  const TShotPreview* preview = screen_->GetShotPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_FALSE(preview->GetStretches().empty());
  EXPECT_LE(preview->GetStretches().size(), static_cast<std::size_t>(TShotPreview::kMaxStretches));
  // One marker a stretch, from the muzzle on.
  EXPECT_EQ(preview->GetPieces().size(), preview->GetStretches().size());
  EXPECT_EQ(screen_->GetPreviewMarkerCount(), static_cast<int32_t>(preview->GetPieces().size()));
  // Only a thrown round shows its spread.
  EXPECT_TRUE(screen_->GetSpreadEdges().empty());
  EXPECT_EQ(screen_->GetEdgeMarkerCount(), 0);
  const TVector3 muzzle = preview->GetStretches().front().first;
  EXPECT_NEAR(muzzle.z, shooter->GetWeapon()->GetFiringHeight(), 0.001f);
  EXPECT_LT(std::hypot(muzzle.x - shooter->Position().x, muzzle.y - shooter->Position().y), 1.0f);
  // The shot stops at the first thing in its way: the target, unless
  // something stands between.
  TGameObject* hit = screen_->GetPreviewHit();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit, preview->GetHit());
  EXPECT_LE(muzzle.DistanceTo(preview->GetStretches().back().second), muzzle.DistanceTo(target->Position()) + 1.0f);

  ReleaseRight();
  EXPECT_FALSE(screen_->IsRightHeld());
  EXPECT_EQ(screen_->GetShotPreview(), nullptr);
  EXPECT_EQ(screen_->GetPreviewMarkerCount(), 0);
  EXPECT_EQ(screen_->GetPreviewHit(), nullptr);
}

TEST_F(GameScreenPreviewTest, ALobbedShotIsDrawnInCurvedPiecesEvenOverAShortWay) {
  const Combatant* shooter = SelectUnit(Lobs);
  ASSERT_NE(shooter, nullptr);
  // Two squares off, on open ground: an opportunity attack aims at the point.
  ASSERT_TRUE(harness_.ClickElement("FireOp"));
  HoldRightAt(TVector3(shooter->Position().x + 1.5f, shooter->Position().y + 1.5f, 0.0f));
  const TShotPreview* preview = screen_->GetShotPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_FALSE(preview->GetStretches().empty());
  EXPECT_LE(preview->GetStretches().size(), static_cast<std::size_t>(TShotPreview::kMaxStretches));
  EXPECT_GE(preview->GetPieces().size(), static_cast<std::size_t>(TShotPreview::kMinCurvePieces));
  EXPECT_EQ(preview->GetPieces().size(), ExpectedPieces(*preview, true));
  EXPECT_EQ(screen_->GetPreviewMarkerCount(), static_cast<int32_t>(preview->GetPieces().size()));
  // The throw's spread: a flight at each of its edges, in fainter markers
  // of their own, from the same muzzle.
  ASSERT_GT(shooter->GetAccuracy(), 0.0f);
  const auto& edges = screen_->GetSpreadEdges();
  ASSERT_EQ(edges.size(), 2u);
  std::size_t edgePieces = 0;
  for (const std::unique_ptr<TShotPreview>& edge : edges) {
    ASSERT_FALSE(edge->GetPieces().empty());
    EXPECT_EQ(edge->GetPieces().size(), ExpectedPieces(*edge, true));
    EXPECT_LT(edge->GetPieces().front().first.DistanceTo(preview->GetPieces().front().first), 0.05f);
    edgePieces += edge->GetPieces().size();
  }
  EXPECT_EQ(screen_->GetEdgeMarkerCount(), static_cast<int32_t>(edgePieces));
  // Each stretch's pieces join up into one curve from its start.
  const auto& pieces = preview->GetPieces();
  std::size_t next = 0;
  for (const TShotPreview::TSegment& stretch : preview->GetStretches()) {
    const auto n = static_cast<std::size_t>(TShotPreview::CurvePieceCount(stretch.first, stretch.second));
    ASSERT_LE(next + n, pieces.size());
    EXPECT_LT(pieces[next].first.DistanceTo(stretch.first), 0.001f);
    for (std::size_t k = next + 1; k < next + n; ++k) EXPECT_LT(pieces[k].first.DistanceTo(pieces[k - 1].second), 0.001f);
    next += n;
  }
  // Let go, the edges go with the line.
  ReleaseRight();
  EXPECT_TRUE(screen_->GetSpreadEdges().empty());
  EXPECT_EQ(screen_->GetEdgeMarkerCount(), 0);
}

TEST_F(GameScreenPreviewTest, ThePreviewIsOnlyForTheOrders) {
  const Combatant* shooter = SelectUnit(ShootsStraight);
  ASSERT_NE(shooter, nullptr);
  const TVector3 aim(shooter->Position().x + 2.0f, shooter->Position().y, 0.0f);
  ASSERT_TRUE(harness_.ClickElement("FireOp"));
  HoldRightAt(aim);
  ASSERT_NE(screen_->GetShotPreview(), nullptr);
  ReleaseRight();
  ASSERT_TRUE(harness_.ClickElement("Results"));
  harness_.Frame();
  ASSERT_EQ(screen_->GetMode(), TGameScreen::kResults);
  HoldRightAt(aim);
  EXPECT_EQ(screen_->GetShotPreview(), nullptr);
  EXPECT_EQ(screen_->GetPreviewMarkerCount(), 0);
}

TEST_F(GameScreenPreviewTest, ATerrainAttackShowsTheEnduranceAndTheChanceBesideTheTarget) {
  const Combatant* shooter = SelectUnit(ShootsStraight);
  ASSERT_NE(shooter, nullptr);
  const TVector3 aim(shooter->Position().x + 1.5f, shooter->Position().y + 1.5f, 0.0f);
  // A direct attack of a ranged weapon has no label.
  HoldRightAt(aim);
  EXPECT_EQ(screen_->GetHitChanceText(), "");
  ReleaseRight();

  ASSERT_TRUE(harness_.ClickElement("FireTerrain"));
  HoldRightAt(aim);
  const TGameObject* hit = screen_->GetPreviewHit();
  ASSERT_NE(hit, nullptr);
  ASSERT_EQ(hit->TypeName(), "MapTile");
  const float damage = shooter->GetWeapon()->DamageAt(shooter->Position().DistanceTo(hit->Position()));
  const std::string label = HitChanceText(hit->GetStrength(), damage);
  EXPECT_EQ(screen_->GetHitChanceText(), label);
  EXPECT_TRUE(harness_.Drew(label));
  ReleaseRight();
  EXPECT_EQ(screen_->GetHitChanceText(), "");
  EXPECT_FALSE(harness_.Drew(label));
}

TEST(HitChanceTextTest, EnduranceAndChanceInWholeNumbersWithinNoneAndCertain) {
  struct TCase {
    float endurance;
    float damage;
    const char* text;
  };
  const TCase cases[] = {
      {40.0f, 160.0f / 3.0f, "40(75%)"},  // 1.5 x 53.3 - 40 is three quarters of 53.3
      {40.0f, 20.0f, "40(0%)"},           // below nothing
      {10.0f, 100.0f, "10(100%)"},        // above certain
      {30.0f, 30.0f, "30(50%)"},
      {25.0f, 0.0f, "25(0%)"},            // no damage, no chance
  };
  for (const TCase& c : cases) EXPECT_EQ(HitChanceText(c.endurance, c.damage), c.text) << c.endurance;
}

TEST_F(GameScreenPreviewTest, TheFinishConfirmationTakesEveryClickAndFinishesOnlyWhenConfirmed) {
  const Combatant* shooter = SelectUnit(ShootsStraight);
  ASSERT_NE(shooter, nullptr);
  screen_->ShowFinishConfirmation();
  screen_->ShowFinishConfirmation();
  harness_.Frame();
  ASSERT_TRUE(screen_->IsConfirmationShown());
  EXPECT_TRUE(harness_.Drew("Finish turn"));
  EXPECT_TRUE(harness_.Drew("Cancel"));
  // One dialogue however often it was asked for.
  int32_t dialogues = 0;
  for (std::size_t i = 0; i < screen_->ChildCount(); ++i) {
    dialogues += screen_->ChildAt(i)->GetName() == TGameScreen::kConfirmationName ? 1 : 0;
  }
  EXPECT_EQ(dialogues, 1);
  // The map takes no click meanwhile: a press on the map beside the dialogue.
  TWidget* dialogue = screen_->FindByName(TGameScreen::kConfirmationName);
  ASSERT_NE(dialogue, nullptr);
  TVector3 beside(shooter->Position().x + 2.0f, shooter->Position().y, 0.0f);
  for (const float away : {2.0f, 4.0f, 6.0f, -4.0f, -6.0f}) {
    beside = TVector3(shooter->Position().x + away, shooter->Position().y - away / 2.0f, 0.0f);
    harness_.MoveMouseToWorld(beside);
    if (!dialogue->IsUnderMouse()) break;
  }
  ASSERT_FALSE(dialogue->IsUnderMouse());
  HoldRightAt(beside);
  EXPECT_FALSE(screen_->IsRightHeld());
  EXPECT_EQ(screen_->GetShotPreview(), nullptr);
  ReleaseRight();

  ASSERT_TRUE(harness_.ClickElement("CancelFinish"));
  harness_.Frame();
  EXPECT_FALSE(screen_->IsConfirmationShown());
  EXPECT_EQ(screen_->FindByName(TGameScreen::kConfirmationName), nullptr);
  EXPECT_FALSE(screen_->IsFinishPending());
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);

  screen_->ShowFinishConfirmation();
  harness_.Frame();
  ASSERT_TRUE(harness_.ClickElement("ConfirmFinish"));
  EXPECT_TRUE(screen_->IsFinishPending());
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), "Send Orders Screen");
}

// The frame the player sees, on each display, while he holds shift and the
// right button beside his selected unit: the orange line of the shot and
// the label of the terrain it would strike must stand out. With
// DVX_TEST_SHOTS naming a folder the picture is kept there to be looked at.
class GameScreenPreviewLookTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { TwoTurnGame(); }
};

TEST_P(GameScreenPreviewLookTest, TheLineOfTheShotAndTheLabelArePlainToSee) {
  TTempFolder shots;
  const std::string shot = (shots.Path() / "preview.png").string();
  std::string label;
  {
    const TProcessStateGuard kept;
    setenv("DVX_SCREENSHOT", shot.c_str(), 1);
    testing_screens::HarnessSetup setup = ShippedLook();
    setup.fixedFonts = false;
    setup.userSettings += std::string("  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = ") + GetParam() + "\n";
    ScreenHarness harness(setup);
    ASSERT_TRUE(battle_screens::OpenSecondTurn(harness, TwoTurnGame()));
    harness.Press('\t');
    harness.Press('O');
    harness.Frame(2);
    const Combatant* unit = TGame::Instance()->GetSession()->GetCombatantList().GetSelected();
    ASSERT_NE(unit, nullptr);
    auto* screen = dynamic_cast<TGameScreen*>(&harness.Screen());
    ASSERT_NE(screen, nullptr);
    harness.KeyDown(kShiftKey);
    // Away from the squad: a shot at its other units would strike one of them.
    harness.MoveMouseToWorld(TVector3(unit->Position().x + 3.0f, unit->Position().y + 2.0f, 0.0f));
    const TMouse& mouse = *GetMouse();
    harness.Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(mouse.GetX(), mouse.GetY()));
    harness.Frame(2);
    ASSERT_NE(screen->GetShotPreview(), nullptr);
    label = screen->GetHitChanceText();
    EXPECT_NE(label, "");
  }
  TPngImage picture;
  ASSERT_TRUE(picture.Load(shot));
  if (const char* keep = std::getenv("DVX_TEST_SHOTS")) {
    std::filesystem::copy_file(shot, std::filesystem::path(keep) / (std::string("preview-") + GetParam() + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The bright orange of the line's core, in either channel order.
  int32_t orange = 0;
  for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
    for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
      const int32_t a = picture.GetChannel(x, y, 0);
      const int32_t g = picture.GetChannel(x, y, 1);
      const int32_t b = picture.GetChannel(x, y, 2);
      const bool hot = (a > 200 && b < 90) || (b > 200 && a < 90);
      if (hot && g > 60 && g < 170) ++orange;
    }
  }
  EXPECT_GT(orange, 60) << label;
}

INSTANTIATE_TEST_SUITE_P(Displays, GameScreenPreviewLookTest, ::testing::Values("DIRECTDRAW_2D", "DD8_3D"));

}  // namespace
