/*
 * Turns the lines of one interface section into widgets under a parent node. LoadSection splits
 * the section and walks it with one shared cursor; MakeElement hands a line to the creator
 * registered for its type. A container's creator calls back through TElementLine::BuildChildren,
 * so nested lists recurse over the same cursor up to their "End". Creators must be registered
 * before loading, or their types give only placeholders. The interpreter, lines, cursor and
 * counters belong to the run in progress, so two runs on one loader must not overlap.
 */
#include "ui/interface_loader.h"

#include <cmath>
#include <utility>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/key_map.h"
#include "ui/keyboard_accelerator.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "ui/widget.h"

// A name's place here is also its slot in creators_. The list must fill kTypeCount: a missing
// entry would be a null pointer, which TypeIndex would compare with a string.
const char* const TInterfaceLoader::kTypeNames[kTypeCount] = {
    "Interactive Panel", "Stretchy Panel", "Background Panel", "Panel",
    "Toggle",            "Touch",          "Grey Button",      "Conditional Button",
    "Button",            "Switch Item",    "Switch",           "Radio",
    "Node",              "Interactive Text", "Box Text",       "Obtuse Edit Box",
    "Edit Box",          "Text",           "Dialogue Panel",   "Programmable Panel",
    "Progress Bar"};
const char* const TInterfaceLoader::kFileName = "Configs\\Interface.cfg";
const char* const TInterfaceLoader::kAcceleratorSection = "Keyboard Accelerators";

namespace {

std::unique_ptr<TInterfaceLoader>& LoaderCell() {
  static std::unique_ptr<TInterfaceLoader> loader;
  return loader;
}

// The types whose lines are followed by children and an "End". SkipChildren counts depth with this
// list, so a type whose creator reads children must stand here, or its "End" would be taken for
// that of the container around it.
bool IsContainerType(const std::string& typeName) {
  return typeName == "Node" || typeName == "Radio" || typeName == "Switch Item";
}

// Comments never get here: splitting a text into fields drops them.
bool EndsList(const std::string& field) { return field == "End"; }

constexpr const char* kWayOutKey = "esc";

// The types whose fourth field is the command a click runs.
bool IsPressedType(const std::string& typeName) {
  return typeName == "Button" || typeName == "Grey Button" || typeName == "Conditional Button" ||
         typeName == "Switch" || typeName == "Toggle";
}

// The name of the first button of the lines that runs the command; empty
// when none does. A key bound to that command presses the button itself, so
// that what holds the button back (switched off, greyed) holds the key too.
std::string ButtonRunning(const std::vector<std::string>& lines, const std::string& command) {
  // "Null" is left out because a key that does nothing would otherwise be tied to the first button
  // that does nothing either.
  if (command.empty() || command == "Null") return std::string();
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = SplitString(line, "|");
    if (fields.size() > 3 && IsPressedType(fields[0]) && fields[3] == command) {
      // The first match decides, even when it has no ID and the result is empty; later buttons
      // with the same command are not looked at.
      return TInterfaceLoader::ReadId(fields);
    }
  }
  return std::string();
}

std::string ReadMarkedValue(const std::vector<std::string>& fields, const std::string& marker,
                            const std::string& key) {
  for (const std::string& field : fields) {
    // The marker holds one space before the equals sign, so "ID = Exit" is found and "ID=Exit" is
    // not. The first field with the marker decides, and a field is parsed as a small config text
    // of its own.
    if (field.find(marker) == std::string::npos) continue;
    TConfigParser line;
    line.SetText(field);
    std::string value;
    line.GetString(key, value);
    return value;
  }
  return std::string();
}

bool IsKeyName(const std::string& name) {
  for (const auto& [code, key] : GetKeyMap()->GetKeyTable()) {
    if (key.GetName() == name) return true;
  }
  return false;
}

// The flag is only ever raised, never lowered, so one flag can gather the outcome of several
// calls.
float FiniteOrZero(float value, bool& changed) {
  if (std::isfinite(value)) return value;
  changed = true;
  return 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// TElementLine

TElementLine::TElementLine(TInterfaceLoader& loader, std::vector<std::string> fields)
    : loader_(loader), fields_(std::move(fields)) {}

bool TElementLine::Require(std::size_t count) {
  if (fields_.size() >= count) return true;
  Problem("has " + std::to_string(fields_.size()) + " fields where " + std::to_string(count) + " are needed");
  return false;
}

const std::string& TElementLine::Field(std::size_t index) const {
  // Static because a reference is returned: a local string would be gone before the caller reads
  // it.
  static const std::string kEmpty;
  return index < fields_.size() ? fields_[index] : kEmpty;
}

TScreenPosition TElementLine::Position(std::size_t index) {
  const TScreenPosition parsed = ParseScreenPosition(Field(index));
  bool changed = false;
  const float x = FiniteOrZero(parsed.GetX(), changed);
  const float y = FiniteOrZero(parsed.GetY(), changed);
  if (!changed) return parsed;
  Problem("position \"" + Field(index) + "\" is not a finite number; 0 is used");
  // Only the bad coordinate is replaced; the other one and both modes are kept. An x that is NaN
  // with a y of 20 becomes 0 and 20 in the same modes.
  return TScreenPosition(x, y, TScreenPosition::kXModeNames[parsed.GetModeX()],
                         TScreenPosition::kYModeNames[parsed.GetModeY()]);
}

std::unique_ptr<TCommand> TElementLine::Command(std::size_t index) { return loader_.RunCommand(Field(index)); }

std::unique_ptr<TCommand> TElementLine::CommandNamed(const std::string& name) { return loader_.RunCommand(name); }

std::string TElementLine::Id() const { return TInterfaceLoader::ReadId(fields_); }

std::string TElementLine::Tooltip() const { return TInterfaceLoader::ReadTooltip(fields_); }

std::string TElementLine::KeyText() const {
  std::string text;
  // The type name in field 0 is left out. The fields "Text", "A = 1", "B = 2" give the lines "A =
  // 1" and "B = 2", each with its own line break, so a config parser sees separate keys.
  for (std::size_t index = 1; index < fields_.size(); ++index) text += fields_[index] + "\r\n";
  return text;
}

void TElementLine::BuildChildren(TNode& container) {
  // A line built on its own has no lines after it.
  if (loader_.standalone_) return;
  // With 32 containers open, the 33rd is refused. This bounds the recursion through creators that
  // a replaced file could otherwise drive as deep as it likes. Its lines still have to be passed
  // over, or they would land in the container around it.
  if (loader_.nesting_ >= TInterfaceLoader::kMaxNesting) {
    Problem("is nested deeper than " + std::to_string(TInterfaceLoader::kMaxNesting) +
            " containers; its lines are skipped");
    loader_.SkipChildren();
    return;
  }
  ++loader_.nesting_;
  loader_.BuildChildren(container);
  --loader_.nesting_;
}

void TElementLine::Problem(const std::string& text) { loader_.Report("\"" + TypeName() + "\" " + text); }

// ---------------------------------------------------------------------------
// TInterfaceLoader

TInterfaceLoader* TInterfaceLoader::Instance() {
  auto& loader = LoaderCell();
  if (!loader) {
    TTextBuffer file;
    file.Load(kFileName);
    // The file is read once; changes to it are seen only after Free and another call. The result
    // of the load is not checked here, FileProblem is what explains a bad file.
    loader = std::make_unique<TInterfaceLoader>(file.Text());
    RegisterWidgetTypes(*loader);
  }
  return loader.get();
}

void TInterfaceLoader::Free() { LoaderCell().reset(); }

std::string TInterfaceLoader::FileProblem(const std::string& firstScreen) {
  const std::string file = kFileName;
  // The checks run from the most basic to the most specific, so the message names the first cause
  // that holds. The file is read into a parser of its own, which leaves the shared loader and its
  // selected section alone.
  if (IsPathAbsent(file)) return "The interface file " + ShownPath(file) + " is missing.";
  TTextBuffer text;
  if (!text.Load(file)) {
    return "The interface file " + ShownPath(file) + " cannot be read or is larger than " +
           IntToString(kMaxTextFileBytes >> 20) + " MiB.";
  }
  if (TrimText(text.Text()).empty()) return "The interface file " + ShownPath(file) + " is empty.";
  TConfigParser parser(text.Text());
  if (!parser.SelectSection(firstScreen)) {
    return "The interface file " + ShownPath(file) + " has no [" + firstScreen +
           "] section: it is damaged or no interface file.";
  }
  return std::string();
}

// The creator slots start as empty functions, so until Register fills a slot its type counts as
// known but unavailable, which is reported differently from an unknown name.
TInterfaceLoader::TInterfaceLoader(const std::string& text)
    : config_(std::make_unique<TConfigParser>(text)),
      creators_(kTypeCount),
      reporter_([](const std::string& line) { WriteLog(line + "\n"); }) {}

// Defined here and not in the header, where TConfigParser is only declared: the unique_ptr needs
// the complete type to delete it.
TInterfaceLoader::~TInterfaceLoader() = default;

int32_t TInterfaceLoader::TypeIndex(const std::string& typeName) {
  for (std::size_t index = 0; index < kTypeCount; ++index) {
    if (typeName == kTypeNames[index]) return static_cast<int32_t>(index);
  }
  return -1;
}

bool TInterfaceLoader::Register(const std::string& typeName, Creator creator) {
  const int32_t index = TypeIndex(typeName);
  if (index < 0) return false;
  // Registering a type again replaces its creator, and an empty creator makes the type
  // unavailable.
  creators_[static_cast<std::size_t>(index)] = std::move(creator);
  return true;
}

bool TInterfaceLoader::IsRegistered(const std::string& typeName) const {
  const int32_t index = TypeIndex(typeName);
  return index >= 0 && static_cast<bool>(creators_[static_cast<std::size_t>(index)]);
}

// The reporter must hold a function: Report calls it without a check, and an empty std::function
// throws.
void TInterfaceLoader::SetReporter(Reporter reporter) { reporter_ = std::move(reporter); }

std::string TInterfaceLoader::ReadId(const std::vector<std::string>& fields) {
  return ReadMarkedValue(fields, "ID =", "ID");
}

std::string TInterfaceLoader::ReadTooltip(const std::vector<std::string>& fields) {
  return ReadMarkedValue(fields, "Tooltip =", "Tooltip");
}

void TInterfaceLoader::LoadSection(const std::string& sectionName, TNode& parent,
                                   TCommandInterpreter& interpreter) {
  GetStringTable()->EnsureSection("Interface");
  interpreter_ = &interpreter;
  sectionName_ = sectionName;
  reports_ = 0;
  nesting_ = 0;
  if (config_->SelectSection(sectionName)) {
    lines_ = SplitString(config_->GetSectionBody(), "\n");
    cursor_ = -1;
    BuildChildren(parent);
    const std::vector<std::string> elementLines = lines_;
    // NextSection moves the parser's selection, so the element lines have to be taken before it.
    // Only the section directly after this one is looked at; accelerators further down the file
    // belong to other screens.
    if (config_->NextSection() && config_->GetSectionName() == kAcceleratorSection) {
      LoadAccelerators(parent, elementLines);
    }
  }
  // The interpreter belongs to the caller and may be gone after this call. With the pointer
  // cleared, RunCommand falls back to null commands.
  interpreter_ = nullptr;
  lines_.clear();
}

std::unique_ptr<TWidget> TInterfaceLoader::CreateElement(const std::string& line, TCommandInterpreter& interpreter) {
  interpreter_ = &interpreter;
  sectionName_.clear();
  reports_ = 0;
  // Makes TElementLine::BuildChildren return at once. Without it a container would look for
  // children after the only line and report a missing "End".
  standalone_ = true;
  lines_ = {line};
  cursor_ = 0;
  std::unique_ptr<TWidget> widget = MakeElement(line);
  standalone_ = false;
  interpreter_ = nullptr;
  lines_.clear();
  return widget;
}

void TInterfaceLoader::BuildChildren(TNode& parent) {
  std::vector<std::unique_ptr<TWidget>> built;
  bool ended = false;
  // The size is cast to a signed number before 1 is taken off: for no lines this gives -1, and a
  // cursor of -1 stops at once, where an unsigned size would wrap to a huge value.
  while (cursor_ < static_cast<int32_t>(lines_.size()) - 1) {
    if (!NextElement(built)) {
      ended = true;
      break;
    }
  }
  // At nesting 0 the section simply runs out of lines, which is its normal end. Inside a container
  // it means that the "End" is missing; what was built is still added, in line order.
  if (!ended && nesting_ > 0) Report("a container is not closed by \"End\"");
  for (auto& widget : built) parent.AddChild(std::move(widget));
}

bool TInterfaceLoader::NextElement(std::vector<std::unique_ptr<TWidget>>& built) {
  ++cursor_;
  std::unique_ptr<TWidget> widget = MakeElement(lines_[static_cast<std::size_t>(cursor_)]);
  if (!widget) return false;
  built.push_back(std::move(widget));
  return true;
}

std::unique_ptr<TWidget> TInterfaceLoader::MakeElement(const std::string& text) {
  std::vector<std::string> fields = SplitString(text, "|");
  // Null is kept for the end of a list, so each failure below has to return a widget; a null there
  // would cut off the rest of the list.
  if (fields.empty() || EndsList(fields[0])) return nullptr;
  TElementLine line(*this, std::move(fields));
  const int32_t index = TypeIndex(line.TypeName());
  if (index < 0) {
    line.Problem("is no widget type; the line draws nothing");
    return std::make_unique<TInertWidget>(line.Id(), TScreenPosition());
  }
  const Creator& creator = creators_[static_cast<std::size_t>(index)];
  if (!creator) return MakeUnavailable(line, index);

  // Tells after a failure whether the creator had already read its children. If the cursor has
  // moved, they are consumed, and skipping again would swallow lines of the parent.
  const int32_t cursorBefore = cursor_;
  std::unique_ptr<TWidget> widget = creator(line);
  if (!widget) {
    line.Problem("could not be built; the line draws nothing");
    // The lines of a container that failed before reading them are not the
    // parent's.
    if (IsContainerType(line.TypeName()) && cursor_ == cursorBefore && !standalone_) SkipChildren();
    widget = std::make_unique<TInertWidget>(line.Id(), TScreenPosition());
  }
  // The message stream starts empty under every box text.
  if (line.TypeName() == "Box Text") TMessageStream::Instance()->Clear();
  return widget;
}

std::unique_ptr<TWidget> TInterfaceLoader::MakeUnavailable(TElementLine& line, int32_t typeIndex) {
  line.Problem("is not available in this build; the line draws nothing");
  if (!IsContainerType(kTypeNames[typeIndex])) return std::make_unique<TInertWidget>(line.Id(), TScreenPosition());
  auto holder = std::make_unique<TNode>(line.Id());
  // The children are built all the same, into a node that is then hidden. This uses up the lines
  // to the matching "End", so the parent continues at the right line, and problems in them are
  // reported.
  line.BuildChildren(*holder);
  holder->Hide();
  return holder;
}

void TInterfaceLoader::SkipChildren() {
  // Starts at 1 for the container whose own line was already read. For the following lines Node,
  // Button, End, End the depth goes 2, 2, 1, 0, and the cursor rests on the last "End".
  int32_t depth = 1;
  while (cursor_ < static_cast<int32_t>(lines_.size()) - 1) {
    ++cursor_;
    const std::vector<std::string> fields = SplitString(lines_[static_cast<std::size_t>(cursor_)], "|");
    if (fields.empty()) continue;
    if (EndsList(fields[0])) {
      if (--depth == 0) return;
    } else if (IsContainerType(fields[0])) {
      ++depth;
    }
  }
  Report("a container is not closed by \"End\"");
}

void TInterfaceLoader::LoadAccelerators(TNode& parent, const std::vector<std::string>& elementLines) {
  const std::vector<std::string> lines = SplitString(config_->GetSectionBody(), "\n");
  // TNode and TAcceleratorOwner are separate bases, so this asks whether the parent's actual class
  // has both. An empty accelerator section under a parent without it is passed over silently.
  auto* owner = dynamic_cast<TAcceleratorOwner*>(&parent);
  if (!owner) {
    if (!lines.empty()) Report("keyboard accelerators follow, but \"" + parent.GetName() + "\" cannot hold them");
    return;
  }
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = SplitString(line, "|");
    if (fields.empty()) continue;
    if (fields.size() < 3) {
      Report("accelerator \"" + line + "\" needs a key and two commands");
      continue;
    }
    if (!IsKeyName(fields[0])) {
      Report("accelerator key \"" + fields[0] + "\" is no key name");
      continue;
    }
    // Field 1 is the command for the release of the key, field 2 the one while it is held. Only
    // the release command is looked up among the buttons.
    std::unique_ptr<TCommand> onRelease = RunCommand(fields[1]);
    std::unique_ptr<TCommand> whileHeld = RunCommand(fields[2]);
    auto accelerator = std::make_unique<TKeyboardAccelerator>(fields[0], std::move(onRelease), std::move(whileHeld));
    // Escape is the way out of a screen and stays open whatever has been
    // switched off.
    if (fields[0] != kWayOutKey) accelerator->SetButtonName(ButtonRunning(elementLines, fields[1]));
    owner->AddAccelerator(std::move(accelerator));
  }
}

// Never returns null, so creators can store the result without a check.
std::unique_ptr<TCommand> TInterfaceLoader::RunCommand(const std::string& name) {
  std::unique_ptr<TCommand> command = interpreter_ ? interpreter_->Run(name) : nullptr;
  if (!command) command = std::make_unique<TNullCommand>();
  return command;
}

void TInterfaceLoader::Report(const std::string& problem) {
  ++reports_;
  // The 32nd problem is still told, followed by the closing notice; from the 33rd on they are only
  // counted. LoadSection and CreateElement start the count again.
  if (reports_ > kMaxReports) return;
  std::string where = sectionName_.empty() ? std::string("an interface line") : "[" + sectionName_ + "]";
  if (cursor_ >= 0) where += " line " + std::to_string(cursor_ + 1);
  reporter_("Interface: " + where + ": " + problem);
  if (reports_ == kMaxReports) reporter_("Interface: [" + sectionName_ + "]: further problems are not told");
}
