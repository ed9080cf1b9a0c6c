#include "screens/message_dialogue.h"

#include <utility>

#include "app/string_table.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "ui/box_text.h"
#include "ui/button.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"
#include "ui/dialogue_panel.h"
#include "ui/text_widgets.h"

namespace {

enum Position : std::size_t { kBox, kBoxExtent, kText, kTextExtent, kButton, kLabel };

}  // namespace

std::unique_ptr<TNode> BuildMessageDialogue(const std::string& text, const TDialoguePositions& positions) {
  auto dialogue = std::make_unique<TNode>(TScreenManager::kDialogueName);
  dialogue->AddChild(std::make_unique<TDialoguePanel>(std::string(), positions[kBox], positions[kBoxExtent], "ResizeBox"));
  dialogue->AddChild(std::make_unique<TBoxText>(std::string(), positions[kText], text, false, "^1",
                                                std::make_unique<TNullCommand>(), positions[kTextExtent]));
  // Bound to the manager as it is now; the manager outlives every screen.
  dialogue->AddChild(std::make_unique<TButton>(
      "Dialogue", positions[kButton], "Centred_Button",
      MakeCallbackCommand(TScreenManager::Instance(), &TScreenManager::CloseMessageDialogue), std::string()));
  dialogue->AddChild(std::make_unique<TText>(std::string(), positions[kLabel], "OK", true, "^3"));
  return dialogue;
}

TDialoguePositions CentredDialoguePositions(const std::array<float, 12>& coordinates) {
  TDialoguePositions positions;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    positions[i] = TScreenPosition(coordinates[2 * i], coordinates[2 * i + 1], "CentrePosX", "CentrePosY");
  }
  return positions;
}

void TScreenManager::ShowMessageDialogue(const std::string& text, const TScreenPosition& boxPos,
                                         const TScreenPosition& boxExtent, const TScreenPosition& textPos,
                                         const TScreenPosition& textExtent, const TScreenPosition& buttonPos,
                                         const TScreenPosition& labelPos) {
  RemoveDialogue();
  std::unique_ptr<TNode> dialogue =
      BuildMessageDialogue(text, {boxPos, boxExtent, textPos, textExtent, buttonPos, labelPos});
  dialogue_ = dialogue.get();
  currentScreen_->AddChild(std::move(dialogue));
  dialogueShown_ = true;
}

void ShowInterfaceMessage(const std::string& textReference, const TDialoguePositions& positions) {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  const std::string text = table->TranslateIn("Interface", textReference);
  TScreenManager::Instance()->ShowMessageDialogue(text, positions[0], positions[1], positions[2], positions[3],
                                                  positions[4], positions[5]);
}
