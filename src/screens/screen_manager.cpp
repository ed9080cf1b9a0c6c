#include "screens/screen_manager.h"

#include <algorithm>
#include <utility>

#include "app/log.h"
#include "screens/screen.h"

const char* const TScreenManager::kDialogueName = "messageDialogueID";

namespace {

std::unique_ptr<TScreenManager>& ManagerCell() {
  static std::unique_ptr<TScreenManager> manager;
  return manager;
}

}  // namespace

std::unique_ptr<TScreen> TScreenFactory::Create(const std::string& screenName) {
  return std::make_unique<TScreen>(screenName);
}

TScreenManager* TScreenManager::Instance() {
  auto& manager = ManagerCell();
  if (!manager) manager.reset(new TScreenManager());
  return manager.get();
}

void TScreenManager::Free() { ManagerCell().reset(); }

bool TScreenManager::Exists() { return ManagerCell() != nullptr; }

TScreenManager::TScreenManager()
    : currentScreen_(std::make_unique<TScreen>(std::string())), factory_(std::make_unique<TGameScreenFactory>()) {}

TScreenManager::~TScreenManager() {
  // The screen goes first: its commands may still reach the manager while it
  // is destroyed.
  currentScreen_.reset();
  factory_.reset();
}

void TScreenManager::SetFactory(std::unique_ptr<TScreenFactory> factory) {
  if (factory) factory_ = std::move(factory);
}

int TScreenManager::RequestScreen(const std::string& name) {
  if (!historyBeforeRequest_) historyBeforeRequest_ = history_;
  requestedName_ = name;
  // The empty screen the manager starts with is no place to go back to.
  if (!currentScreen_->GetScreenName().empty()) history_.push_back(currentScreen_->GetScreenName());
  return 0;
}

void TScreenManager::RequestPreviousScreen() {
  if (history_.empty()) return;
  if (!historyBeforeRequest_) historyBeforeRequest_ = history_;
  requestedName_ = history_.back();
  history_.pop_back();
}

bool TScreenManager::HasDialogue() const { return currentScreen_->FindByName(kDialogueName) != nullptr; }

void TScreenManager::Think() {
  if (dialogueClosePending_) {
    RemoveDialogue();
    currentScreen_->Relayout();
  }
  if (pendingQuestion_) {
    TQuestion question = std::move(*pendingQuestion_);
    pendingQuestion_.reset();
    ShowQuestion(question.text, std::move(question.choices));
  }
  currentScreen_->Think();
  ApplyPendingSwitch();
  RunActionAfterDialogue();
}

std::string TScreenManager::GetQuestionText() const {
  if (pendingQuestion_) return pendingQuestion_->text;
  return IsQuestionShown() ? questionText_ : std::string();
}

void TScreenManager::RunAfterDialogue(std::function<void()> action) { afterDialogue_ = std::move(action); }

void TScreenManager::RunActionAfterDialogue() {
  if (!afterDialogue_ || dialogueShown_ || pendingQuestion_ || !requestedName_.empty()) return;
  const std::function<void()> action = std::exchange(afterDialogue_, nullptr);
  action();
}

void TScreenManager::ApplyPendingSwitch() {
  if (requestedName_.empty()) return;
  if (HasDialogue()) {
    // The player has to answer the dialogue first: the request is dropped
    // as if it had never been made.
    WriteLog("Screen request \"" + requestedName_ + "\" dropped: a message is on show\n");
    requestedName_.clear();
    if (historyBeforeRequest_) history_ = std::move(*historyBeforeRequest_);
    historyBeforeRequest_.reset();
    return;
  }
  const std::string name = std::move(requestedName_);
  requestedName_.clear();
  historyBeforeRequest_.reset();
  std::unique_ptr<TScreen> old = std::exchange(currentScreen_, factory_->Create(name));
  dialogue_ = nullptr;
  dialogueShown_ = false;
  dialogueClosePending_ = false;
  choices_.clear();
  questionText_.clear();
  // A question belongs to the screen it was asked on.
  pendingQuestion_.reset();
  // The old screen goes once the new one stands in its place: what its
  // destructor does (the intro screen saves the account, and tells the
  // player when it cannot) may draw a frame.
  old.reset();
  WriteLog("Screen shown: " + name + "\n");
  currentScreen_->OnShown();
}

void TScreenManager::Update() {
  if (dialogueShown_ && dialogue_ != nullptr) {
    dialogue_->Update();
    return;
  }
  if (requestedName_.empty()) currentScreen_->Update();
}

void TScreenManager::HandleKeys() {
  if (dialogueShown_ && dialogue_ != nullptr) {
    dialogue_->HandleKeys();
    HandleDialogueKeys();
    return;
  }
  if (requestedName_.empty()) currentScreen_->HandleKeys();
}

void TScreenManager::Draw() { currentScreen_->Draw(); }

bool TScreenManager::IsReadyToDraw() const { return currentScreen_->IsReadyToDraw(); }

double TScreenManager::NextStepTime(double now) const { return currentScreen_->NextStepTime(now); }

void TScreenManager::Relayout() { currentScreen_->Relayout(); }

void TScreenManager::CloseMessageDialogue() { dialogueClosePending_ = true; }

void TScreenManager::RemoveDialogue() {
  currentScreen_->RemoveChildByName(kDialogueName);
  dialogue_ = nullptr;
  dialogueClosePending_ = false;
  dialogueShown_ = false;
  choices_.clear();
  questionText_.clear();
}
