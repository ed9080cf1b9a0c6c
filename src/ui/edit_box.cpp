/*
 * Lets the player edit the result text of a box with the keyboard. While the box is activated its
 * caret is a real character inside the result, so the editing methods take it out, change the text
 * and put it back. The mouse activates or deactivates the box in Update, and return or tab also
 * end the editing; Deactivate then gives the text to the end command. HandleKeys applies one key
 * action per call through EditForKeys, with EditIndex turning the base class's cursor into an
 * index of the result. Refused characters are told in the message view or under the box.
 */
#include "ui/edit_box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/key_map.h"
#include "app/message_stream.h"
#include "app/mouse.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/text/text_run.h"
#include "platform/clipboard.h"
#include "ui/interface_sounds.h"
#include "ui/commands/command.h"

namespace {

// Virtual-key codes of the V key, which pastes with control, and the A key,
// which selects all with it.
constexpr int32_t kKeyV = 0x56;
constexpr int32_t kKeyA = 0x41;

bool IsDown(const char* name) { return TKey(name, true).IsDown(); }

bool HasCaretAt(const std::string& text, std::size_t index) {
  return index < text.size() && text[index] == TEditBox::kCaret;
}

// The caret character is barred because it could be taken for the box's own caret. The parameter
// is unsigned so that bytes from 0x80 up pass instead of comparing as negative.
bool IsTypable(uint8_t character) { return character >= 0x20 && character != static_cast<uint8_t>(TEditBox::kCaret); }

std::string InterfaceText(const char* number) { return GetStringTable()->TranslateIn("Interface", number); }

// Under the box, clear of its bottom edge.
constexpr float kRefusalGap = 4.0f;

}  // namespace

// A missing end command becomes a null command, so Deactivate can use it without a check.
TEditBox::TEditBox(const std::string& name, const TScreenPosition& position, const std::string& text, bool centred,
                   const std::string& style, std::unique_ptr<TCommand> command, const TScreenPosition& bottomRight,
                   std::unique_ptr<TCommand> endCommand)
    : TBoxText(name, position, text, centred, style, std::move(command), bottomRight),
      endCommand_(endCommand ? std::move(endCommand) : std::make_unique<TNullCommand>()) {}

TEditBox::~TEditBox() = default;

// ---------------------------------------------------------------------------
// Editing state

void TEditBox::Activate() {
  activated_ = 1;
  allSelected_ = false;
  // Drops a character typed before the activation, which would otherwise land in the text.
  GetKeyMap()->ClearTypedChar();
  TInterfaceSounds::Instance()->Play("Activated");
}

// The caret goes first so that the commands see the plain text. The end command runs before the
// box's own one, and activated_ is cleared only after both, so the box still counts as activated
// while they run.
void TEditBox::Deactivate() {
  if (!IsActivated()) return;
  RemoveCaret();
  Rebuild();
  if (TArgumentCommand* sink = endCommand_->AsArgumentCommand()) sink->SetArgument(GetResult());
  endCommand_->Execute();
  GetCommand()->Execute();
  activated_ = 0;
  allSelected_ = false;
  ClearRefusal();
  TInterfaceSounds::Instance()->Play("Activated");
}

// Takes the caret out of a copy, so it can be called during editing without changing the box.
std::string TEditBox::GetEditedText() const {
  std::string text = GetResult();
  if (HasCaretAt(text, caretAt_)) text.erase(caretAt_, 1);
  return text;
}

// ---------------------------------------------------------------------------
// Events

void TEditBox::Update() {
  if (!IsActive()) return;
  const int32_t event = GetMouse()->GetEventCode();
  if (event != 1 && event != 3) return;
  if (IsUnderMouse()) {
    Activate();
  } else {
    // Deactivate returns at once for a box that is not activated, so mouse events elsewhere do not
    // run its commands.
    Deactivate();
  }
}

bool TEditBox::IsUnderMouse() {
  const TMouse* mouse = GetMouse();
  const float x = static_cast<float>(mouse->GetX());
  const float y = static_cast<float>(mouse->GetY());
  TVector3 corner;
  GetBottomRight(corner);
  return x >= ScreenPosition().x && y >= ScreenPosition().y && x <= corner.x && y <= corner.y;
}

// An activated box is only laid out again; the base class's Think runs just for an idle box that
// has a command.
void TEditBox::Think() {
  if (!IsActive()) return;
  ShowCaret();
  if (IsActivated()) {
    Rebuild();
  } else if (!GetCommand()->IsNull()) {
    TBoxText::Think();
  }
}

void TEditBox::HandleKeys() {
  if (!IsActive() || !IsActivated()) return;
  RemoveCaret();
  // False means the box has been deactivated and has already restricted the keys, so no caret is
  // put back.
  if (!EditForKeys()) return;
  ShowCaret();
  // The keys the box consumed reach no other part of the screen; tab can
  // still move the focus and escape still close the screen.
  RetainFocusKeys();
}

bool TEditBox::MoveForKeys() {
  if (IsDown("left")) {
    CursorLeft();
  } else if (IsDown("right")) {
    CursorRight();
  } else if (IsDown("home")) {
    // The cursor counts the label too: with a label of 6 characters, cursor 6 is index 0 of the
    // result.
    SetCursor(static_cast<uint32_t>(GetText().size()));
  } else if (IsDown("end")) {
    ResetScroll();
  } else {
    return false;
  }
  allSelected_ = false;
  return true;
}

void TEditBox::EraseSelection() {
  if (!allSelected_) return;
  allSelected_ = false;
  SetResult(std::string());
  ResetScroll();
}

// Expects the caret to be out of the text. The first matching key wins, and false is returned only
// when return or tab ended the editing.
bool TEditBox::EditForKeys() {
  const bool control = IsDown("control");
  // Done before the movement keys can return, so a released chord is noticed even while an arrow
  // is held.
  if (!control || !GetKeyMap()->GetKey(kKeyV).IsDown()) pasteHeld_ = false;
  if (MoveForKeys()) return true;
  if (IsDown("delete")) {
    const std::size_t index = EditIndex();
    if (allSelected_) {
      EraseSelection();
    } else if (index < GetResult().size()) {
      EraseAt(index);
    }
  } else if (IsDown("back")) {
    if (allSelected_) {
      EraseSelection();
    } else if (EditIndex() > 0) {
      // Moving first makes the erased character the one before the old place: in "abc" at index 3
      // the cursor goes to 2 and "c" is erased.
      CursorLeft();
      EraseAt(EditIndex());
    }
    // The backspace character is no letter to type later.
    GetKeyMap()->TakeTypedChar();
  } else if (control && GetKeyMap()->GetKey(kKeyV).IsDown()) {
    // Keyboard repeats of a held control+V paste nothing more; the next
    // press of the chord pastes again.
    if (!pasteHeld_) {
      EraseSelection();
      Paste();
    }
    pasteHeld_ = true;
  } else if (control && GetKeyMap()->GetKey(kKeyA).IsDown()) {
    allSelected_ = !GetResult().empty();
    ResetScroll();
    // The control character the chord types is no letter of the text.
    GetKeyMap()->TakeTypedChar();
  } else if (IsDown("return") || IsDown("tab")) {
    // Needed here because HandleKeys returns early after this branch; return is used up, while tab
    // can still move the focus.
    RetainFocusKeys();
    Deactivate();
    return false;
  } else {
    TypeCharacter();
  }
  return true;
}

void TEditBox::TypeCharacter() {
  if (GetKeyMap()->TakeUnkeptChar()) {
    Refuse(InterfaceText("@1900"));
    return;
  }
  const uint8_t typed = GetKeyMap()->TakeTypedChar();
  if (!IsTypable(typed)) return;
  // With everything selected the limit does not apply, as the old text is erased before the
  // insertion: a full box of ten characters becomes just the typed one.
  if (!allSelected_ && GetResult().size() >= maxLength_) {
    Refuse(ReplaceAll(InterfaceText("@1901"), "%d", std::to_string(maxLength_)));
    return;
  }
  EraseSelection();
  if (InsertTyped(typed)) ClearRefusal();
}

// The line is kept in refusal_ until a character is accepted or the box is deactivated, so the
// same refusal is told again only after that. Without a message view it is laid out here and drawn
// by Draw.
void TEditBox::Refuse(const std::string& line) {
  TInterfaceSounds::Instance()->Play("Error");
  // A held key refuses at every repeat; the messages tell it once.
  if (line == refusal_) return;
  refusal_ = line;
  TMessageStream* messages = TMessageStream::Instance();
  if (messages->GetView() != nullptr) {
    messages->Write(line + "\n");
    refusalRun_.reset();
  } else {
    refusalRun_ = LayoutText(line);
  }
}

void TEditBox::ClearRefusal() {
  refusal_.clear();
  refusalRun_.reset();
}

void TEditBox::Draw() {
  TBoxText::Draw();
  if (refusalRun_ == nullptr || !IsActive()) return;
  TVector3 corner;
  GetBottomRight(corner);
  DrawRun(refusalRun_.get(), false, corner.y - ScreenPosition().y + refusalRun_->MaxHeight(0.0f) + kRefusalGap);
}

void TEditBox::RetainFocusKeys() { GetKeyMap()->RestrictSnapshots({TKey("tab", true), TKey("esc", true)}); }

// ---------------------------------------------------------------------------
// Text changes

void TEditBox::ShowCaret() {
  // Removing the old caret first keeps repeated calls, such as those from Think, from adding a
  // second one. It also makes the index count plain text: "abc" at index 1 becomes "a|bc".
  RemoveCaret();
  if (!IsActivated()) return;
  std::string text = GetResult();
  const std::size_t index = EditIndex();
  text.insert(index, 1, kCaret);
  SetResult(text);
  caretAt_ = index;
}

// Only the caret this box placed goes: a "|" of a command's result stays.
void TEditBox::RemoveCaret() {
  if (HasCaretAt(GetResult(), caretAt_)) EraseAt(caretAt_);
  caretAt_ = kNoCaret;
}

// With a label of 6 characters, cursor 8 gives index 2. A cursor inside the label gives 0, and one
// past the text is held at its end, so the index is valid for an insertion.
std::size_t TEditBox::EditIndex() {
  const std::size_t cursor = GetCursor();
  const std::size_t label = GetText().size();
  const std::size_t index = cursor > label ? cursor - label : 0;
  return std::min(index, GetResult().size());
}

void TEditBox::EraseAt(std::size_t index) {
  std::string text = GetResult();
  if (index >= text.size()) return;
  text.erase(index, 1);
  SetResult(text);
}

bool TEditBox::InsertTyped(uint8_t character) {
  if (!IsTypable(character)) return false;
  std::string text = GetResult();
  if (text.size() >= maxLength_) return false;
  text.insert(EditIndex(), 1, static_cast<char>(character));
  SetResult(text);
  // Moves the cursor along so that the next character of a paste lands after this one.
  CursorRight();
  return true;
}

// Characters that cannot be typed and those beyond maxLength_ are dropped without a refusal. The
// caret is taken out first, or it would count towards the length.
void TEditBox::InsertText(const std::string& text) {
  RemoveCaret();
  for (const char character : text) InsertTyped(static_cast<uint8_t>(character));
  ShowCaret();
}

void TEditBox::Paste() {
  RemoveCaret();
  // Holds the clipboard made here until the end of the call; one set in clipboard_ is used instead
  // and not released here.
  std::unique_ptr<platform::Clipboard> desktop;
  platform::Clipboard* clipboard = clipboard_;
  if (clipboard == nullptr) {
    desktop = platform::MakeClipboard();
    clipboard = desktop.get();
  }
  const std::string pasted = clipboard->GetText();
  for (const char character : pasted) InsertTyped(static_cast<uint8_t>(character));
  ShowCaret();
}

// Replaces each byte but keeps the caret, so the editing place stays visible: "ab|c" is shown as
// "**|*".
std::string TObtuseEditBox::Mask(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    if (c != kCaret) c = '*';
  }
  return shown;
}

// Masks only what is laid out; the result keeps the real text for the commands. The plain pointer
// is taken before the move because run is empty afterwards and UpdateWidth still needs the layout.
void TObtuseEditBox::Rebuild() {
  std::unique_ptr<TTextRun> run = LayoutText(Mask(ShownText()));
  const TTextRun* laidOut = run.get();
  SetRun(std::move(run));
  UpdateWidth(laidOut);
}
