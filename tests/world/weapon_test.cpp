/*
 * Checks weapon records, ammunition, aiming and firing against tables worked out by hand. A test
 * builds a record text, has the fixture parse it into its list, and usually constructs a weapon on
 * the type it gets back. Tests that fire first register makers that build a recording shot object,
 * then inspect the shots the weapon is holding. Those makers are shared static state, so the scope
 * object that sets them has to exist before the first shot and clears them when it goes. Expected
 * directions for lobbed shots come from a separate restatement of the angle search, so the weapon
 * is not compared with its own arithmetic.
 */
#include "world/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "display/bounding_box.h"
#include "support/temp_folder.h"
#include "world/object_list.h"
#include "world/shot_makers.h"
#include "world/volume.h"
#include "world/world_effects.h"

namespace {

// A weapon record text with the main keys and any extra lines.
std::string Record(const std::string& name, float range, float speed, float damage, float blast,
                   int32_t ammunition, const std::string& extra = "") {
  // std::to_string writes a float with six decimals, so 12 becomes "12.000000" and the tiny range
  // 0.00005 used in the damage table still arrives as "0.000050". The text ends in a newline,
  // which lets records be joined; an extra text needs its own newline for the same reason.
  return "[" + name + "]\nRace = grey\nWeapon Range = " + std::to_string(range) +
         "\nWeapon Speed = " + std::to_string(speed) + "\nDamage = " + std::to_string(damage) +
         "\nExplosive Radius = " + std::to_string(blast) + "\nDamage Effect = Bolt\nAmmunition = " +
         std::to_string(ammunition) + "\n" + extra;
}

// One record read from a "Weapon Data" text, kept alive by the list.
class WeaponFixture : public ::testing::Test {
 protected:
  // The text must hold at least one section, since the first entry is dereferenced. The list's
  // content is replaced on the next call, so use the returned reference before loading again.
  // EXPECT_GT is used because gtest's ASSERT macros only work in functions returning void.
  const TWeaponType& Load(const std::string& records) {
    list_.Load("", "# weapons\n[Weapon Data]\n" + records);
    EXPECT_GT(list_.Count(), 0);
    return *list_.At(0);
  }

  TTempFolder folder_;
  TWeaponTypeList list_;
};

// A shot object that remembers how it was made and what happened to it.
class TTestShot : public TGameObject {
 public:
  TTestShot(const TVector3& position, const TVector3& direction, float time, float damage, float radius,
            uint8_t flag, bool explosion)
      : TGameObject(position), direction(direction), time(time), damage(damage), radius(radius), flag(flag),
        explosion(explosion) {
    auto volume = std::make_unique<TCompoundVolume>();
    // The sphere is given the address of this object's own position, a zero offset and a radius of
    // 0.1. That extent is what lets a test shot act as an obstacle in the blocked-muzzle test.
    volume->Add(std::make_unique<TSphereVolume>(&Position(), TVector3(), 0.1f));
    SetLofVolume(std::move(volume));
  }
  // One class plays both roles, so tests tell a blast from a projectile by the explosion field.
  std::string_view TypeName() const override { return explosion ? "Explosion" : "Projectile"; }
  // Nothing moves; only the time is kept, so a test can see up to which moment the shot was
  // advanced.
  void Update(float t) override { updatedTo = t; }
  std::unique_ptr<TGameObjectRecord> MakeRecord() const override { return nullptr; }
  bool TakeDamage(float) override { return false; }
  bool IsDestroyed() const override { return destroyed; }
  float GetCreationTime() const override { return time; }

  TVector3 direction;
  float time;
  float damage;
  float radius;
  uint8_t flag;
  bool explosion;
  // Set by hand in the release test to play a shot that ended while still held.
  bool destroyed = false;
  // Negative until the first update, which no test time can be mistaken for.
  float updatedTo = -1.0f;
  // Not owned. It stays null until the registered adopter writes the receiving list here.
  TObjectList* adoptedBy = nullptr;
};

// A list that can be created directly. It serves as the map of obstacles in one test and as the
// world that receives shots in another.
class TTestList : public TObjectList {
 public:
  std::string_view ElementTypeName() const override { return "MapTile"; }
};

// Registers shot makers for one test and removes them afterwards.
class TShotMakerScope {
 public:
  TShotMakerScope() {
    // Projectiles get zero damage, radius and flag because the tests read those three only from
    // explosions.
    TShotMakers::SetProjectileMaker([](const TWeaponType&, const TVector3& start, const TVector3& direction,
                                       float t) -> std::unique_ptr<TGameObject> {
      return std::make_unique<TTestShot>(start, direction, t, 0.0f, 0.0f, 0, false);
    });
    // Takes the first path entry as the shot's direction, so it must not be reached with an empty
    // path. FireAlong has to stop before this point in that case, and its test fires an empty path
    // to check it.
    TShotMakers::SetPathProjectileMaker(
        [](const TWeaponType&, const TVector3& start, float t, const std::vector<TVector3>& path,
           const std::vector<float>&) -> std::unique_ptr<TGameObject> {
          return std::make_unique<TTestShot>(start, path.front(), t, 0.0f, 0.0f, 0, false);
        });
    // The maker receives damage, radius, then time, while the shot's constructor wants time first,
    // so the arguments are reordered here. All of these are floats, and a mix-up would compile.
    TWorldEffects::SetExplosionMaker([](const TVector3& position, float damage, float radius, float time,
                                        uint8_t flag) -> std::unique_ptr<TGameObject> {
      return std::make_unique<TTestShot>(position, TVector3(), time, damage, radius, flag, true);
    });
    // The cast is unchecked and holds only because the makers registered above build nothing but
    // TTestShot.
    TShotMakers::SetShotAdopter(
        [](TGameObject& shot, TObjectList& list) { static_cast<TTestShot&>(shot).adoptedBy = &list; });
  }
  // Runs even when an ASSERT leaves the test early, so these makers do not carry over into the
  // next test.
  ~TShotMakerScope() {
    TShotMakers::SetProjectileMaker(nullptr);
    TShotMakers::SetPathProjectileMaker(nullptr);
    TWorldEffects::SetExplosionMaker(nullptr);
    TShotMakers::SetShotAdopter(nullptr);
  }
};

// The index must be below HeldShotCount, which is why callers check the count with ASSERT first.
// The unchecked cast relies on the shot having come from the makers of TShotMakerScope.
const TTestShot& Shot(const TWeapon& weapon, int32_t index) {
  return static_cast<const TTestShot&>(*weapon.HeldShot(index));
}

// ---------------------------------------------------------------------------
// Records

TEST_F(WeaponFixture, ReadsACompleteRecord) {
  const TWeaponType& type = Load(Record("Bolter", 12.0f, 100.0f, 20.0f, 1.5f, 30, "AmmoPerShot = 3\n"));
  EXPECT_EQ(type.GetName(), "Bolter");
  // The visual name is the race followed by "Visual".
  EXPECT_EQ(type.GetVisualName(), "greyVisual");
  EXPECT_FLOAT_EQ(type.GetRange(), 12.0f);
  EXPECT_FLOAT_EQ(type.GetSpeed(), 10.0f);  // 100 per turn of 10 time units
  EXPECT_FLOAT_EQ(type.GetDamage(), 20.0f);
  EXPECT_FLOAT_EQ(type.GetExplosiveRadius(), 1.5f);
  EXPECT_EQ(type.GetDamageEffect(), "Bolt");
  EXPECT_EQ(type.GetAmmunition(), 30);
  EXPECT_EQ(type.GetAmmoPerShot(), 3);
  // The record has no FiringHeight line, so this is the default; many muzzle heights further down
  // rest on it.
  EXPECT_FLOAT_EQ(type.GetFiringHeight(), 0.75f);
  EXPECT_FALSE(type.IsAffectedByGravity());
  EXPECT_FLOAT_EQ(type.GetIntegrity(), 1.0f);
  EXPECT_FALSE(type.HasNoBlast());
  EXPECT_FALSE(type.IsWarp());
}

TEST_F(WeaponFixture, CountsFromTheFileStayWithinBounds) {
  // A unit file from elsewhere may claim any count; a weapon holding it must
  // still report its rounds as an int.
  struct TCase {
    int32_t ammunition;
    int32_t perShot;
    int32_t heldAmmunition;
    int32_t heldPerShot;
  };
  // Counts are held between 0 and 1000000. Rounds are kept as a float, and 2147483647 as a float
  // becomes 2147483648, one more than an int32_t can hold, whereas 1000000 is exact. A negative
  // AmmoPerShot becomes 0, not the 1 used when the key is absent.
  for (const TCase& c : {TCase{30, 3, 30, 3}, TCase{2147483647, 2147483647, 1000000, 1000000},
                         TCase{-5, -1, 0, 0}}) {
    const TWeaponType& type =
        Load(Record("Bolter", 12.0f, 100.0f, 20.0f, 1.5f, c.ammunition, "AmmoPerShot = " + std::to_string(c.perShot)));
    EXPECT_EQ(type.GetAmmunition(), c.heldAmmunition) << c.ammunition;
    EXPECT_EQ(type.GetAmmoPerShot(), c.heldPerShot) << c.perShot;
    const TWeapon weapon(type);
    EXPECT_EQ(weapon.GetAmmunition(), c.heldAmmunition) << c.ammunition;
  }
}

TEST_F(WeaponFixture, AnIncompleteRecordStopsAtTheFirstMissingKey) {
  // No "Explosive Radius": damage is read, the keys after it are not, and the
  // race does not name the visual group.
  const TWeaponType& type = Load("[Stub]\nRace = marn\nWeapon Range = 5\nWeapon Speed = 50\nDamage = 7\n"
                                 "Damage Effect = Bullet\nAmmunition = 9\n");
  EXPECT_EQ(type.GetVisualName(), "Visual");
  EXPECT_FLOAT_EQ(type.GetDamage(), 7.0f);
  // The line is there in the text, yet the value stays empty: keys are fetched in a fixed order,
  // and the position of a line in the record does not matter.
  EXPECT_EQ(type.GetDamageEffect(), "");
  EXPECT_EQ(type.GetAmmunition(), 0);
  // Speed comes before the gap, so it is read and converted as usual: 50 per turn gives 5 per time
  // unit.
  EXPECT_FLOAT_EQ(type.GetSpeed(), 5.0f);
  EXPECT_EQ(type.GetAmmoPerShot(), 1);

  // A complete record without "Race".
  list_.Load("", "[Weapon Data]\n[Bare]\nWeapon Range = 5\nWeapon Speed = 50\nDamage = 7\n"
                 "Explosive Radius = 0\nDamage Effect = Bullet\nAmmunition = 9\n");
  EXPECT_EQ(list_.At(0)->GetVisualName(), "Visual");
  // An explosive radius of 0 is what makes a weapon count as having no blast.
  EXPECT_TRUE(list_.At(0)->HasNoBlast());
}

TEST_F(WeaponFixture, GravityAndIntegrity) {
  struct Case {
    std::string name;
    std::string extra;
    bool gravity;
    float integrity;
  };
  // The names "Goo Spitter" and "Grenadier" bring gravity with them: an explicit "no" does not
  // take it from the Goo Spitter, and the Grenadier needs no key. Mortar gets it from the key
  // alone. Integrity stays 1 unless the gravity key is present, whichever answer that key gives.
  const std::vector<Case> cases = {
      {"Goo Spitter", "Affected By Gravity = no\n", true, 1.0f},
      {"Grenadier", "", true, 1.0f},
      {"Mortar", "Affected By Gravity = YES\nIntegrity = 4\n", true, 4.0f},
      // Integrity counts only beside an "Affected By Gravity" key.
      {"Rifle", "Integrity = 4\n", false, 1.0f},
      {"Rifle", "Affected By Gravity = NO\nIntegrity = 2\nFiringHeight = 1.3\n", false, 2.0f},
  };
  for (const Case& c : cases) {
    const TWeaponType& type = Load(Record(c.name, 10, 100, 5, 0, 5, c.extra));
    EXPECT_EQ(type.IsAffectedByGravity(), c.gravity) << c.name << " " << c.extra;
    EXPECT_FLOAT_EQ(type.GetIntegrity(), c.integrity) << c.name << " " << c.extra;
  }
  // Each pass replaced the list, so entry 0 is now the last case, the only one with a
  // FiringHeight.
  EXPECT_FLOAT_EQ(list_.At(0)->GetFiringHeight(), 1.3f);
}

TEST_F(WeaponFixture, ListReadsUnitEntriesThenWeaponRecords) {
  // "Version Info" stands before "[Unit Data]" and must not become an entry, otherwise the count
  // below would be 5.
  const std::string units = "# units\n[Version Info]\nVersion = 1\n[Unit Data]\n" + Record("Grunt", 12, 200, 20, 0, 40) +
                            Record("Grenadier", 10, 100, 60, 2, 8);
  list_.Load(units, "# weapons\n[Weapon Data]\n" + Record("Shrapnel", 4, 150, 10, 0, 0) +
                        Record("Grunt", 1, 1, 1, 0, 1));
  ASSERT_EQ(list_.Count(), 4);
  // Counts the entries from the weapon text alone. They follow the unit entries, so here they are
  // at 2 and 3.
  EXPECT_EQ(list_.WeaponDataCount(), 2);
  EXPECT_EQ(list_.At(0)->GetName(), "Grunt");
  EXPECT_EQ(list_.At(2)->GetName(), "Shrapnel");
  // With four entries, index 4 is the first past the end; indexes outside the list give null.
  EXPECT_EQ(list_.At(4), nullptr);
  EXPECT_EQ(list_.At(-1), nullptr);
  // The first record of a name wins.
  EXPECT_FLOAT_EQ(list_.Find("Grunt")->GetDamage(), 20.0f);
  EXPECT_EQ(list_.Find("grunt"), nullptr);
  EXPECT_EQ(list_.Find("Laser"), nullptr);

  // Loading replaces the earlier content: the two unit entries remain two instead of adding to the
  // four, and an empty weapon text contributes none.
  list_.Load(units, "");
  EXPECT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.WeaponDataCount(), 0);
}

TEST_F(WeaponFixture, StopKinds) {
  struct Case {
    std::string name;
    bool stoppedByWall;
    bool stoppedByField;
  };
  // Lobbed weapons answer to "wall" and the plain Grunt to "forceField", while the missile, spike
  // and warp names answer to neither.
  const std::vector<Case> cases = {
      {"Missile Tank", false, false}, {"Spiker", false, false},   {"Warp Gunner", false, false},
      {"Grenadier", true, false},     {"Goo Spitter", true, false}, {"Grunt", false, true},
  };
  for (const Case& c : cases) {
    const TWeaponType& type = Load(Record(c.name, 10, 100, 5, 0, 5));
    EXPECT_EQ(type.IsTypeKind("wall"), c.stoppedByWall) << c.name;
    EXPECT_EQ(type.IsTypeKind("forceField"), c.stoppedByField) << c.name;
  }
}

TEST_F(WeaponFixture, KindTests) {
  // Which kind test holds for each record name; names match exactly.
  struct Case {
    std::string name;
    const char* kind;  // "" for none
  };
  const std::vector<Case> cases = {
      {"Grenadier", "grenade"}, {"Goo Spitter", "goo"},  {"Missile Tank", "missile"}, {"Spiker", "spike"},
      {"Warp Gunner", "warp"},  {"Psyker", "psychic"},   {"Grunt", ""},               {"grenadier", ""},
      {"Warp gunner", ""},      {"Missile", ""},
  };
  for (const Case& c : cases) {
    const TWeaponType& type = Load(Record(c.name, 10, 100, 5, 0, 5));
    // Copied into a std::string so that the comparisons below compare text; == on two const char
    // pointers would compare addresses.
    const std::string kind = c.kind;
    EXPECT_EQ(type.IsGrenade(), kind == "grenade") << c.name;
    EXPECT_EQ(type.IsGoo(), kind == "goo") << c.name;
    EXPECT_EQ(type.IsLobbing(), kind == "grenade" || kind == "goo") << c.name;
    // These records carry no gravity key, so the answer follows from the name.
    EXPECT_EQ(type.IsAffectedByGravity(), kind == "grenade" || kind == "goo") << c.name;
    EXPECT_EQ(type.IsMissile(), kind == "missile") << c.name;
    EXPECT_EQ(type.IsSpike(), kind == "spike") << c.name;
    EXPECT_EQ(type.IsWarp(), kind == "warp") << c.name;
    EXPECT_EQ(type.IsPsychic(), kind == "psychic") << c.name;
  }
}

// ---------------------------------------------------------------------------
// Ammunition

TEST_F(WeaponFixture, AmmunitionRoundsHalvesUp) {
  // A new weapon starts with a full magazine, here 10 rounds.
  TWeapon weapon(Load(Record("Rifle", 10, 100, 5, 0, 10)));
  EXPECT_EQ(weapon.GetAmmunition(), 10);
  EXPECT_TRUE(weapon.IsFull());
  weapon.SetAmmunition(2.4f);
  // Ammunition is stored as a fraction and rounded only when read as a count: 2.4 gives 2, and 2.5
  // gives 3.
  EXPECT_EQ(weapon.GetAmmunition(), 2);
  weapon.SetAmmunition(2.5f);
  EXPECT_EQ(weapon.GetAmmunition(), 3);
  EXPECT_FALSE(weapon.IsFull());
  weapon.SetAmmunition(40.0f);
  // The stored value itself is cut to the maximum, not just the rounded count.
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 10.0f);
}

TEST_F(WeaponFixture, SpendAmmunitionTable) {
  struct Case {
    float held;
    float amount;
    float result;
    float left;
  };
  // The result is the amount asked minus the rounds held. Positive means a shortfall: 3 held and 5
  // asked gives 2, with the magazine at 0. Negative means rounds remain: 8 held and 5 asked gives
  // -3, with 3 left. The held values stay below the maximum of 10, so setting them does not clip
  // them.
  const std::vector<Case> cases = {
      {3.0f, 5.0f, 2.0f, 0.0f},  {8.0f, 5.0f, -3.0f, 3.0f}, {5.0f, 5.0f, 0.0f, 0.0f},
      {0.0f, 4.0f, 4.0f, 0.0f},  {2.5f, 0.5f, -2.0f, 2.0f},
  };
  const TWeaponType& type = Load(Record("Rifle", 10, 100, 5, 0, 10));
  for (const Case& c : cases) {
    TWeapon weapon(type);
    weapon.SetAmmunition(c.held);
    EXPECT_FLOAT_EQ(weapon.SpendAmmunition(c.amount), c.result) << c.held << " - " << c.amount;
    EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), c.left) << c.held << " - " << c.amount;
  }
}

TEST_F(WeaponFixture, AddAndReloadStayWithinTheMaximum) {
  TWeapon weapon(Load(Record("Rifle", 10, 100, 5, 0, 4)));
  // The magazine starts at 4, so taking 10 would reach -6; it stops at 0.
  weapon.AddAmmunition(-10);
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 0.0f);
  EXPECT_FALSE(weapon.HasAmmunition());
  weapon.ReloadOne();
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 1.0f);
  weapon.AddAmmunition(2);
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 3.0f);
  // 3 + 9 would be 12 and is cut to the maximum of 4.
  weapon.AddAmmunition(9);
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 4.0f);
  weapon.ReloadOne();
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 4.0f);
  // A partly used round still reloads by one: 3.5 + 1 = 4.5, cut to 4.
  weapon.SetAmmunition(3.5f);
  weapon.ReloadOne();
  EXPECT_FLOAT_EQ(weapon.GetAmmunitionValue(), 4.0f);
}

TEST_F(WeaponFixture, AmmunitionFractionOfAnEmptyMaximumIsZero) {
  // With a maximum of 0, held divided by maximum would be 0 / 0, so the fraction has to be settled
  // before dividing.
  TWeapon none(Load(Record("Claw", 0, 0, 5, 0, 0)));
  EXPECT_FLOAT_EQ(none.AmmunitionFraction(), 0.0f);
  // The reader raises a negative count to 0, so this ends up as the same empty maximum.
  TWeapon negative(Load(Record("Odd", 5, 10, 5, 0, -3)));
  EXPECT_FLOAT_EQ(negative.AmmunitionFraction(), 0.0f);
  TWeapon rifle(Load(Record("Rifle", 10, 100, 5, 0, 8)));
  rifle.SetAmmunition(2.0f);
  EXPECT_FLOAT_EQ(rifle.AmmunitionFraction(), 0.25f);
}

TEST_F(WeaponFixture, CanFireTable) {
  struct Case {
    std::string record;
    float held;
    bool ignorePerShot;
    bool canFire;
  };
  // The held rounds are rounded before they are compared with the cost of a shot: 9.4 counts as 9
  // and is short of 10, 9.5 counts as 10 and is enough. With ignorePerShot even 0 held rounds pass
  // for the Psyker, whose maximum is 60, but not for the Dud, whose maximum is 0.
  const std::vector<Case> cases = {
      // Close combat only: range 0 and some damage, with or without rounds.
      {Record("Claw", 0, 0, 5, 0, 0), 0.0f, false, true},
      // A ranged weapon without a magazine never fires.
      {Record("Dud", 10, 100, 5, 0, 0), 0.0f, true, false},
      // Range 0 and no damage is no close-combat weapon.
      {Record("Nothing", 0, 0, 0, 0, 0), 0.0f, true, false},
      {Record("Psyker", 10, 0, 5, 0, 60, "AmmoPerShot = 10\n"), 9.4f, false, false},
      {Record("Psyker", 10, 0, 5, 0, 60, "AmmoPerShot = 10\n"), 9.5f, false, true},
      {Record("Psyker", 10, 0, 5, 0, 60, "AmmoPerShot = 10\n"), 0.0f, true, true},
  };
  for (const Case& c : cases) {
    TWeapon weapon(Load(c.record));
    // Needed because a new weapon is full; without it the Psyker at 9.4 would start from 60 and
    // could fire.
    weapon.SetAmmunition(c.held);
    EXPECT_EQ(weapon.CanFire(c.ignorePerShot), c.canFire) << c.record << c.held;
  }
}

TEST_F(WeaponFixture, DamageAtTable) {
  struct Case {
    std::string name;
    float range;
    float distance;
    float damage;
  };
  // A warp weapon's damage falls in a straight line to a quarter at full range: 4 * (1 - 0.75 * 5
  // / 10) = 2.5. The distance counts as no less than 0 and no more than the range. Range 0.00005
  // must be treated as no range: 3 / 0.00005 is 60000, which would otherwise be cut to full range
  // and give 1 instead of 4. The Grunt keeps full damage at any distance tried.
  const std::vector<Case> cases = {
      {"Warp Gunner", 10.0f, 5.0f, 2.5f},  {"Warp Gunner", 10.0f, 0.0f, 4.0f},
      {"Warp Gunner", 10.0f, 10.0f, 1.0f},
      // Beyond the range the shot keeps its quarter; a negative distance
      // gives no more than full damage.
      {"Warp Gunner", 10.0f, 30.0f, 1.0f}, {"Warp Gunner", 10.0f, -5.0f, 4.0f},
      // A warp weapon without range does not divide by it.
      {"Warp Gunner", 0.0f, 3.0f, 4.0f},   {"Warp Gunner", 0.00005f, 3.0f, 4.0f},
      {"Grunt", 10.0f, 30.0f, 4.0f},       {"Grunt", 0.0f, 3.0f, 4.0f},
  };
  for (const Case& c : cases) {
    TWeapon weapon(Load(Record(c.name, c.range, 100, 4, 0, 10)));
    const float damage = weapon.DamageAt(c.distance);
    // Catches a division by a zero range, which would show as infinity or NaN.
    EXPECT_TRUE(std::isfinite(damage));
    EXPECT_FLOAT_EQ(damage, c.damage) << c.name << " range " << c.range << " at " << c.distance;
  }
}

// ---------------------------------------------------------------------------
// Aiming

// A plain restatement of the ballistic search: launch from the muzzle over a
// horizontal distance d toward a target at the muzzle's height, for the angle
// a the shot covers d at t = d / (v cos a) and misses by its height there,
// |v sin a t - 4.9 / 2 t^2|.
double ReferenceMiss(double speed, double distance, double angle) {
  const double horizontal = speed * std::cos(angle);
  // Upright or backward angles never reach the target, so they count as an infinite miss. The high
  // search does get there: after 16 steps it stands at 1.585, past a right angle at about 1.571.
  if (horizontal <= 0.0) return INFINITY;
  const double t = distance / horizontal;
  return std::fabs(speed * std::sin(angle) * t - 2.45 * t * t);
}

double ReferenceBestAngle(double speed, double distance, bool high) {
  double angle = 0.785;
  // The first angle sets the mark to beat but is not itself an answer, so the result stays NaN
  // when no later angle is better.
  double bestMiss = ReferenceMiss(speed, distance, angle);
  double best = NAN;
  // All 40 steps are tried without stopping at the first rise. From 0.785 the low pick 0.235 is 11
  // steps down and the high pick 1.285 is 10 steps up.
  for (int i = 0; i < 40; ++i) {
    angle += high ? 0.05 : -0.05;
    const double miss = ReferenceMiss(speed, distance, angle);
    // Strictly smaller, so of two equal misses the earlier angle stays.
    if (miss < bestMiss) {
      bestMiss = miss;
      best = angle;
    }
  }
  return best;
}

TEST_F(WeaponFixture, BallisticSearchPicksTheBestMiss) {
  // Speed 10 per time unit, target 10 away at the muzzle's height: the hits
  // lie at tan a = (10 -+ sqrt(100 - 4 * 2.45^2)) / 4.9, a = 0.2560 and
  // 1.3148. The low search passes 0.285 (miss 0.269) and 0.235 (miss 0.196),
  // so it takes 0.235; the high one passes 1.285 (miss 3.207) and 1.335
  // (miss 3.270) and takes 1.285.
  TWeapon weapon(Load(Record("Grenadier", 10, 100, 50, 2, 8)));
  const TVector3 from(0.0f, 0.0f, 0.0f);
  // With a firer radius of 0 the muzzle is 0.11 ahead at the default height 0.75, which leaves
  // exactly 10 of level distance.
  const TVector3 to(10.11f, 0.0f, 0.75f);

  struct Case {
    bool high;
    float angle;
  };
  for (const Case c : {Case{false, 0.235f}, Case{true, 1.285f}}) {
    // Tests the expected angle against the reference before the weapon is asked, so a failure
    // shows which of the two is off.
    EXPECT_NEAR(ReferenceBestAngle(10.0, 10.0, c.high), c.angle, 1e-6);
    TVector3 out;
    weapon.Aim(out, from, to, 0.0f, c.high);
    EXPECT_NEAR(out.x, std::cos(c.angle), 1e-4) << c.high;
    EXPECT_NEAR(out.y, 0.0f, 1e-6) << c.high;
    EXPECT_NEAR(out.z, std::sin(c.angle), 1e-4) << c.high;
  }
  // Golden directions of the two picks.
  TVector3 low;
  weapon.Aim(low, from, to, 0.0f, false);
  EXPECT_NEAR(low.x, 0.97251f, 1e-4);
  EXPECT_NEAR(low.z, 0.23284f, 1e-4);
  TVector3 high;
  weapon.Aim(high, from, to, 0.0f, true);
  EXPECT_NEAR(high.x, 0.28192f, 1e-4);
  EXPECT_NEAR(high.z, 0.95944f, 1e-4);
}

TEST_F(WeaponFixture, BallisticSearchTurnsWithTheHeading) {
  // The same shot toward -y from a firer of radius 0.39: the muzzle stands
  // 0.5 along the heading, so the target 10.5 away lies 10 from it.
  TWeapon weapon(Load(Record("Goo Spitter", 10, 100, 50, 2, 8)));
  TVector3 out;
  weapon.Aim(out, TVector3(3.0f, 4.0f, 0.0f), TVector3(3.0f, -6.5f, 0.75f), 0.39f, false);
  EXPECT_NEAR(out.x, 0.0f, 1e-5);
  EXPECT_NEAR(out.y, -std::cos(0.235f), 1e-4);
  EXPECT_NEAR(out.z, std::sin(0.235f), 1e-4);
}

TEST_F(WeaponFixture, BallisticSearchKeepsTheStraightLineWhenNothingBeatsTheFirstAngle) {
  // Speed 7 per time unit reaches at most 7^2 / 4.9 = 10; a target 11 away
  // is missed by 1.099 at 0.785 and by more at every higher angle (1.281 at
  // 0.835, growing), so the high search keeps the straight line from the
  // muzzle.
  ASSERT_LT(ReferenceMiss(7.0, 11.0, 0.785), ReferenceMiss(7.0, 11.0, 0.835));
  // NaN is the reference's sign that no angle beat the first. The checks below mean something only
  // if that holds, hence ASSERT.
  ASSERT_TRUE(std::isnan(ReferenceBestAngle(7.0, 11.0, true)));
  TWeapon weapon(Load(Record("Grenadier", 10, 70, 50, 2, 8)));
  TVector3 out;
  // 11.11 less the muzzle's 0.11 gives the distance of 11 assumed above.
  weapon.Aim(out, TVector3(0.0f, 0.0f, 0.0f), TVector3(11.11f, 0.0f, 0.75f), 0.0f, true);
  EXPECT_NEAR(out.x, 1.0f, 1e-5);
  EXPECT_NEAR(out.z, 0.0f, 1e-5);
  // The low search does find a better miss there (0.735: 1.050).
  weapon.Aim(out, TVector3(0.0f, 0.0f, 0.0f), TVector3(11.11f, 0.0f, 0.75f), 0.0f, false);
  EXPECT_NEAR(out.z, std::sin(0.735f), 1e-4);
}

TEST_F(WeaponFixture, StraightShotsGoFromTheMuzzleToTheTarget) {
  TWeapon weapon(Load(Record("Rifle", 12, 200, 20, 0, 40, "FiringHeight = 1.1\n")));
  const TVector3 from(2.0f, 3.0f, 0.0f);
  const TVector3 to(6.0f, 6.0f, 0.5f);
  // The heading is (0.8, 0.6); the muzzle stands radius + 0.11 along it at
  // the firing height.
  const float reach = 0.3f + 0.11f;
  // From (2, 3) to (6, 6) is (4, 3) with length 5, hence the heading. With a reach of 0.41 the
  // muzzle is at (2.328, 3.246, 1.1).
  const TVector3 muzzle(2.0f + 0.8f * reach, 3.0f + 0.6f * reach, 1.1f);
  const float dx = to.x - muzzle.x;
  const float dy = to.y - muzzle.y;
  const float dz = to.z - muzzle.z;
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  TVector3 out;
  // The high flag is set on purpose: a weapon without gravity has no arc to choose and must give
  // the straight line anyway.
  weapon.Aim(out, from, to, 0.3f, true);
  EXPECT_NEAR(out.x, dx / length, 1e-5);
  EXPECT_NEAR(out.y, dy / length, 1e-5);
  EXPECT_NEAR(out.z, dz / length, 1e-5);
  // The direction (4, 3, 9) is neither level nor of length 1, yet must give the same muzzle: its
  // height is dropped and the rest is scaled to (0.8, 0.6).
  const TVector3 launch = weapon.LaunchPoint(from, TVector3(4.0f, 3.0f, 9.0f), 0.3f);
  EXPECT_NEAR(launch.x, muzzle.x, 1e-5);
  EXPECT_NEAR(launch.y, muzzle.y, 1e-5);
  EXPECT_FLOAT_EQ(launch.z, 1.1f);
}

TEST(WeaponGeometryTest, ElevateTiltsAHorizontalDirectionUp) {
  for (const float angle : {0.5f, -0.3f, 1.2f}) {
    // The level part shrinks by the cosine and the height becomes the sine, so a direction of
    // length 1 keeps that length. The negative angle tilts it down.
    const TVector3 up = TWeapon::Elevate(TVector3(0.6f, -0.8f, 0.0f), angle);
    EXPECT_NEAR(up.x, 0.6f * std::cos(angle), 1e-6);
    EXPECT_NEAR(up.y, -0.8f * std::cos(angle), 1e-6);
    EXPECT_NEAR(up.z, std::sin(angle), 1e-6);
  }
  // The height difference is ignored: (3, 4) divided by its length 5 gives (0.6, 0.8).
  const TVector3 flat = TWeapon::Direction(TVector3(1.0f, 1.0f, 5.0f), TVector3(4.0f, 5.0f, -2.0f));
  EXPECT_NEAR(flat.x, 0.6f, 1e-6);
  EXPECT_NEAR(flat.y, 0.8f, 1e-6);
  EXPECT_FLOAT_EQ(flat.z, 0.0f);
}

TEST(WeaponGeometryTest, PointVolumeIsOneTinySphere) {
  TCompoundVolume volume;
  TWeapon::MakePointVolume(volume, TVector3(2.0f, 3.0f, 1.0f));
  ASSERT_EQ(volume.Count(), 1u);
  // The point is 0.5 above the centre, so a distance of 0.49 means the sphere's radius is 0.01.
  EXPECT_NEAR(volume.MinDistanceTo(TVector3(2.0f, 3.0f, 1.5f)), 0.49f, 1e-5);
}

// ---------------------------------------------------------------------------
// Firing

TEST_F(WeaponFixture, FireAtPlacesAWeakeningBlast) {
  TShotMakerScope makers;
  struct Case {
    float range;
    float distance;
    float damage;
    float radius;
  };
  // Damage and radius shrink by the same factor, 1 - 0.75 * distance / range: at 5 of 10 that is
  // 0.625, turning 4 into 2.5 and 2 into 1.25.
  const std::vector<Case> cases = {
      {10.0f, 0.0f, 4.0f, 2.0f},  {10.0f, 5.0f, 2.5f, 1.25f}, {10.0f, 10.0f, 1.0f, 0.5f},
      // Beyond the range the blast keeps its quarter, and a weapon without
      // range places it whole.
      {10.0f, 25.0f, 1.0f, 0.5f}, {0.0f, 6.0f, 4.0f, 2.0f},
  };
  for (const Case& c : cases) {
    TWeapon weapon(Load(Record("Warp Gunner", c.range, 300, 4, 2, 10)));
    const TVector3 from(1.0f, 1.0f, 0.0f);
    const TVector3 target(1.0f, 1.0f + c.distance, 0.0f);
    // The target comes first and the firer second; both are TVector3, so swapping them compiles.
    weapon.FireAt(target, from, 3.5f);
    ASSERT_EQ(weapon.HeldShotCount(), 1);
    const TTestShot& blast = Shot(weapon, 0);
    EXPECT_TRUE(blast.explosion);
    EXPECT_FLOAT_EQ(blast.damage, c.damage) << c.range << " at " << c.distance;
    EXPECT_FLOAT_EQ(blast.radius, c.radius) << c.range << " at " << c.distance;
    EXPECT_EQ(blast.flag, 1);
    EXPECT_FLOAT_EQ(blast.time, 3.5f);
    // The blast appears at the target itself, with no muzzle offset or firing height added.
    EXPECT_EQ(blast.Position(), target);
  }
}

TEST_F(WeaponFixture, NoAmmunitionNoShot) {
  TShotMakerScope makers;
  TWeapon weapon(Load(Record("Warp Gunner", 10, 300, 4, 2, 10)));
  // 0.4 rounds to 0 rounds, less than the one a shot needs, so neither way of firing may create
  // anything.
  weapon.SetAmmunition(0.4f);
  weapon.FireAt(TVector3(2.0f, 2.0f, 0.0f), TVector3(), 1.0f);
  weapon.Fire(TVector3(), TVector3(1.0f, 0.0f, 0.0f), 1.0f, 0.4f);
  EXPECT_EQ(weapon.HeldShotCount(), 0);
}

TEST_F(WeaponFixture, FireLaunchesFromTheMuzzle) {
  TShotMakerScope makers;
  TWeapon weapon(Load(Record("Rifle", 12, 200, 20, 0, 40, "FiringHeight = 1.1\n")));
  const TVector3 direction(0.0f, 0.6f, 0.8f);
  weapon.Fire(TVector3(5.0f, 5.0f, 0.0f), direction, 2.0f, 0.39f);
  ASSERT_EQ(weapon.HeldShotCount(), 1);
  const TTestShot& shot = Shot(weapon, 0);
  EXPECT_FALSE(shot.explosion);
  EXPECT_NEAR(shot.Position().x, 5.0f, 1e-6);
  // Only the level part of the direction sets the muzzle, scaled back to length 1: 5 + (0.39 +
  // 0.11) = 5.5. Using 0.6 as it stands would give 5.3.
  EXPECT_NEAR(shot.Position().y, 5.5f, 1e-6);
  EXPECT_FLOAT_EQ(shot.Position().z, 1.1f);
  // The shot itself keeps the full direction, upward part included.
  EXPECT_EQ(shot.direction, direction);
  // Firing does not spend: the resolver does.
  EXPECT_EQ(weapon.GetAmmunition(), 40);
}

TEST_F(WeaponFixture, AGrenadeWithABlockedMuzzleGoesOffInPlace) {
  TShotMakerScope makers;
  TWeapon weapon(Load(Record("Grenadier", 10, 110, 60, 2.5f, 8, "FiringHeight = 1.2\n")));
  TTestList map;
  // A wall post half a square ahead of the firer, at the muzzle's height.
  map.Add(std::make_unique<TTestShot>(TVector3(5.55f, 5.0f, 1.2f), TVector3(), 0.0f, 0, 0, 0, false));
  // The muzzle comes to x = 5 + 0.4 + 0.11 = 5.51, inside the post, which spans 5.45 to 5.65.
  weapon.Fire(TVector3(5.0f, 5.0f, 0.0f), TVector3(1.0f, 0.0f, 0.3f), 2.0f, 0.4f, &map);
  ASSERT_EQ(weapon.HeldShotCount(), 1);
  const TTestShot& blast = Shot(weapon, 0);
  EXPECT_TRUE(blast.explosion);
  // The blast is centred over the firer at firing height, not at the blocked muzzle.
  EXPECT_EQ(blast.Position(), TVector3(5.0f, 5.0f, 1.2f));
  EXPECT_FLOAT_EQ(blast.damage, 60.0f);
  EXPECT_FLOAT_EQ(blast.radius, 2.5f);
  // A blast set off this way carries flag 0, while one placed by FireAt carries 1.
  EXPECT_EQ(blast.flag, 0);

  // Fired the other way the muzzle is clear.
  weapon.Fire(TVector3(5.0f, 5.0f, 0.0f), TVector3(-1.0f, 0.0f, 0.3f), 2.0f, 0.4f, &map);
  // Shots pile up in the weapon until they are released, so the earlier blast still counts.
  ASSERT_EQ(weapon.HeldShotCount(), 2);
  EXPECT_FALSE(Shot(weapon, 1).explosion);
}

TEST_F(WeaponFixture, FireAlongLaunchesAPathProjectile) {
  TShotMakerScope makers;
  TWeapon weapon(Load(Record("Rifle", 12, 200, 20, 0, 40)));
  weapon.FireAlong(TVector3(1.0f, 1.0f, 0.0f), 1.0f, 0.39f, {}, {});
  EXPECT_EQ(weapon.HeldShotCount(), 0);
  weapon.FireAlong(TVector3(1.0f, 1.0f, 0.0f), 1.0f, 0.39f, {TVector3(0.0f, 2.0f, 0.0f), TVector3(0.0f, 5.0f, 0.0f)},
                   {1.5f, 2.0f});
  ASSERT_EQ(weapon.HeldShotCount(), 1);
  // The first path entry acts as a direction, not a place: (0, 2, 0) heads along +y, and 1 + 0.39
  // + 0.11 = 1.5. Read as a point to aim at from (1, 1), it would put the muzzle at about 1.354.
  EXPECT_NEAR(Shot(weapon, 0).Position().y, 1.5f, 1e-6);
  EXPECT_FLOAT_EQ(Shot(weapon, 0).Position().z, 0.75f);
}

TEST_F(WeaponFixture, ReleaseShotsHandsOverTheDueOnes) {
  TShotMakerScope makers;
  TWeapon weapon(Load(Record("Rifle", 12, 200, 20, 0, 40)));
  weapon.Fire(TVector3(), TVector3(1.0f, 0.0f, 0.0f), 1.0f, 0.4f);
  weapon.Fire(TVector3(), TVector3(1.0f, 0.0f, 0.0f), 1.2f, 0.4f);
  weapon.Fire(TVector3(), TVector3(1.0f, 0.0f, 0.0f), 2.0f, 0.4f);
  ASSERT_EQ(weapon.HeldShotCount(), 3);
  // The shot was not created const, so casting const away to change it is allowed. It fakes a shot
  // destroyed before its release.
  const_cast<TTestShot&>(Shot(weapon, 1)).destroyed = true;

  TTestList world;
  TBitSet flags(2);
  flags.Set(1, true);
  TNewObjects out;
  // At 1.5 the shot of 1.0 is handed over, the destroyed one of 1.2 is dropped, and the one of 2.0
  // stays held.
  weapon.ReleaseShots(out, 1.5f, &world, &flags);
  ASSERT_EQ(out.size(), 1u);
  const auto& released = static_cast<const TTestShot&>(*out[0]);
  EXPECT_FLOAT_EQ(released.time, 1.0f);
  // A released shot is brought up to the release time, so it does not lag behind by the 0.5 it
  // spent held.
  EXPECT_FLOAT_EQ(released.updatedTo, 1.5f);
  EXPECT_EQ(released.adoptedBy, &world);
  // The flags passed to the call end up on the released shot.
  EXPECT_TRUE(released.GetCurrentFlags().Test(1));
  ASSERT_EQ(weapon.HeldShotCount(), 1);
  EXPECT_FLOAT_EQ(Shot(weapon, 0).time, 2.0f);

  // A shot due exactly at the release time goes out too. The list may be null and the flags left
  // off, and the output is added to, so it now holds two.
  weapon.ReleaseShots(out, 2.0f, nullptr);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(weapon.HeldShotCount(), 0);
}

}  // namespace
