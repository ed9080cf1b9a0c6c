#include "screens/message_dialogue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/key_map.h"
#include "app/string_table.h"
#include "platform/text_encoding.h"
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

// The text of a dialogue's box, given as a drawn text of the window. What a
// dialogue tells is the program's own Windows-1252 text with names of the
// desktop in it (a path, a file), which are UTF-8.
std::unique_ptr<TBoxText> DialogueTextBox(const std::string& drawnText, const TScreenPosition& topLeft,
                                          const TScreenPosition& bottomRight) {
  return std::make_unique<TBoxText>(std::string(), topLeft, drawnText, false, "^1", std::make_unique<TNullCommand>(),
                                    bottomRight);
}

// A question's box is wrapped at about this many characters a line of its
// width and this height a line; a text of more lines than fit is cut.
constexpr std::size_t kQuestionLineCharacters = 40;
constexpr float kQuestionLineHeight = 20.0f;
// The width a question's text is wrapped to, which holds that many
// characters a line.
constexpr float kQuestionLineWidth = 380.0f;
// Every box must fit the smallest screen the game runs at (640 x 480), its
// frame and buttons whole, so that a refusal is always seen.
constexpr int32_t kSmallestScreenWidth = 640;
constexpr int32_t kSmallestScreenHeight = 480;
constexpr float kScreenMargin = 20.0f;
const char* const kCutMark = "...";

// The wrapped lines of a paragraph, by a line's worth of its characters.
std::size_t ParagraphLines(std::size_t characters, std::size_t lineCharacters) {
  return std::max<std::size_t>(1, (characters + lineCharacters - 1) / lineCharacters);
}

// The lines the text takes, each line end starting one.
std::size_t TextLines(const std::string& text, std::size_t lineCharacters) {
  std::size_t lines = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines += ParagraphLines(end - start, lineCharacters);
    start = end + 1;
  }
  return lines;
}

// The text as far as `mostLines` lines of it hold, ended with "..." when it
// is cut; whole when it fits.
std::string FittedText(const std::string& text, std::size_t mostLines, std::size_t lineCharacters) {
  mostLines = std::max<std::size_t>(1, mostLines);
  lineCharacters = std::max(lineCharacters, std::char_traits<char>::length(kCutMark) + 1);
  if (TextLines(text, lineCharacters) <= mostLines) return text;
  std::size_t lines = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::size_t left = mostLines - lines;
    if (ParagraphLines(end - start, lineCharacters) >= left) {
      const std::size_t kept = left * lineCharacters - std::char_traits<char>::length(kCutMark);
      return text.substr(0, start + std::min(kept, end - start)) + kCutMark;
    }
    lines += ParagraphLines(end - start, lineCharacters);
    start = end + 1;
  }
  return text;
}

// The value of one axis of a position moved by the pixels of the smallest
// screen, in the position's own mode.
float MovedValue(float value, int32_t mode, float by, int32_t size) {
  const float extent = static_cast<float>(size);
  switch (mode) {
    case TScreenPosition::kFraction: return value + by / extent;
    case TScreenPosition::kRelative:
      // A relative value counts from the far edge while it is negative.
      if (value < 0.0f && value + by >= 0.0f) return value + by + extent;
      if (value >= 0.0f && value + by < 0.0f) return value + by - extent;
      return value + by;
    default: return value + by;
  }
}

TScreenPosition Moved(const TScreenPosition& at, float dx, float dy) {
  const auto mode = [](int32_t value) { return std::clamp<int32_t>(value, 0, 3); };
  return TScreenPosition(MovedValue(at.GetX(), at.GetModeX(), dx, kSmallestScreenWidth),
                         MovedValue(at.GetY(), at.GetModeY(), dy, kSmallestScreenHeight),
                         TScreenPosition::kXModeNames[mode(at.GetModeX())],
                         TScreenPosition::kYModeNames[mode(at.GetModeY())]);
}

// How far the span lies past either edge of the screen's size: the move
// that brings it back, when it is no larger than the screen.
float IntoScreen(float from, float to, int32_t size) {
  if (from < 0.0f) return -from;
  if (to > static_cast<float>(size)) return std::max(static_cast<float>(size) - to, -from);
  return 0.0f;
}

// A message box keeps the place it is given while its text fits there. A
// longer text makes it taller below by the lines it needs, reckoned as a
// question's lines are, as far as the smallest screen holds the box; past
// that the text is cut. A box is then moved onto the smallest screen whole.
struct TFittedMessage {
  std::string text;
  TDialoguePositions positions;
};

TFittedMessage FitMessage(const std::string& text, TDialoguePositions at) {
  const auto x = [](const TScreenPosition& p) { return p.ResolveX(kSmallestScreenWidth); };
  const auto y = [](const TScreenPosition& p) { return p.ResolveY(kSmallestScreenHeight); };
  const float width = std::max(0.0f, x(at[kTextExtent]) - x(at[kText]));
  const std::size_t lineCharacters =
      std::max<std::size_t>(1, static_cast<std::size_t>(width * kQuestionLineCharacters / kQuestionLineWidth));
  const std::size_t has = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::max(0.0f, y(at[kTextExtent]) - y(at[kText])) / kQuestionLineHeight));
  const float room = static_cast<float>(kSmallestScreenHeight) - 2.0f * kScreenMargin -
                     (y(at[kBoxExtent]) - y(at[kBox]));
  const std::size_t roomLines = room > 0.0f ? static_cast<std::size_t>(room / kQuestionLineHeight) : 0;
  const std::size_t needs = TextLines(text, lineCharacters);
  const std::size_t grown = needs > has ? std::min(needs - has, roomLines) : 0;
  const float taller = kQuestionLineHeight * static_cast<float>(grown);
  for (const Position below : {kBoxExtent, kTextExtent, kButton, kLabel}) at[below] = Moved(at[below], 0.0f, taller);
  const float dx = IntoScreen(x(at[kBox]), x(at[kBoxExtent]), kSmallestScreenWidth);
  const float dy = IntoScreen(y(at[kBox]), y(at[kBoxExtent]), kSmallestScreenHeight);
  if (dx != 0.0f || dy != 0.0f) {
    for (TScreenPosition& position : at) position = Moved(position, dx, dy);
  }
  return {FittedText(text, has + grown, lineCharacters), at};
}

}  // namespace

std::unique_ptr<TNode> BuildMessageDialogue(const std::string& text, const TDialoguePositions& positions) {
  const TFittedMessage fitted = FitMessage(platform::WindowText(text), positions);
  const TDialoguePositions& at = fitted.positions;
  auto dialogue = std::make_unique<TNode>(TScreenManager::kDialogueName);
  dialogue->AddChild(std::make_unique<TDialoguePanel>(std::string(), at[kBox], at[kBoxExtent], "ResizeBox"));
  dialogue->AddChild(DialogueTextBox(fitted.text, at[kText], at[kTextExtent]));
  // Bound to the manager as it is now; the manager outlives every screen.
  dialogue->AddChild(std::make_unique<TButton>(
      "Dialogue", at[kButton], "Centred_Button",
      MakeCallbackCommand(TScreenManager::Instance(), &TScreenManager::CloseMessageDialogue), std::string()));
  dialogue->AddChild(std::make_unique<TText>(std::string(), at[kLabel], "OK", true, "^3"));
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

// --- questions -----------------------------------------------------------------------------

namespace {

constexpr float kQuestionHalfWidth = 210.0f;
static_assert(2.0f * kQuestionHalfWidth - 40.0f == kQuestionLineWidth, "a question's text is its box less 20 each side");
constexpr float kQuestionTextHeight = 80.0f;
constexpr float kChoiceSpacing = 40.0f;
constexpr float kQuestionMargin = 10.0f;
// A question's box holds three lines of its text; a longer text (a failure
// told with its reason and a file's path) gets the lines it needs, by a
// line's worth of its characters, as many as the smallest screen has room
// for beside the answers' buttons.
constexpr std::size_t kQuestionLines = 3;

float QuestionTextHeight(const std::string& text) {
  const std::size_t lines = TextLines(text, kQuestionLineCharacters);
  if (lines <= kQuestionLines) return kQuestionTextHeight;
  return kQuestionTextHeight + kQuestionLineHeight * static_cast<float>(lines - kQuestionLines);
}

// The lines of a question's text that the smallest screen holds with its
// answers' buttons below them.
std::size_t MostQuestionLines(std::size_t answers) {
  const float room = static_cast<float>(kSmallestScreenHeight) - 2.0f * kScreenMargin - kQuestionMargin -
                     kChoiceSpacing * static_cast<float>(answers) - kQuestionTextHeight;
  if (room <= 0.0f) return kQuestionLines;
  return kQuestionLines + static_cast<std::size_t>(room / kQuestionLineHeight);
}

TScreenPosition QuestionPoint(float x, float y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); }

}  // namespace

bool IsCancelKeyReleased() { return GetKeyMap()->IsKeyReleased(TKey("esc", false)); }

std::string ChoiceButtonName(std::size_t choice) { return "Choice" + std::to_string(choice + 1); }

std::unique_ptr<TNode> BuildChoiceDialogue(const std::string& text, const std::vector<std::string>& labels,
                                           const std::function<void(std::size_t)>& answer) {
  const std::string drawn =
      FittedText(platform::WindowText(text), MostQuestionLines(labels.size()), kQuestionLineCharacters);
  const float textHeight = QuestionTextHeight(drawn);
  const float height = textHeight + kChoiceSpacing * static_cast<float>(labels.size()) + kQuestionMargin;
  const float top = -height / 2.0f;
  auto dialogue = std::make_unique<TNode>(TScreenManager::kDialogueName);
  dialogue->AddChild(std::make_unique<TDialoguePanel>(std::string(), QuestionPoint(-kQuestionHalfWidth, top),
                                                      QuestionPoint(kQuestionHalfWidth, top + height), "ResizeBox"));
  dialogue->AddChild(DialogueTextBox(drawn, QuestionPoint(-kQuestionHalfWidth + 20.0f, top + 16.0f),
                                     QuestionPoint(kQuestionHalfWidth - 20.0f, top + textHeight - 6.0f)));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const float y = top + textHeight + kChoiceSpacing * static_cast<float>(i);
    dialogue->AddChild(std::make_unique<TButton>(
        ChoiceButtonName(i), QuestionPoint(0.0f, y), "LongCentre_Button",
        MakeCallbackCommand(TScreenManager::Instance(), [answer, i](TScreenManager*) { answer(i); }), std::string()));
    dialogue->AddChild(std::make_unique<TText>(std::string(), QuestionPoint(0.0f, y + 4.0f), labels[i], true, "^3"));
  }
  return dialogue;
}

void TScreenManager::ShowChoiceDialogue(const std::string& text, std::vector<TScreenHost::TChoice> choices) {
  if (choices.empty()) return;
  // The node of the question being answered is still part of the screen.
  if (answering_ || dialogueClosePending_) {
    pendingQuestion_ = TQuestion{text, std::move(choices)};
    return;
  }
  ShowQuestion(text, std::move(choices));
}

void TScreenManager::ShowQuestion(const std::string& text, std::vector<TScreenHost::TChoice> choices) {
  RemoveDialogue();
  GetStringTable()->EnsureSection("Interface");
  std::vector<std::string> labels;
  for (const TScreenHost::TChoice& choice : choices) labels.push_back(choice.label);
  std::unique_ptr<TNode> dialogue =
      BuildChoiceDialogue(text, labels, [](std::size_t choice) { TScreenManager::Instance()->Answer(choice); });
  dialogue_ = dialogue.get();
  currentScreen_->AddChild(std::move(dialogue));
  currentScreen_->Relayout();
  dialogueShown_ = true;
  choices_ = std::move(choices);
  questionText_ = text;
}

void TScreenManager::Answer(std::size_t choice) {
  if (!IsQuestionShown() || dialogueClosePending_ || choice >= choices_.size()) return;
  const std::function<void()> action = choices_[choice].action;
  CloseMessageDialogue();
  answering_ = true;
  if (action) action();
  answering_ = false;
}

void TScreenManager::HandleDialogueKeys() {
  if (!dialogueShown_ || dialogueClosePending_) return;
  const bool escape = IsCancelKeyReleased();
  const bool enter = GetKeyMap()->IsKeyReleased(TKey("return", false));
  if (!escape && !enter) return;
  // A message has only its OK: either key gives it.
  if (choices_.empty()) {
    CloseMessageDialogue();
  } else {
    Answer(escape ? choices_.size() - 1 : 0);
  }
}
