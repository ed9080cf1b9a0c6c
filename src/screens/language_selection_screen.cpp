#include "screens/language_selection_screen.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/string_table.h"
#include "screens/leave_questions.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/languages.h"
#include "ui/box_text.h"
#include "ui/commands/command_functors.h"
#include "ui/screen_position.h"
#include "ui/switches.h"
#include "ui/text_widgets.h"

namespace {

constexpr int kFirstRowY = -140;
constexpr int kRowSpacing = 50;
const char* const kRadioLook = "Radio_button";
// The language a first run left without a choice takes.
const char* const kEnglish = "ENG";
const char* const kLabelStyle = "^1";

TScreenPosition RowPosition(int x, int y) {
  return ParseScreenPosition("CentrePosX = " + std::to_string(x) + ", CentrePosY = " + std::to_string(y));
}

// A command of the screen's bound to one language code.
template <class Result, class Operation>
std::unique_ptr<TCommand> LanguageCommand(TLanguageSelectionScreen* screen, Operation operation,
                                          const std::string& code) {
  std::unique_ptr<TArgumentCommand> command = MakeArgumentCommand<Result, std::string>(screen, operation);
  command->SetArgument(code);
  return command;
}

void LayOutAgain(TNode& node) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    TWidget* child = node.ChildAt(i);
    if (auto* box = dynamic_cast<TBoxText*>(child)) {
      box->Rebuild();
      box->Layout();
    } else if (auto* interactive = dynamic_cast<TInteractiveText*>(child)) {
      interactive->Rebuild();
    } else if (auto* text = dynamic_cast<TText*>(child)) {
      text->SetText(std::string(text->GetText()));
    }
    if (auto* inner = dynamic_cast<TNode*>(child)) LayOutAgain(*inner);
  }
}

}  // namespace

const char* const TLanguageSelectionScreen::kScreenName = "Language Selection";

TLanguageSelectionScreen::TLanguageSelectionScreen()
    : TScreen(kScreenName, kLoadLater), firstRun_(LoadLanguageSetting()) {
  LoadOwnSection();
  AddLanguageRows();
  Relayout();
}

void TLanguageSelectionScreen::AddLanguageRows() {
  const std::vector<std::string> languages = ListLanguages();
  // The language in force starts chosen, so that confirming at once changes
  // nothing; on a first run that is the first listed.
  const std::string& current = GetStringTable()->GetLanguage();
  if (std::find(languages.begin(), languages.end(), current) != languages.end()) {
    chosen_ = current;
  } else if (!languages.empty()) {
    chosen_ = languages.front();
  }
  auto madeRadio = std::make_unique<TRadio>(std::string());
  TRadio* radio = madeRadio.get();
  AddChild(std::move(madeRadio));
  int y = kFirstRowY;
  for (const std::string& code : languages) {
    radio->AddChild(std::make_unique<TSwitch>(
        std::string(), RowPosition(-50, y), kRadioLook,
        LanguageCommand<int32_t>(this, &TLanguageSelectionScreen::SelectLanguage, code),
        std::make_unique<TNullCommand>(),
        LanguageCommand<bool>(this, &TLanguageSelectionScreen::IsSelectedLanguage, code), std::string()));
    AddChild(std::make_unique<TText>(std::string(), RowPosition(-20, y), LanguageIdentity(code), false, kLabelStyle));
    y += kRowSpacing;
  }
}

int TLanguageSelectionScreen::SelectLanguage(const std::string& code) {
  chosen_ = code;
  return 0;
}

bool TLanguageSelectionScreen::IsSelectedLanguage(const std::string& code) { return code == chosen_; }

void TLanguageSelectionScreen::ConfirmSelection() {
  // With no language installed there is nothing to choose: the front end
  // goes on as it is.
  if (!chosen_.empty()) {
    StoreLanguageChoice(chosen_);
    SwitchTexts(chosen_);
    ReloadFonts();
    LayOutTextsAgain();
  }
  // What comes next (the home screen, or the start the command line asked
  // for) comes up in the chosen language.
  TGame::Instance()->StartFrontEnd();
}

void TLanguageSelectionScreen::AskToLeave() {
  TScreenManager* manager = TScreenManager::Instance();
  if (manager->IsQuestionShown()) return;
  if (firstRun_) {
    manager->ShowChoiceDialogue(InterfaceQuestion("@1785"), {{"@1786", [this] { TakeEnglish(); }}, {"@1782", nullptr}});
    return;
  }
  // Only a choice that would be lost is asked about.
  if (chosen_ == GetStringTable()->GetLanguage()) {
    TGame::Instance()->ReturnToIntroScreen();
    return;
  }
  manager->ShowChoiceDialogue(InterfaceQuestion("@1787"),
                              {{"@1788", [] { TGame::Instance()->ReturnToIntroScreen(); }}, {"@1782", nullptr}});
}

void TLanguageSelectionScreen::TakeEnglish() {
  const std::vector<std::string> languages = ListLanguages();
  if (std::find(languages.begin(), languages.end(), kEnglish) != languages.end()) chosen_ = kEnglish;
  ConfirmSelection();
}

void TLanguageSelectionScreen::LayOutTextsAgain() { LayOutAgain(*this); }
