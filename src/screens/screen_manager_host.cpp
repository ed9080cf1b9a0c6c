/*
 * Lets code that knows only the TScreenHost interface work the screens: each call is passed on to
 * the one TScreenManager or to the screen it has on show. Calls about elements go through Current,
 * which gives null while there is no screen, so they then do nothing or return an empty answer.
 * The wait dialogue is added to the current screen as a named node and removed by that name. The
 * thinking picture is apart from all this: it is kept by the host itself and drawn without a
 * screen.
 */
#include "screens/screen_manager_host.h"

#include <memory>
#include <string>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/commands/game_command_table.h"
#include "screens/game_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "ui/box_text.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "ui/interface_loader.h"
#include "ui/interface_sounds.h"
#include "ui/dialogue_panel.h"
#include "ui/panel.h"
#include "ui/text_widgets.h"

namespace {

// The one key to the wait dialogue: the node is built, looked for and removed under this name, so
// all three must use it.
const char* const kWaitName = "WaitID";
const char* const kInterfaceSection = "Interface";
const char* const kThinkingText = "@317";

TScreenPosition Centred(float x, float y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); }

// Whether the line names a widget type: a line of another type ends a block
// of element lines rather than standing in it as a widget that draws
// nothing.
bool NamesWidgetType(const std::string& line) {
  // Only the field before the first "|" decides; the rest of the line is not checked here, so
  // CreateElement may still give nothing for a line that passes.
  const std::vector<std::string> fields = SplitString(line, "|");
  return !fields.empty() && TInterfaceLoader::TypeIndex(fields[0]) >= 0;
}

// The section is named in the lookup as well as ensured before it, so the result does not hang on
// which section is current.
std::string InterfaceText(const char* reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection(kInterfaceSection);
  return table->TranslateIn(kInterfaceSection, reference);
}

// Panel and text hang under one named node, so a single removal takes both. The panel's corners
// lie evenly about the centre: -200 to 200 across and -150 to 150 down, a box of 400 by 300.
std::unique_ptr<TNode> BuildWaitDialogue() {
  auto dialogue = std::make_unique<TNode>(kWaitName);
  dialogue->AddChild(std::make_unique<TDialoguePanel>(std::string(), Centred(-200.0f, -150.0f),
                                                      Centred(200.0f, 150.0f), "ResizeBox"));
  dialogue->AddChild(std::make_unique<TText>(std::string(), Centred(0.0f, -10.0f), InterfaceText("@344"), true, "^1"));
  return dialogue;
}

// What is drawn while the computer side thinks: its picture, the lines the
// mode has for the player and the text that says so. Laid out afresh for
// each frame, as the display may have changed size in between.
class TThinkingScreen {
 public:
  void Draw(bool withPanel, const std::vector<std::string>& lines) {
    if (withPanel) {
      // Made at the first frame that wants it and kept for later ones; a caller that never asks
      // for the panel never has it built.
      if (!panel_) panel_ = std::make_unique<TBackgroundPanel>(std::string(), Centred(0.0f, 0.0f), "ServerThinking");
      panel_->Relayout();
      panel_->Draw();
    }
    if (!lines.empty()) {
      std::string text;
      // The break goes in only once there is text before it: "a" and "b" give "a\nb", while empty
      // lines at the start leave no blank row.
      for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
      // This box lives for one frame, since the lines may differ at the next call. It therefore
      // has to go through its layout and its Think here before it can be drawn.
      TBoxText box(std::string(), TScreenPosition(0.5f, 75.0f, "FracPosX", "CentrePosY"), text, false, "^1",
                   std::make_unique<TNullCommand>(), Centred(600.0f, 230.0f));
      box.Relayout();
      box.Think();
      box.Draw();
    }
    // Created without words, as the current ones are set below on every call.
    if (!text_) text_ = std::make_unique<TText>(std::string(), Centred(0.0f, -150.0f), std::string(), true, "^1");
    // Looked up in its own section each time: loading the battles makes
    // other text sections current, and the language may have changed.
    text_->SetText(InterfaceText(kThinkingText));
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
  bool IsReadyToDraw() const override { return TScreenManager::Instance()->IsReadyToDraw(); }
  double NextStepTime(double now) const override {
    // With no manager the interface's own default answers, so the frame loop can ask before the
    // screens are made or after they are freed.
    return TScreenManager::Exists() ? TScreenManager::Instance()->NextStepTime(now) : TScreenHost::NextStepTime(now);
  }
  void Relayout() override {
    if (TScreenManager::Exists()) TScreenManager::Instance()->Relayout();
  }
  void ShowMessageDialogue(const std::string& text, const DialoguePositions& p) override {
    // All six positions have one type, so the compiler would not notice a swap: p[0] and p[1] are
    // the box's corners, p[2] and p[3] the text's, p[4] the button and p[5] its label.
    TScreenManager::Instance()->ShowMessageDialogue(text, p[0], p[1], p[2], p[3], p[4], p[5]);
  }
  void ShowChoiceDialogue(const std::string& text, std::vector<TChoice> choices) override {
    TScreenManager::Instance()->ShowChoiceDialogue(text, std::move(choices));
  }
  bool IsQuestionShown() const override {
    return TScreenManager::Exists() && TScreenManager::Instance()->IsQuestionShown();
  }
  void PlayInterfaceSound(const std::string& name) override { TInterfaceSounds::Instance()->Play(name); }
  void ShowWaitDialogue() override {
    TScreen* screen = Current();
    // A second call while the dialogue stands adds nothing, so the one removal in HideWaitDialogue
    // is enough however often it was shown.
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

  bool HasElement(const std::string& name) const override { return Element(name) != nullptr; }
  bool IsElementOn(const std::string& name) const override {
    const TWidget* element = Element(name);
    // An element that is absent reads the same as one that is off; HasElement tells the two apart.
    return element != nullptr && element->IsOn();
  }
  void SetElementActive(const std::string& name, bool active) override {
    if (TScreen* screen = Current()) screen->SetElementActive(name, active);
  }
  TVector3 GetElementExtent(const std::string& name) const override {
    TScreen* screen = Current();
    return screen != nullptr ? screen->GetElementExtent(name) : TVector3();
  }
  std::string GetElementLabel(const std::string& name) const override {
    TScreen* screen = Current();
    return screen != nullptr ? screen->GetElementLabel(name) : std::string();
  }
  std::string GetElementKey(const std::string& name) const override {
    const TScreen* screen = Current();
    return screen != nullptr ? screen->GetElementKey(name) : std::string();
  }
  bool IsElementActive(const std::string& name) const override {
    const TWidget* element = Element(name);
    return element != nullptr && element->IsActive();
  }
  void SetControlsEnabled(bool enabled) override {
    if (TScreen* screen = Current()) screen->SetEnabled(enabled);
  }
  // Builds widgets from the leading lines and returns how many were used, so the caller knows
  // where the block ended. With three lines of which the second names no widget type, the result
  // is 1 and the third is never looked at. 0 means either no screen or no usable first line.
  std::size_t AddElementLines(const std::string& nodeName, const std::vector<std::string>& lines) override {
    TScreen* screen = Current();
    if (screen == nullptr) return 0;
    auto node = std::make_unique<TNode>(nodeName);
    // The commands of the lines bind to the screen and the battle shown, as
    // the screen's own do.
    TGameCommandInterpreter interpreter(GetGameCommandTable(), screen, TGame::Instance()->GetSession());
    TInterfaceLoader* loader = TInterfaceLoader::Instance();
    std::size_t built = 0;
    for (const std::string& line : lines) {
      if (!NamesWidgetType(line)) break;
      std::unique_ptr<TWidget> element = loader->CreateElement(line, interpreter);
      if (!element) break;
      node->AddChild(std::move(element));
      ++built;
    }
    // The node is added even when nothing was built into it, so RemoveElement can find it by
    // nodeName in either case.
    screen->AddChild(std::move(node));
    screen->Relayout();
    return built;
  }
  void RemoveElement(const std::string& name) override {
    if (TScreen* screen = Current()) screen->RemoveChildByName(name);
  }
  bool IsMouseOverElement(const std::string& name) const override {
    TWidget* element = Element(name);
    return element != nullptr && element->IsUnderMouse();
  }
  bool IsGameScreenGivingOrders() const override {
    const TGameScreen* screen = GameScreen();
    return screen != nullptr && screen->GetOrders();
  }
  bool IsGameScreenPlayingBack() const override {
    const TGameScreen* screen = GameScreen();
    return screen != nullptr && screen->GetResults();
  }
  void TurnGameScreenToOrders() override {
    if (TGameScreen* screen = GameScreen()) screen->SetOrders();
  }
  void OpenGameScreenAtOrders() override {
    if (TGameScreen* screen = GameScreen()) screen->OpenAtOrders();
  }

 private:
  static TWidget* Element(const std::string& name) {
    TScreen* screen = Current();
    return screen != nullptr ? screen->FindByName(name) : nullptr;
  }
  // The cast gives null both for no screen and for a screen of another class, so callers need just
  // one test, and the orders and playback calls have no effect elsewhere.
  static TGameScreen* GameScreen() { return dynamic_cast<TGameScreen*>(Current()); }
  // Null before the screens are made.
  static TScreen* Current() {
    // Exists is asked before Instance is touched, and HasScreen before GetCurrentScreen, which
    // dereferences its pointer unchecked. The result is fetched afresh for each call and must not
    // be kept: a switch replaces the screen it points to.
    if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return nullptr;
    return &TScreenManager::Instance()->GetCurrentScreen();
  }

  // Belongs to the host and not to a screen, so its panel and text outlast screen switches and
  // FreeScreens.
  TThinkingScreen thinking_;
};

}  // namespace

// The class is local to this file, so callers get it only through here and see only the interface;
// the host returned is theirs to own.
std::unique_ptr<TScreenHost> MakeScreenManagerHost() { return std::make_unique<TScreenManagerHost>(); }
