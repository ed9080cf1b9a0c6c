// Sound definitions: the grammar's corner cases, definitions read from the
// Sound.cfg file itself, and the shipped Sound.cfg against the names the game
// asks for and the samples in data/Sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "sound/sound_fixture.h"
#include "world/unit_type.h"
#include "world/weapon.h"

using namespace sound_test;

namespace {

// Turns definition text into sound trees and checks their shape, their leaf settings and how they
// behave when driven, first on short texts written in the tests and then on the shipped files. A
// text becomes the manager's library, MakeSound builds the tree of one named section, and Shape or
// a cast to the node type looks inside it. The sound must be switched on before a tree is made,
// because a silent manager puts null nodes where the leaves would be.
class SoundDefinitionsTest : public SoundSystemTest {
 protected:
  // A manager, switched on, over the definitions of the text.
  tSoundSystem& StartWith(const std::string& text) {
    tSoundSystem* system = tSoundSystem::Create();
    system->ReplaceLibrary(std::make_unique<TSoundLibrary>(text));
    system->SetSoundOn(true);
    return *system;
  }
};

// The tree as text: "Switch(Direct(a.wav) Null)", so a case states its
// whole shape in one line.
std::string Shape(TSound* node) {
  // A missing tree and a silent node are told apart: "none" is a null pointer, "Null" is a real
  // node that plays nothing. The pointer test has to come first, since the next line calls through
  // it.
  if (node == nullptr) return "none";
  if (node->IsNull()) return "Null";
  if (auto* leaf = dynamic_cast<TDirectSound*>(node)) return "Direct(" + leaf->GetFileName() + ")";
  // Each later match overwrites the name, so a composite of a type not tested for here prints as
  // plain "Composite".
  std::string name = "Composite";
  if (dynamic_cast<TSoundCycle*>(node) != nullptr) name = "Cycle";
  if (dynamic_cast<TSoundSwitch*>(node) != nullptr) name = "Switch";
  if (dynamic_cast<TRandomSound*>(node) != nullptr) name = "Random";
  if (dynamic_cast<TSoundSequence*>(node) != nullptr) name = "Sequence";
  auto* composite = dynamic_cast<TCompositeSound*>(node);
  std::string children;
  // The separator goes before every child but the first, so two leaves give "Random(Direct(a.wav)
  // Direct(b.wav))" and an empty list gives "Random()".
  for (int32_t i = 0; i < composite->ChildCount(); ++i) children += (i == 0 ? "" : " ") + Shape(composite->Child(i));
  return name + "(" + children + ")";
}

// The definition is only a section's body; the test puts the header in front of it, so it must end
// in a newline for the next header to start on its own line.
struct ShapeCase {
  const char* what;
  const char* definition;
  const char* shape;
};

}  // namespace

TEST_F(SoundDefinitionsTest, LinesBuildTheTreesTheirGrammarGives) {
  const std::vector<ShapeCase> cases = {
      {"a type word inside other text still counts", "MyRandomSoundHere\nDirectSound | a.wav\nEnd\n",
       "Random(Direct(a.wav))"},
      {"an unknown line ends every open list and is not read past",
       "SoundSequence\nSoundSwitch\nDirectSound | a.wav\nBogus line\nDirectSound | b.wav\nEnd\nEnd\n",
       "Sequence(Switch(Direct(a.wav)))"},
      {"a composite on the last line has no children", "RandomSound\n", "Random()"},
      {"End closes only the innermost list",
       "SoundSwitch\nSoundCycle | Rate = 1\nDirectSound | a.wav\nEnd\nNullSound\nDirectSound | b.wav\nEnd\n",
       "Switch(Cycle(Direct(a.wav)) Null Direct(b.wav))"},
      {"blank lines and blank fields are dropped", "\n  SoundSwitch \n\n\t\nDirectSound |  | a.wav\n End\n",
       "Switch(Direct(a.wav))"},
      {"a definition that opens with End builds nothing", "End\nDirectSound | a.wav\n", "none"},
      {"a definition of no known type builds nothing", "Whistle | a.wav\n", "none"},
      {"the tree ends at the definition's first complete node", "DirectSound | a.wav\nDirectSound | b.wav\n",
       "Direct(a.wav)"},
  };
  std::string text = "# cases\n";
  // All cases share one library, so a body that leaves lists open, like the lone RandomSound, is
  // followed directly by the next header and also shows that a list does not run on into the next
  // section.
  for (std::size_t i = 0; i < cases.size(); ++i) text += "[Case " + std::to_string(i) + "]\n" + cases[i].definition;
  tSoundSystem& system = StartWith(text);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    auto tree = system.MakeSound(nullptr, false, "Case " + std::to_string(i));
    // Shape accepts a null tree, which is what a section that exists but builds nothing returns. A
    // name with no section gives a "Null" node instead.
    EXPECT_EQ(Shape(tree.get()), cases[i].shape);
  }
}

// After the sample name the positions are volume, pitch, priority and looped. In the out-of-order
// case the volume position holds Priority, the pitch position holds Volume and the priority
// position holds Looped, so none is accepted and the leaf keeps pitch 1, priority 1 and no loop.
TEST_F(SoundDefinitionsTest, KeyedFieldsAreReadOnlyInTheirOwnPosition) {
  struct LeafCase {
    const char* line;
    float priority;
    bool looped;
    // The frequency the buffer is set to: the sample's 22,050 Hz times the pitch.
    uint32_t frequency;
  };
  const std::vector<LeafCase> cases = {
      {"DirectSound | a.wav", 1.0f, false, 22050},
      {"DirectSound | a.wav | Volume = 0.5 | Pitch = 0.5 | Priority = 0.25 | Looped = yes", 0.25f, true, 11025},
      {"DirectSound | a.wav | Volume = 0.5 | Pitch = 2 | Priority = 0.5 | Looped = True", 0.5f, true, 44100},
      {"DirectSound | a.wav | Volume = 0.5 | Pitch = 1 | Priority = 0.5 | Looped = no", 0.5f, false, 22050},
      // Out of place, a key is not seen and its default holds.
      {"DirectSound | a.wav | Priority = 0.2 | Volume = 0.5 | Looped = YES", 1.0f, false, 22050},
      // A pitch beyond what a buffer takes is held at its limit.
      {"DirectSound | a.wav | Volume = 1 | Pitch = 1000", 1.0f, false, 100000},
      {"DirectSound | a.wav | Volume = 1 | Pitch = -3", 1.0f, false, 100},
      // A pitch that is no number leaves the sample's own rate.
      {"DirectSound | a.wav | Volume = 1 | Pitch = nan", 1.0f, false, 22050},
  };
  std::string text = "# leaves\n";
  for (std::size_t i = 0; i < cases.size(); ++i) text += "[Leaf " + std::to_string(i) + "]\n" + cases[i].line + "\n";
  tSoundSystem& system = StartWith(text);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    auto tree = system.MakeSound(nullptr, false, "Leaf " + std::to_string(i));
    auto* leaf = As<TDirectSound>(tree.get());
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(leaf->GetBuffer(), nullptr);
    EXPECT_FLOAT_EQ(leaf->GetPriority(), cases[i].priority);
    EXPECT_EQ(leaf->GetBuffer()->IsLooped(), cases[i].looped);
    uint32_t frequency = 0;
    // The first GetBuffer gives the leaf's own buffer object and the second the device buffer
    // beneath it, which holds the frequency really set.
    leaf->GetBuffer()->GetBuffer()->GetFrequency(frequency);
    // A pitch of 0.5 gives 22050 * 0.5 = 11025. A pitch of 1000 would give 22,050,000 and is held
    // at 100000, and -3 would give -66150 and is held at 100.
    EXPECT_EQ(frequency, cases[i].frequency);
  }
}

// Until a distance volume is applied a leaf plays at the attenuation of its
// volume times itself.
TEST_F(SoundDefinitionsTest, ALeafStartsAtTheAttenuationOfItsVolumeSquared) {
  tSoundSystem& system = StartWith("# v\n[Half]\nDirectSound | a.wav | Volume = 0.5\n");
  auto tree = system.MakeSound(nullptr, false, "Half");
  // Starts at a value that neither expectation accepts, so a GetVolume that leaves it untouched
  // fails the test.
  int32_t attenuation = 1;
  As<TDirectSound>(tree.get())->GetBuffer()->GetBuffer()->GetVolume(attenuation);
  EXPECT_EQ(attenuation, system.VolumeToAttenuation(0.25f));
  // The fixed number pins the volume table itself; the comparison above would still pass if the
  // table and the leaf changed together.
  EXPECT_EQ(attenuation, -3011);
}

// The node is still a real TDirectSound, not a null node, but it has no buffer. Play has to cope
// with that, and the empty cache shows that no load was recorded under an empty name.
TEST_F(SoundDefinitionsTest, ALeafWithoutASampleNameIsSilent) {
  tSoundSystem& system = StartWith("# n\n[Nameless]\nDirectSound\n");
  auto tree = system.MakeSound(nullptr, false, "Nameless");
  auto* leaf = As<TDirectSound>(tree.get());
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetBuffer(), nullptr);
  leaf->Play();
  EXPECT_FALSE(leaf->IsPlaying());
  EXPECT_EQ(system.GetSampleCache().Size(), 0u);
}

// Composites a definition leaves without children do nothing, whatever the
// owner asks of them.
TEST_F(SoundDefinitionsTest, ChildlessCompositesAreHarmless) {
  tSoundSystem& system = StartWith(
      "# e\n[Random]\nRandomSound\n[Switch]\nSoundSwitch\n[Sequence]\nSoundSequence\n[Cycle]\nSoundCycle | Rate = 3\n");
  for (const char* name : {"Random", "Switch", "Sequence", "Cycle"}) {
    SCOPED_TRACE(name);
    auto tree = system.MakeSound(nullptr, false, name);
    ASSERT_NE(tree, nullptr);
    tree->Start(1.0f);
    tree->Update(2.0f);
    tree->Play();
    tree->Update(3.0f);
    if (auto* choice = dynamic_cast<TSoundSwitch*>(tree.get())) {
      // Index 4 is past the end of the empty child list, and the Update after it runs with that
      // choice made.
      choice->Select(4);
      tree->Update(4.0f);
    }
    tree->Suspend();
    tree->SetVolumeScale(0.5f);
    tree->Stop();
    EXPECT_FALSE(tree->IsPlaying());
  }
  // Counted once after the loop, so it covers all four composites: none of them may reach the
  // device.
  EXPECT_EQ(headless_->CountCalls("Play"), 0);
}

// A crafted file of composites nested far deeper than any sound needs is cut
// off at the depth limit: the first composite past it ends every open list.
TEST_F(SoundDefinitionsTest, DeepNestingIsCutOffAtTheDepthLimit) {
  std::string text = "# deep\n[Deep]\n";
  for (int i = 0; i < 100000; ++i) text += "SoundSwitch\n";
  text += "DirectSound | a.wav\n";
  tSoundSystem& system = StartWith(text);
  auto tree = system.MakeSound(nullptr, false, "Deep");
  int32_t depth = 0;
  // Follows the first child down from the root and counts composites. A leaf on the way would fail
  // the cast, which proves that the DirectSound line after the cut was not attached anywhere.
  for (TSound* node = tree.get(); node != nullptr; ++depth) {
    auto* composite = As<TCompositeSound>(node);
    ASSERT_NE(composite, nullptr);
    // An empty composite answers null for child 0, and that ends the walk; the count check
    // confirms that the list is empty rather than holding a null entry.
    node = composite->Child(0);
    if (node == nullptr) {
      EXPECT_EQ(composite->ChildCount(), 0);
    }
  }
  EXPECT_EQ(depth, TSoundLibrary::kMaxDepth);
  tree->Start(0.0f);
  tree->Update(1.0f);
  EXPECT_FALSE(tree->IsPlaying());
}

// The manager reads "Configs\Sound.cfg" itself; without the file every name
// is unknown and gives a silent node.
TEST_F(SoundDefinitionsTest, TheManagerReadsTheSoundFile) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    // Removes the file written by the first pass, so the second pass really runs without one.
    std::filesystem::remove_all("Configs");
    if (present) folder_.Write("Configs/Sound.cfg", kDefinitions);
    tSoundSystem* system = tSoundSystem::Create();
    system->SetSoundOn(true);
    auto tree = system->MakeSound(nullptr, false, "Large Explosion");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->IsNull(), !present);
    EXPECT_EQ(Shape(tree.get()), present ? "Random(Direct(a.wav) Direct(b.wav))" : "Null");
    // The next pass needs a new manager that looks for the file again. The tree is still alive
    // here and is deleted after its manager.
    tSoundSystem::Destroy();
  }
}

// --- the shipped definitions --------------------------------------------------------------

namespace {

std::string ReadText(const std::filesystem::path& path) {
  TTextBuffer text;
  text.Load(path.string());
  return text.Text();
}

std::vector<std::string> SectionNames(const std::string& text) {
  std::vector<std::string> names;
  TConfigParser file(text, true);
  // The parser already stands on the first section when built, so the name is taken before moving
  // on. Repeated names stay in the list, which the duplicate check relies on.
  do {
    names.push_back(file.GetSectionName());
  } while (file.NextSection());
  return names;
}

// Visits leaves depth first in child order. A null pointer or a silent node fails both casts and
// is passed over.
void VisitLeaves(TSound* node, const std::function<void(TDirectSound&)>& visit) {
  if (auto* leaf = dynamic_cast<TDirectSound*>(node)) visit(*leaf);
  if (auto* composite = dynamic_cast<TCompositeSound*>(node)) {
    for (int32_t i = 0; i < composite->ChildCount(); ++i) VisitLeaves(composite->Child(i), visit);
  }
}

}  // namespace

class ShippedSoundsTest : public SoundSystemTest {
 protected:
  void SetUp() override {
    SoundSystemTest::SetUp();
    const std::filesystem::path data(DVX_DATA_DIR);
    std::filesystem::create_directories("Configs");
    std::filesystem::copy(data / "Configs" / "Sound.cfg", "Configs/Sound.cfg");
    // Without the recursive option this copies the files directly inside the folder but no
    // subfolders.
    std::filesystem::copy(data / "Sounds", "Sounds");
    definitions_ = ReadText("Configs/Sound.cfg");
  }

  // The names the game asks the manager for, from the shipped rules.
  std::set<std::string> AskedNames() const {
    std::set<std::string> names = {"Ambient",         "Button Down",     "Button Up",     "Selection",
                                   "Undo",            "Error",           "Deployment",    "Large Explosion",
                                   "Small Explosion", "Goo Explosion",   "Shrapnel",      "Psychic Attack"};
    const std::filesystem::path data(DVX_DATA_DIR);
    const std::string units = ReadText(data / "Configs" / "Drannoc Data.cfg");
    const TUnitTypeList unitTypes(units);
    for (int32_t i = 0; i < unitTypes.Count(); ++i) {
      names.insert(unitTypes.At(i)->GetName());
      names.insert(unitTypes.At(i)->GetName() + " Death");
    }
    const TWeaponTypeList weapons(units, ReadText(data / "Configs" / "Weapons.cfg"));
    for (int32_t i = 0; i < weapons.Count(); ++i) {
      const TWeaponType* weapon = weapons.At(i);
      // Written as a negated comparison so that a NaN speed is skipped along with zero and
      // negative ones; such weapons ask for no "Weapon" or "Ptang" sound.
      if (!(weapon->GetSpeed() > 0.0f)) continue;
      names.insert(weapon->GetName() + " Weapon");
      names.insert(weapon->GetName() + " Ptang");
    }
    return names;
  }

  std::string definitions_;
};

TEST_F(ShippedSoundsTest, EveryNameTheGameAsksForIsDefined) {
  const std::vector<std::string> sections = SectionNames(definitions_);
  const std::set<std::string> defined(sections.begin(), sections.end());
  // The set drops repeats, so a smaller set than list means a name occurs twice. Sections that
  // nobody asks for are accepted.
  EXPECT_EQ(defined.size(), sections.size()) << "a name is defined twice";
  for (const std::string& name : AskedNames()) EXPECT_EQ(defined.count(name), 1u) << name;
}

TEST_F(ShippedSoundsTest, EverySectionBuildsATreeWhoseSamplesLoad) {
  tSoundSystem* system = tSoundSystem::Create();
  system->SetSoundOn(true);
  // With the sound off the trees would hold null nodes, and the leaf checks below would have
  // nothing to visit.
  ASSERT_TRUE(system->IsSoundOn());
  std::set<std::string> used;
  for (const std::string& name : SectionNames(definitions_)) {
    SCOPED_TRACE(name);
    auto tree = system->MakeSound(nullptr, false, name);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->IsNull());
    int32_t leaves = 0;
    VisitLeaves(tree.get(), [&](TDirectSound& leaf) {
      ++leaves;
      used.insert(leaf.GetFileName());
      EXPECT_NE(leaf.GetBuffer(), nullptr) << leaf.GetFileName();
      EXPECT_GE(leaf.GetPriority(), 0.05f) << leaf.GetFileName();
    });
    EXPECT_GT(leaves, 0);
  }
  EXPECT_EQ(Log().find("Unable to load sound."), std::string::npos);
  // Every sample in the folder is one the definitions play.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("Sounds")) {
    // The names must match the definitions' spelling exactly, backslash included, because the sets
    // are compared as strings. The comparison fails both for an unused file and for a used name
    // with no file.
    files.insert("Sounds\\" + entry.path().filename().string());
  }
  EXPECT_EQ(used, files);
}
