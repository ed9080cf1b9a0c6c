// The interface's sounds heard through a headless sound device: each event
// the screens raise plays the one sound of its own, and no other.
#include "ui/interface_sounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sound/sound_fixture.h"
#include "sound/sound_library.h"
#include "sound/sound_nodes.h"
#include "sound/sound_system.h"

namespace {

// Each interface sound on a sample of its own, so that what plays tells
// which was asked for.
const char* const kInterfaceDefinitions =
    "# interface sounds\n"
    "[Selection]\nDirectSound | a.wav\n"
    "[Undo]\nDirectSound | b.wav\n"
    "[Error]\nDirectSound | c.wav\n"
    "[Deployment]\nDirectSound | d.wav\n"
    "[Button Down]\nDirectSound | e.wav\n";

const char* const kSoundNames[] = {"Selection", "Undo", "Error", "Deployment", "Button Down"};

class InterfaceSoundsTest : public sound_test::SoundSystemTest {
 protected:
  void SetUp() override {
    SoundSystemTest::SetUp();
    sound_test::WriteFile("e.wav", sound_test::SimpleWave(22050));
    tSoundSystem* system = tSoundSystem::Create();
    system->ReplaceLibrary(std::make_unique<TSoundLibrary>(kInterfaceDefinitions));
    system->SetSoundOn(true);
    TInterfaceSounds::DestroyInstance();
  }
  void TearDown() override {
    TInterfaceSounds::DestroyInstance();
    SoundSystemTest::TearDown();
  }

  // The names of the interface sounds playing now, in the order above.
  static std::string Playing(const TInterfaceSounds& sounds) {
    std::string playing;
    for (const char* name : kSoundNames) {
      TSound* sound = sounds.GetSound(name);
      if (sound != nullptr && sound->IsPlaying()) playing += std::string(playing.empty() ? "" : ", ") + name;
    }
    return playing;
  }
};

TEST_F(InterfaceSoundsTest, EachEventPlaysItsOwnSoundAndNoOther) {
  struct TCase {
    const char* event;
    const char* heard;
  };
  const TCase cases[] = {
      {"Selection", "Selection"},
      {"Undo", "Undo"},
      {"Error", "Error"},
      {"Deployment", "Deployment"},
      // A keyboard shortcut taking hold sounds like a button pressed.
      {"Activated", "Button Down"},
      {"Button Down", ""},
      {"Whistle", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.event);
    // A fresh set of sounds, none of them playing yet.
    TInterfaceSounds::DestroyInstance();
    Advance(500);
    TInterfaceSounds& sounds = *TInterfaceSounds::Instance();
    ASSERT_EQ(Playing(sounds), "");
    sounds.Play(c.event);
    EXPECT_EQ(Playing(sounds), c.heard);
    EXPECT_EQ(sounds.GetLastPlayed(), c.event);
  }
}

}  // namespace
