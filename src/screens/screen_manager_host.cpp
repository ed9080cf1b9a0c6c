#include "screens/screen_manager_host.h"

#include <memory>
#include <string>
#include <vector>

#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "ui/box_text.h"
#include "ui/commands/command.h"
#include "ui/dialogue_panel.h"
#include "ui/panel.h"
#include "ui/text_widgets.h"

namespace {

const char* const kWaitName = "WaitID";

TScreenPosition Centred(float x, float y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); }

std::unique_ptr<TNode> BuildWaitDialogue() {
  auto dialogue = std::make_unique<TNode>(kWaitName);
  dialogue->AddChild(std::make_unique<TDialoguePanel>(std::string(), Centred(-200.0f, -150.0f),
                                                      Centred(200.0f, 150.0f), "ResizeBox"));
  dialogue->AddChild(std::make_unique<TText>(std::string(), Centred(0.0f, -10.0f), "@344", true, "^1"));
  return dialogue;
}

// What is drawn while the computer side thinks: its picture, the lines the
// mode has for the player and the text that says so. Laid out afresh for
// each frame, as the display may have changed size in between.
class TThinkingScreen {
 public:
  void Draw(bool withPanel, const std::vector<std::string>& lines) {
    if (withPanel) {
      if (!panel_) panel_ = std::make_unique<TBackgroundPanel>(std::string(), Centred(0.0f, 0.0f), "ServerThinking");
      panel_->Relayout();
      panel_->Draw();
    }
    if (!lines.empty()) {
      std::string text;
      for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
      TBoxText box(std::string(), TScreenPosition(0.5f, 75.0f, "FracPosX", "CentrePosY"), text, false, "^1",
                   std::make_unique<TNullCommand>(), Centred(600.0f, 230.0f));
      box.Relayout();
      box.Think();
      box.Draw();
    }
    if (!text_) text_ = std::make_unique<TText>(std::string(), Centred(0.0f, -150.0f), "@317", true, "^1");
    text_->Relayout();
    text_->Draw();
  }

 private:
  std::unique_ptr<TBackgroundPanel> panel_;
  std::unique_ptr<TText> text_;
};

class TScreenManagerHost final : public TScreenHost {
 public:
  void RequestScreen(const std::string& name) override { TScreenManager::Instance()->RequestScreen(name); }
  void ApplyPendingSwitch() override { TScreenManager::Instance()->ApplyPendingSwitch(); }
  void Think() override { TScreenManager::Instance()->Think(); }
  void Update() override { TScreenManager::Instance()->Update(); }
  void HandleKeys() override { TScreenManager::Instance()->HandleKeys(); }
  void Draw() override { TScreenManager::Instance()->Draw(); }
  void Relayout() override {
    if (TScreenManager::Exists()) TScreenManager::Instance()->Relayout();
  }
  void ShowMessageDialogue(const std::string& text, const DialoguePositions& p) override {
    TScreenManager::Instance()->ShowMessageDialogue(text, p[0], p[1], p[2], p[3], p[4], p[5]);
  }
  void ShowWaitDialogue() override {
    TScreen* screen = Current();
    if (screen == nullptr || screen->FindByName(kWaitName) != nullptr) return;
    screen->AddChild(BuildWaitDialogue());
    screen->Relayout();
  }
  void HideWaitDialogue() override {
    if (TScreen* screen = Current()) screen->RemoveChildByName(kWaitName);
  }
  void DrawThinking(bool withPanel, const std::vector<std::string>& lines) override {
    thinking_.Draw(withPanel, lines);
  }
  std::string GetScreenName() const override {
    return TScreenManager::Exists() ? TScreenManager::Instance()->GetCurrentScreen().GetScreenName() : std::string();
  }
  void FreeScreens() override { TScreenManager::Free(); }

 private:
  // Null before the screens are made.
  static TScreen* Current() {
    return TScreenManager::Exists() ? &TScreenManager::Instance()->GetCurrentScreen() : nullptr;
  }

  TThinkingScreen thinking_;
};

}  // namespace

std::unique_ptr<TScreenHost> MakeScreenManagerHost() { return std::make_unique<TScreenManagerHost>(); }
