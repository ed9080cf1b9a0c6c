// The rows bound to sound, the application's mail server setting, the map
// view's display settings, the message stream and the version.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "command_probe.h"
#include "program/game_application.h"
#include "display/display.h"
#include "display/map_view.h"
#include "platform/sound_headless.h"
#include "sound/sound_system.h"
#include "support/temp_folder.h"

namespace {

using namespace command_probe;

// Runs settings commands against objects shared by the whole process: the sound system, the map
// view, the application and the message stream. A test creates the ones it needs, changes a
// setting by a command line, and reads it back from the object or through the matching Get
// command. SetUp puts in a headless sound device and empties the stream. TearDown destroys or
// resets the shared objects, so that no test starts with another's settings.
class SettingsRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseHeadlessSound(std::make_shared<platform::HeadlessSound>());
    TMessageStream::Instance()->Clear();
  }
  void TearDown() override {
    tSoundSystem::Destroy();
    TMapView::Destroy();
    DestroyApplication();
    DestroyCommandLine();
    // The empty factory takes out the headless device SetUp installed, after the sound system has
    // been destroyed.
    platform::SetSoundDeviceFactory({});
    // A view attached by a test is a local of its body and gone by now, so it is detached before
    // the stream is touched again.
    TMessageStream::Instance()->DetachView();
    TMessageStream::Instance()->Clear();
  }

  // Builds and runs the line, checking the kinds.
  static std::unique_ptr<TCommand> Run(const std::string& line, TKind kind, TValue value) {
    std::unique_ptr<TCommand> command = Build(line);
    EXPECT_EQ(Name(KindOf(*command)), std::string(Name(kind))) << line;
    EXPECT_EQ(Name(ResultKindOf(*command)), std::string(Name(value))) << line;
    command->Execute();
    return command;
  }

  TTempFolder folder_;
};

TEST_F(SettingsRowsTest, SoundSwitchReadsYesAndTrueAsOn) {
  // No sound system: nothing happens and nothing is answered.
  EXPECT_FALSE(BoolOf(*Run("GetSound|no", TKind::kArgument, TValue::kBool)));
  tSoundSystem* sound = tSoundSystem::Create();
  // The first table rests on a new sound system starting switched off.
  ASSERT_FALSE(sound->IsSoundOn());
  struct TCase {
    const char* line;
    bool answer;
  };
  // GetSound tells whether its argument matches the current state, not whether sound is on: with
  // sound off, "no" is true. "1" is not read as yes, so it matches off as well.
  const TCase off[] = {{"GetSound|no", true}, {"GetSound|yes", false}, {"GetSound|1", true}};
  for (const TCase& c : off) EXPECT_EQ(BoolOf(*Run(c.line, TKind::kArgument, TValue::kBool)), c.answer) << c.line;
  EXPECT_EQ(IntOf(*Run("SetSound|yes", TKind::kArgument, TValue::kInt)), 0);
  EXPECT_TRUE(sound->IsSoundOn());
  const TCase on[] = {{"GetSound|TRUE", true}, {"GetSound|yes", true}, {"GetSound|1", false}};
  for (const TCase& c : on) EXPECT_EQ(BoolOf(*Run(c.line, TKind::kArgument, TValue::kBool)), c.answer) << c.line;
  // Switches the sound off, because "1" counts as no.
  Run("SetSound|1", TKind::kArgument, TValue::kInt);
  EXPECT_FALSE(sound->IsSoundOn());
}

TEST_F(SettingsRowsTest, DisplaySettingsOfTheMapView) {
  TMapView* view = TMapView::Create(nullptr);
  view->SetFullScreen(true);
  struct TCase {
    const char* line;
    bool answer;
  };
  const TCase fullScreen[] = {{"GetFullScreen|yes", true}, {"GetFullScreen|TRUE", true}, {"GetFullScreen|1", false}};
  for (const TCase& c : fullScreen) {
    EXPECT_EQ(BoolOf(*Run(c.line, TKind::kArgument, TValue::kBool)), c.answer) << c.line;
  }
  // "1" reads as no here too, so this leaves full screen. GetFullScreen(false) then asks whether
  // the setting equals false.
  EXPECT_EQ(IntOf(*Run("SetFullScreen|1", TKind::kArgument, TValue::kInt)), 0);
  EXPECT_TRUE(view->GetFullScreen(false));

  // Both numbers travel in one argument, split at the comma into width and height.
  Run("SetResolution|800,600", TKind::kArgument, TValue::kInt);
  EXPECT_EQ(view->GetRequestedWidth(), 800);
  EXPECT_EQ(view->GetRequestedHeight(), 600);
  EXPECT_TRUE(BoolOf(*Run("GetResolution|800,600", TKind::kArgument, TValue::kBool)));
  EXPECT_FALSE(BoolOf(*Run("GetResolution|640,480", TKind::kArgument, TValue::kBool)));

  Run("SetTextureResolution|no", TKind::kArgument, TValue::kInt);
  EXPECT_TRUE(view->GetTextureResolution(false));
  EXPECT_TRUE(BoolOf(*Run("GetTextureResolution|no", TKind::kArgument, TValue::kBool)));

  Run("SetDisplayType|DIRECT3D", TKind::kArgument, TValue::kInt);
  EXPECT_TRUE(view->GetDisplayType("DIRECT3D"));
  EXPECT_TRUE(BoolOf(*Run("GetDisplayType|DIRECT3D", TKind::kArgument, TValue::kBool)));
  EXPECT_FALSE(BoolOf(*Run("GetDisplayType|DIRECTDRAW_2D", TKind::kArgument, TValue::kBool)));

  const bool fps = view->IsFpsShown();
  Run("ToggleFPS", TKind::kCallback, TValue::kNone);
  EXPECT_NE(view->IsFpsShown(), fps);
  // For these two only the kind is checked; they are built but not executed.
  EXPECT_EQ(KindOf(*Build("ToggleLighting")), TKind::kCallback);
  EXPECT_EQ(KindOf(*Build("ChangeDisplay")), TKind::kCallback);
}

TEST_F(SettingsRowsTest, WithoutAMapViewTheDisplayCommandsAnswerNothing) {
  ASSERT_FALSE(TMapView::Exists());
  EXPECT_FALSE(BoolOf(*Run("GetFullScreen|no", TKind::kArgument, TValue::kBool)));
  Run("ToggleFPS", TKind::kCallback, TValue::kNone);
  // The toggle must not create a map view as a side effect.
  EXPECT_FALSE(TMapView::Exists());
}

TEST_F(SettingsRowsTest, MailServerSettingIsTrimmedAndNeverLeftEmpty) {
  // The file names no mail server, so the stored values checked below come from the SetSMTP runs.
  folder_.Write("Configs/General.cfg", "# defaults\n[APP]\n  DisplayType = DIRECTDRAW_2D\n");
  SetApplication(std::make_unique<TGameApplication>());
  struct TCase {
    const char* text;
    const char* stored;
  };
  const TCase cases[] = {{"   ", "NotSet"}, {" mail.example.org ", "mail.example.org"}, {"", "NotSet"}};
  // One command is built and used for all cases; each run's text replaces the argument it was
  // built with, which must not turn up as a stored value.
  std::unique_ptr<TCommand> set = Build("SetSMTP|ignored.example.org");
  ASSERT_EQ(KindOf(*set), TKind::kArgument);
  EXPECT_EQ(ResultKindOf(*set), TValue::kInt);
  // The order matters: the last case follows a real host name, so it shows that an empty text
  // replaces a stored server with NotSet and does not leave the old one.
  for (const TCase& c : cases) {
    RunWithText(*set, c.text);
    EXPECT_EQ(TextOf(*Run("GetSMTP", TKind::kResult, TValue::kText)), c.stored) << "\"" << c.text << "\"";
  }
}

class TCountingView : public TMessageView {
 public:
  // Counts the calls, so the test can tell that new text reaches the attached view.
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST_F(SettingsRowsTest, MessageStreamCommands) {
  TCountingView view;
  TMessageStream::Instance()->AttachView(&view);
  Run("TestMessageStream", TKind::kCallback, TValue::kNone);
  const std::string text = TMessageStream::Instance()->GetText();
  // rfind with start 0 can match only at the beginning, so 0 means that the text starts with this
  // line.
  EXPECT_EQ(text.rfind("Here is a little string to test the message stream.\n", 0), 0u) << text;
  // The line and six short lines of filler, each ended.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_GT(view.refreshes, 0);
  EXPECT_EQ(TextOf(*Run("GetMessageStream", TKind::kResult, TValue::kText)), text);
  Run("ClearMessageStreamText", TKind::kCallback, TValue::kNone);
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "");
  // Clearing the text and letting go of the view are separate commands; this one leaves the stream
  // without a view.
  Run("ClearMessageStreamInterface", TKind::kCallback, TValue::kNone);
  EXPECT_EQ(TMessageStream::Instance()->GetView(), nullptr);
}

TEST_F(SettingsRowsTest, VersionIsTheProgramsTag) {
  const std::string tag = TextOf(*Run("GetVersion", TKind::kResult, TValue::kText));
  EXPECT_EQ(tag, GetVersionInfo()->Get()->GetVersionTag());
  // Two empty tags would be equal, so the tag must also hold something.
  EXPECT_NE(tag, "");
}

}  // namespace
