#include "screens/intro_screen.h"

#include <algorithm>
#include <array>
#include <functional>

#include "app/game_data.h"
#include "app/key_map.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "screens/message_dialogue.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/mail_message.h"
#include "ui/edit_box.h"

const char* const TIntroScreen::kScreenName = "Intro Screen";
const char* const TIntroScreen::kAccountFile = "player.dat";

namespace {

TPlayerData& Account() { return TGame::Instance()->GetPlayerData(); }

// Depth first, in the order of the lines.
void CollectEditBoxes(TNode& node, std::vector<TEditBox*>& boxes) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    TWidget* child = node.ChildAt(i);
    if (child->IsEditBox()) {
      boxes.push_back(static_cast<TEditBox*>(child));
    } else if (auto* inner = dynamic_cast<TNode*>(child)) {
      CollectEditBoxes(*inner, boxes);
    }
  }
}

const TKey& TabKey() {
  static const TKey tab("tab", true);
  return tab;
}

}  // namespace

TIntroScreen::TIntroScreen() : TScreen(kScreenName, kLoadLater) {
  LoadOwnSection();
  // The boxes stand in the order of the account's fields, and take no more
  // than each field keeps.
  const std::array<std::size_t, 3> bounds = {TPlayerData::kMaxNameLength, TPlayerData::kMaxEmailLength,
                                             TPlayerData::kMaxPasswordLength};
  const std::vector<TEditBox*> boxes = EditBoxes();
  for (std::size_t i = 0; i < boxes.size() && i < bounds.size(); ++i) boxes[i]->SetMaxLength(bounds[i]);
  // Each visit says it again: the account typed here is not kept.
  if (TGame::Instance()->IsAccountFileUnreadable()) {
    TMessageStream::Instance()->Write(TGame::UnreadableAccountText() + "\n");
  }
}

TIntroScreen::~TIntroScreen() { SavePlayerInfo(); }

bool TIntroScreen::IsAccountComplete() { return !TGame::Instance()->IsAccountIncomplete(); }

void TIntroScreen::ShowAccountMessage() { TGame::Instance()->ShowAccountDialogue(); }

void TIntroScreen::IssueChallenge() {
  if (TGame::Instance()->RequireAccount()) TScreenManager::Instance()->RequestScreen("Start Screen");
}

void TIntroScreen::BountyScreen() {
  if (TGame::Instance()->RequireAccount()) TScreenManager::Instance()->RequestScreen("Bounty Screen");
}

void TIntroScreen::SaveAccount() {
  if (!TGame::Instance()->RequireAccount()) return;
  GetStringTable()->EnsureSection("Interface");
  // The same test the mail sender puts the address to: an account saved
  // here must be one the server's mail can reach.
  if (!mail::IsPlainAddress(Account().emailAddress)) {
    TMessageStream::Instance()->Write(GetStringTable()->TranslateIn("Interface", "@3100") + "\n");
    return;
  }
  if (!SavePlayerInfo()) return;
  TMessageStream::Instance()->Write(GetStringTable()->TranslateIn("Interface", "@1553") + "\n");
}

void TIntroScreen::ValidateLeaveIntro() {
  if (IsAccountComplete()) return;
  ShowAccountMessage();
  // Dropped while the message shows: the player stays here.
  TScreenManager::Instance()->RequestScreen(kScreenName);
}

bool TIntroScreen::SavePlayerInfo() { return TGame::Instance()->SavePlayerData(); }

void TIntroScreen::QuitGame() { TGame::Instance()->RequestQuit(); }

void TIntroScreen::AskQuitGame() {
  GetStringTable()->EnsureSection("Interface");
  const std::string question = GetStringTable()->TranslateIn("Interface", "@390");
  TScreenManager::Instance()->ShowChoiceDialogue(
      question, {{"@26", [] { TGame::Instance()->RequestQuit(); }}, {"@340", std::function<void()>()}});
}

int TIntroScreen::SetPlayerName(const std::string& text) {
  Account().SetName(text);
  return 0;
}

int TIntroScreen::SetPrimaryEmail(const std::string& text) {
  Account().emailAddress = text;
  return 0;
}

int TIntroScreen::SetPassword(const std::string& text) {
  Account().SetPassword(text);
  return 0;
}

std::vector<TEditBox*> TIntroScreen::EditBoxes() const {
  std::vector<TEditBox*> boxes;
  CollectEditBoxes(const_cast<TIntroScreen&>(*this), boxes);
  return boxes;
}

void TIntroScreen::HandleKeys() {
  const std::vector<TEditBox*> boxes = EditBoxes();
  const auto editing = [&boxes]() -> TEditBox* {
    const auto found = std::find_if(boxes.begin(), boxes.end(), [](TEditBox* box) { return box->IsActivated(); });
    return found == boxes.end() ? nullptr : *found;
  };
  TEditBox* before = editing();
  TScreen::HandleKeys();
  // The edit box itself ends its editing when tab goes down; the editing
  // moves on when tab is let go.
  if (before != nullptr && !before->IsActivated() && TabKey().IsDown()) tabbedFrom_ = before;
  if (!TabKey().IsReleased()) return;
  TEditBox* from = editing();
  if (from == nullptr) from = tabbedFrom_;
  tabbedFrom_ = nullptr;
  if (from != nullptr) MoveEditing(*from);
}

void TIntroScreen::MoveEditing(TEditBox& from) {
  const std::vector<TEditBox*> boxes = EditBoxes();
  const auto at = std::find(boxes.begin(), boxes.end(), &from);
  if (at == boxes.end()) return;
  from.Deactivate();
  // The next box after it, else the first box before it.
  TEditBox* next = nullptr;
  if (at + 1 != boxes.end()) {
    next = *(at + 1);
  } else if (at != boxes.begin()) {
    next = boxes.front();
  }
  if (next != nullptr) next->Activate();
}
