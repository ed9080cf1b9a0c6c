// Widget trees from interface sections: the element lines, containers and
// their "End", the accelerators that follow a section, and the logged,
// drawn-nothing stand-ins for whatever a replaced file gets wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "app/string_table.h"
#include "support/temp_folder.h"
#include "support/ui_display.h"
#include "ui/box_text.h"
#include "ui/interface_loader.h"
#include "ui/text_widgets.h"
#include "ui/ui_fakes.h"
#include "ui/widget.h"

namespace {

using testing_ui::AcceleratedScreen;
using testing_ui::CommandLog;
using testing_ui::CommandName;
using testing_ui::NamingInterpreter;

// What a button line gives its widget, kept for the checks.
class StandInButton : public TWidget {
 public:
  StandInButton(const std::string& name, const TScreenPosition& position, std::string visual,
                std::unique_ptr<TCommand> command, std::string tooltip)
      : TWidget(name, position), visual(std::move(visual)), command(std::move(command)), tooltip(std::move(tooltip)) {}
  // Nothing is drawn, so a section with buttons loads and runs here without a picture behind the
  // visual's name.
  void Draw() override {}
  std::string visual;
  std::unique_ptr<TCommand> command;
  std::string tooltip;
};

std::unique_ptr<TWidget> MakeStandInButton(TElementLine& line) {
  // The type name counts as the first field, so four means type, position, visual and command. Key
  // fields such as "ID = Ok" count as well. A null result does not leave a gap in the tree: the
  // loader puts an inert widget in the button's place, as the "blank field" case below shows.
  if (!line.Require(4)) return nullptr;
  return std::make_unique<StandInButton>(line.Id(), line.Position(1), line.Field(2), line.Command(3), line.Tooltip());
}

// The tree as text: "name:kind" with children in brackets.
std::string Describe(const TWidget& widget) {
  // Later checks overwrite earlier ones, so the node check comes last and decides for containers.
  // "widget" remains for the types not told apart here, such as the real text widgets of the
  // toolkit section. A hidden node is what the loader builds for a container whose type is
  // unavailable.
  std::string kind = "widget";
  if (dynamic_cast<const TInertWidget*>(&widget)) kind = "inert";
  if (dynamic_cast<const StandInButton*>(&widget)) kind = "button";
  const auto* node = dynamic_cast<const TNode*>(&widget);
  if (node) kind = node->IsHidden() ? "hidden node" : "node";
  std::string text = widget.GetName() + ":" + kind;
  if (node && node->ChildCount() > 0) {
    text += "[";
    // Recursion in child order with one space between siblings, so the text pins the order as well
    // as the nesting: a node n holding buttons a and b reads "n:node[a:button b:button]".
    for (std::size_t i = 0; i < node->ChildCount(); ++i) text += (i ? " " : "") + Describe(*node->ChildAt(i));
    text += "]";
  }
  return text;
}

// Load makes a new loader each time, while the screen, the interpreter's log and the list of
// problems live as long as the test. A test that loads more than once has to clear what the
// earlier load left. The interpreter is built from the command log and therefore has to be
// declared after it.
class InterfaceLoaderTest : public ::testing::Test {
 protected:
  // The types named in "without" stand as types this build lacks.
  void Load(const std::string& text, const std::string& section = "Screen", const std::string& without = "") {
    loader = std::make_unique<TInterfaceLoader>("# interface of the tests\n" + text);
    RegisterWidgetTypes(*loader);
    // Registered after the real types, because the latest creator under a name is the one used.
    loader->Register("Button", MakeStandInButton);
    // An empty creator leaves the name known but without anything to build it, which the loader
    // reports as "not available" and not as "no widget type". It has to come last, or one of the
    // registrations above could fill the name again.
    if (!without.empty()) loader->Register(without, TInterfaceLoader::Creator());
    // Set before the section is loaded, since the problems are told while the lines are being
    // read.
    loader->SetReporter([this](const std::string& line) { problems.push_back(line); });
    loader->LoadSection(section, screen, interpreter);
  }
  std::string Tree() const { return Describe(screen); }
  // A missing or differently typed widget fails the check here, yet the caller still gets an
  // object to read, so the test goes on to its other checks and does not follow a null pointer.
  // The substitute's command is null.
  const StandInButton& Button(const std::string& name) {
    const auto* button = dynamic_cast<const StandInButton*>(screen.FindByName(name));
    EXPECT_NE(button, nullptr) << name;
    static const StandInButton kNone("", TScreenPosition(), "", nullptr, "");
    return button ? *button : kNone;
  }

  TTempFolder folder;  // no Configs and no Languages: every text loads empty
  testing_ui::ScopedUiDisplay display{800, 600};
  CommandLog commands;
  NamingInterpreter interpreter{commands};
  AcceleratedScreen screen{"Screen"};
  std::unique_ptr<TInterfaceLoader> loader;
  std::vector<std::string> problems;
};

TEST(InterfaceTypeNamesTest, TwentyOneNamesInTheirOrderMatchedExactly) {
  const std::vector<std::string> expected = {
      "Interactive Panel", "Stretchy Panel", "Background Panel",   "Panel",          "Toggle",
      "Touch",             "Grey Button",    "Conditional Button", "Button",         "Switch Item",
      "Switch",            "Radio",          "Node",               "Interactive Text", "Box Text",
      "Obtuse Edit Box",   "Edit Box",       "Text",               "Dialogue Panel", "Programmable Panel",
      "Progress Bar"};
  // Stops the test on a wrong count, so that the loop below does not index past the end of the
  // table.
  ASSERT_EQ(TInterfaceLoader::kTypeCount, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(TInterfaceLoader::kTypeNames[i], expected[i]);
    // The index of a type is its place in this list, so inserting or reordering a name shifts the
    // numbers of those behind it.
    EXPECT_EQ(TInterfaceLoader::TypeIndex(expected[i]), static_cast<int32_t>(i));
  }
  // Near misses in case, a trailing blank, a letter too few and a letter too many, then the
  // closing word "End" and the empty text: none is a type, and each gives -1.
  for (const char* near : {"button", "Button ", "Butto", "Buttons", "End", ""}) {
    EXPECT_EQ(TInterfaceLoader::TypeIndex(near), -1) << near;
  }
  TInterfaceLoader loader("");
  // Register refuses a name outside the table, so a creator cannot add a new type. A loader made
  // directly starts without creators, which is why "Panel" is still unregistered at the end.
  EXPECT_FALSE(loader.Register("Widget", MakeStandInButton));
  EXPECT_TRUE(loader.Register("Progress Bar", MakeStandInButton));
  EXPECT_TRUE(loader.IsRegistered("Progress Bar"));
  EXPECT_FALSE(loader.IsRegistered("Panel"));
}

TEST_F(InterfaceLoaderTest, ASectionLoadsIntoTheExpectedTree) {
  // The wanted section stands second, so the loader has to search by name. The indentation and the
  // blank line inside the node must not matter, and the ID and the tooltip come in either order.
  Load(
      "[Other]\nButton | RelPosX = 1, RelPosY = 1 | Wrong | Wrong\n"
      "[Screen]\n"
      "Node | ID = Group\n"
      "  Button | CentrePosX = -50, CentrePosY = 10 | OkVisual | SendOrders | ID = Ok | Tooltip = @12\n"
      "\n"
      "  Button | RelPosX = -100, FracPosY = 0.25 | NoVisual | Hold | ID = No\n"
      "End\n"
      "Button | AbsPosX = -5, RelPosY = -40 | Quit | Null | Tooltip = Leave | ID = Quit\n"
      "[Keyboard Accelerators]\n"
      "return | SendOrders | Null\n"
      "esc | Null | Undo\n");
  EXPECT_EQ(Tree(), "Screen:node[Group:node[Ok:button No:button] Quit:button]");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();

  const StandInButton& ok = Button("Ok");
  // Centre positions count from the middle of the 800 by 600 display: 400 - 50 = 350 across and
  // 300 + 10 = 310 down.
  EXPECT_FLOAT_EQ(ok.ScreenPosition().x, 350.0f);
  EXPECT_FLOAT_EQ(ok.ScreenPosition().y, 310.0f);
  EXPECT_EQ(ok.visual, "OkVisual");
  EXPECT_EQ(CommandName(ok.command.get()), "SendOrders");
  // The reference arrives as written. The loader does not look it up in the string table for the
  // button.
  EXPECT_EQ(ok.tooltip, "@12");
  const StandInButton& no = Button("No");
  // A negative relative position counts back from the far edge, 800 - 100 = 700, and a fraction is
  // a share of the display, 0.25 * 600 = 150.
  EXPECT_FLOAT_EQ(no.ScreenPosition().x, 700.0f);
  EXPECT_FLOAT_EQ(no.ScreenPosition().y, 150.0f);
  EXPECT_EQ(CommandName(no.command.get()), "Hold");
  const StandInButton& quit = Button("Quit");
  // An absolute position is taken as it is, even when it lies off the screen: -5 stays -5. The
  // relative -40 beside it becomes 600 - 40 = 560.
  EXPECT_FLOAT_EQ(quit.ScreenPosition().x, -5.0f);
  EXPECT_FLOAT_EQ(quit.ScreenPosition().y, 560.0f);
  EXPECT_EQ(CommandName(quit.command.get()), "Null");
  EXPECT_EQ(quit.tooltip, "Leave");

  ASSERT_EQ(screen.accelerators.size(), 2u);
  EXPECT_EQ(screen.accelerators[0]->GetKey().GetName(), "return");
  EXPECT_EQ(screen.accelerators[1]->GetKey().GetName(), "esc");
  // Commands are built in line order, the accelerators' after the widgets'.
  EXPECT_EQ(interpreter.asked,
            (std::vector<std::string>{"SendOrders", "Hold", "Null", "SendOrders", "Null", "Null", "Undo"}));
}

// "End" closes the innermost open list. At the top level that list is the section itself, so the
// lines after it are not loaded.
TEST_F(InterfaceLoaderTest, EndEndsTheListItStandsIn) {
  struct Case {
    std::string name;
    std::string body;
    std::string tree;
  };
  const std::string button = "Button | RelPosX = 0, RelPosY = 0 | V | C | ID = ";
  // In the nested case the first "End" closes m, so b lands in n, and the second closes n, so c
  // lands on the screen.
  const std::vector<Case> cases = {
      {"top-level End", button + "a\nEnd\n" + button + "b\n", "Screen:node[a:button]"},
      // Comments are dropped with the blank lines.
      {"comment", button + "a\n# note\n" + button + "b # c\n", "Screen:node[a:button b:button]"},
      {"nested", "Node | ID = n\nNode | ID = m\n" + button + "a\nEnd\n" + button + "b\nEnd\n" + button + "c\n",
       "Screen:node[n:node[m:node[a:button] b:button] c:button]"},
      {"empty node", "Node | ID = n\nEnd\n" + button + "c\n", "Screen:node[n:node c:button]"},
  };
  // The screen and the problems outlive a case, so both are emptied before the next load.
  // Otherwise its tree would include the widgets of the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.RemoveChildByName("n");
    while (screen.ChildCount() > 0) screen.RemoveChildAt(0);
    problems.clear();
    Load("[Screen]\n" + c.body);
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_TRUE(problems.empty());
  }
}

TEST_F(InterfaceLoaderTest, AcceleratorsMustFollowTheSectionDirectly) {
  // The empty section in between is enough to separate the accelerators from the screen: the
  // loader looks only at the section that comes next.
  Load("[Screen]\nNode | ID = n\nEnd\n[Between]\n[Keyboard Accelerators]\nreturn | A | B\n");
  EXPECT_TRUE(screen.accelerators.empty());
  EXPECT_EQ(Tree(), "Screen:node[n:node]");
}

TEST_F(InterfaceLoaderTest, TheFirstOfTwoSectionsOfOneNameIsUsed) {
  // The second section is neither merged with the first nor put in its place.
  Load("[Screen]\nNode | ID = first\nEnd\n[Screen]\nNode | ID = second\nEnd\n");
  EXPECT_EQ(Tree(), "Screen:node[first:node]");
}

TEST_F(InterfaceLoaderTest, AMissingSectionBuildsNothing) {
  Load("[Elsewhere]\nNode | ID = n\nEnd\n[Keyboard Accelerators]\nreturn | A | B\n");
  EXPECT_EQ(Tree(), "Screen:node");
  EXPECT_TRUE(screen.accelerators.empty());
  // Not one command was asked for, so the accelerators behind the other section were not even
  // built and then dropped.
  EXPECT_TRUE(interpreter.asked.empty());
}

// A faulty line costs only itself. An inert or hidden widget takes its place under the same ID,
// the problem is told with its section and line, and the button after it must still appear.
TEST_F(InterfaceLoaderTest, FaultyLinesAreToldAndDrawNothingWhileTheRestLoads) {
  struct Case {
    std::string name;
    std::string body;
    std::string tree;
    std::string problem;  // a part of the first message
    // Names a type to load as unavailable. The default lets the other cases leave it out.
    std::string without = "";
  };
  const std::string after = "Button | RelPosX = 0, RelPosY = 0 | V | C | ID = after\n";
  // In the "Radio" case the unavailable container still takes its lines up to its own "End". Were
  // it treated as a plain inert line, that "End" would close the whole section and the last button
  // would be lost. An unclosed node, in turn, keeps what follows it, so there the button ends up
  // inside n.
  const std::vector<Case> cases = {
      {"unknown type", "Buton | RelPosX = 0, RelPosY = 0 | V | C | ID = typo\n" + after,
       "Screen:node[typo:inert after:button]", "\"Buton\" is no widget type"},
      // The blank visual field vanishes: the command moves into its place.
      {"blank field", "Button | RelPosX = 0, RelPosY = 0 |   | C\n" + after, "Screen:node[:inert after:button]",
       "has 3 fields where 4 are needed"},
      {"type of a later build", "Dialogue Panel | RelPosX = 0, RelPosY = 0 | x | y | ID = d\n" + after,
       "Screen:node[d:inert after:button]", "\"Dialogue Panel\" is not available", "Dialogue Panel"},
      {"unavailable container keeps its lines", "Radio | ID = r\n" + after + "End\n" + after,
       "Screen:node[r:hidden node[after:button] after:button]", "\"Radio\" is not available", "Radio"},
      {"unclosed node", "Node | ID = n\n" + after, "Screen:node[n:node[after:button]]", "not closed by \"End\""},
      {"position no number", "Button | RelPosX = 1e999, RelPosY = nan | V | C | ID = far\n",
       "Screen:node[far:button]", "not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (screen.ChildCount() > 0) screen.RemoveChildAt(0);
    problems.clear();
    Load("[Screen]\n" + c.body, "Screen", c.without);
    EXPECT_EQ(Tree(), c.tree);
    // Has to stop the test here, because the next checks read the first problem.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    EXPECT_NE(problems.front().find("[Screen] line "), std::string::npos) << problems.front();
  }
  // The screen still holds the widgets of the last case, so the case with the button "far" must
  // stay at the end of the list.
  TVector3 where;
  screen.FindByName("far")->GetScreenPosition(where);
  // An overflowing number and one that is no number both come out as 0, so the widget sits in the
  // top left corner and not at an infinite place.
  EXPECT_FLOAT_EQ(where.x, 0.0f);
  EXPECT_FLOAT_EQ(where.y, 0.0f);
}

// The nodes beyond the depth limit are not built, but their "End" lines still have to be paired
// with them. If they were not, the surplus "End" lines would close the section early and "last"
// would never be reached.
TEST_F(InterfaceLoaderTest, NestingIsBoundedAndTheDeepLinesAreSkipped) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Node | ID = n" + std::to_string(i) + "\n";
  body += "Button | RelPosX = 0, RelPosY = 0 | V | C | ID = deep\n";
  for (int i = 0; i < 200; ++i) body += "End\n";
  body += "Button | RelPosX = 0, RelPosY = 0 | V | C | ID = last\n";
  Load("[Screen]\n" + body);
  EXPECT_EQ(screen.FindByName("deep"), nullptr);
  // n31 is the deepest node known to exist and n33 is known to be missing. n32 is not checked, so
  // the exact edge is left open by one level.
  EXPECT_NE(screen.FindByName("n31"), nullptr);
  EXPECT_EQ(screen.FindByName("n33"), nullptr);
  ASSERT_NE(screen.FindByName("last"), nullptr);
  // The parent shows that the 200 "End" lines led back exactly to the screen and not to some node
  // on the way.
  EXPECT_EQ(screen.FindByName("last")->GetParent(), &screen);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().find("nested deeper"), std::string::npos);
}

// The limit holds for the messages and not for the widgets: 500 bad lines still give 500 children,
// while the reporter is called once more than kMaxReports. The line count has to stay above that
// limit for the test to tell anything.
TEST_F(InterfaceLoaderTest, ProblemsAreToldUpToALimit) {
  std::string body;
  for (int i = 0; i < 500; ++i) body += "Nonsense\n";
  Load("[Screen]\n" + body);
  EXPECT_EQ(screen.ChildCount(), 500u);
  EXPECT_EQ(problems.size(), static_cast<std::size_t>(TInterfaceLoader::kMaxReports) + 1);
}

TEST_F(InterfaceLoaderTest, FaultyAcceleratorLinesAreToldAndLeftOut) {
  // The first line has two fields where three are needed, the second has a key that does not
  // exist, and the comment line is passed over without a message. This leaves two problems and one
  // accelerator.
  Load("[Screen]\nNode | ID = n\nEnd\n[Keyboard Accelerators]\nreturn | OnlyOne\nnokey | A | B\n# note\n"
       "F5 | A | B\n");
  ASSERT_EQ(screen.accelerators.size(), 1u);
  EXPECT_EQ(screen.accelerators[0]->GetKey().GetName(), "F5");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("needs a key and two commands"), std::string::npos);
  EXPECT_NE(problems[1].find("\"nokey\" is no key name"), std::string::npos);
}

TEST_F(InterfaceLoaderTest, AcceleratorsForAParentThatCannotHoldThemAreTold) {
  // Built by hand because Load fills the fixture's screen, which can hold accelerators. The parent
  // here is a plain TNode, which cannot.
  loader = std::make_unique<TInterfaceLoader>("# x\n[Dialogue]\nNode | ID = n\nEnd\n[Keyboard Accelerators]\nesc | A | B\n");
  RegisterWidgetTypes(*loader);
  loader->SetReporter([this](const std::string& line) { problems.push_back(line); });
  TNode dialogue("Dialogue");
  loader->LoadSection("Dialogue", dialogue, interpreter);
  // The widgets load as usual. Only the accelerators are refused, with a single message.
  EXPECT_EQ(dialogue.ChildCount(), 1u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("cannot hold them"), std::string::npos);
}

TEST_F(InterfaceLoaderTest, EveryBoxTextEmptiesTheMessageStream) {
  Load("[Screen]\n");
  // Registered after Load, so it replaces the real box text. The creator does not touch the
  // stream, which shows that the loader itself empties it when it builds a line of this type.
  loader->Register("Box Text", [](TElementLine& line) { return std::make_unique<TInertWidget>(line.Id(), TScreenPosition()); });
  // The stream is the program's one; a suite run before this one may have
  // left its own lines there.
  TMessageStream::Instance()->Clear();
  TMessageStream::Instance()->Write("old news\n");
  // The section holds no box text, so loading it must leave the stream alone. Only the single line
  // built next empties it.
  loader->LoadSection("Screen", screen, interpreter);
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "old news\n");
  auto box = loader->CreateElement("Box Text | RelPosX = 0, RelPosY = 0 | ID = b", interpreter);
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "");
  EXPECT_EQ(box->GetName(), "b");
}

// A container made from a single line gets no children and needs no "End", and the empty list of
// problems shows that the loader does not complain about an unclosed node.
TEST_F(InterfaceLoaderTest, CreateElementBuildsOneLineWithoutChildren) {
  Load("[Screen]\n");
  auto node = loader->CreateElement("Node | ID = alone", interpreter);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Describe(*node), "alone:node");
  // "End" and an empty line describe no widget. They give null without a message, unlike a faulty
  // line, which gives an inert widget.
  EXPECT_EQ(loader->CreateElement("End", interpreter), nullptr);
  EXPECT_EQ(loader->CreateElement("", interpreter), nullptr);
  auto button = loader->CreateElement("Button | RelPosX = 4, RelPosY = 5 | V | Go", interpreter);
  ASSERT_NE(dynamic_cast<StandInButton*>(button.get()), nullptr);
  // Without an ID field the name is empty, which is not a fault.
  EXPECT_EQ(button->GetName(), "");
  EXPECT_TRUE(problems.empty());
}

TEST(InterfaceLoaderFieldsTest, IdsTooltipsAndKeyTextComeFromAnyField) {
  struct Case {
    std::vector<std::string> fields;
    std::string id;
    std::string tooltip;
  };
  // The search runs over the whole line, so a tooltip may stand before the ID, and a line without
  // either gives empty texts. With "ID=Tight" and "ID = Second" together the answer is "Second".
  const std::vector<Case> cases = {
      {{"Button", "p", "v", "c", "ID = Ok", "Tooltip = Press me"}, "Ok", "Press me"},
      {{"Button", "Tooltip = @7", "ID = Late"}, "Late", "@7"},
      {{"Button", "p", "v", "c"}, "", ""},
      {{"Button", "ID=Tight", "ID = Second"}, "Second", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TInterfaceLoader::ReadId(c.fields), c.id);
    EXPECT_EQ(TInterfaceLoader::ReadTooltip(c.fields), c.tooltip);
  }
  TInterfaceLoader loader("");
  TElementLine line(loader, {"Text", "RelPosX = 0, RelPosY = 0", "Text = @5", "Style = ^n"});
  // The fields after the type name are joined in order, each ended by "\r\n", the last one too.
  // The type itself is left out.
  EXPECT_EQ(line.KeyText(), "RelPosX = 0, RelPosY = 0\r\nText = @5\r\nStyle = ^n\r\n");
  // The line has four fields. An index past them gives an empty text and does not read outside the
  // list.
  EXPECT_EQ(line.Field(9), "");
}

// The shared loader reads its file when it is first asked for, so the temporary folder has to
// exist and an earlier instance has to be freed before Instance is called.
TEST(InterfaceLoaderInstanceTest, AMissingFileGivesALoaderThatBuildsNothing) {
  TTempFolder folder;
  TInterfaceLoader::Free();
  TInterfaceLoader* loader = TInterfaceLoader::Instance();
  EXPECT_EQ(TInterfaceLoader::Instance(), loader);
  // Instance registers the widget types by itself, even when there is no file to read.
  EXPECT_TRUE(loader->IsRegistered("Node"));
  CommandLog log;
  NamingInterpreter interpreter(log);
  TNode screen("Intro Screen");
  loader->LoadSection("Intro Screen", screen, interpreter);
  EXPECT_EQ(screen.ChildCount(), 0u);
  // Freed again so that the next test does not get a loader that has read this empty folder.
  TInterfaceLoader::Free();
}

TEST(InterfaceLoaderInstanceTest, TheFileOfTheDataFolderIsRead) {
  TTempFolder folder;
  // Written before the first call of Instance, since a loader that already exists would not see
  // it. The ID holds a blank, which must survive the reading.
  folder.Write("Configs/Interface.cfg", "# interface\n[Demo]\nNode | ID = from file\nEnd\n");
  TInterfaceLoader::Free();
  CommandLog log;
  NamingInterpreter interpreter(log);
  TNode screen("Demo");
  TInterfaceLoader::Instance()->LoadSection("Demo", screen, interpreter);
  EXPECT_EQ(Describe(screen), "Demo:node[from file:node]");
  TInterfaceLoader::Free();
}

}  // namespace

namespace {

// The toolkit's demonstration section of the fixture file, with its texts.
class ToolkitSectionTest : public ::testing::Test {
 protected:
  // The order matters: the language file has to be in place and an older string table gone before
  // the language is set, and the reporter has to be known before the section loads.
  void SetUp() override {
    folder.Write("Languages/ENG/Interface_ENG.cfg", "# texts\n[1]\nToolkit\n[2]\nTurn:\n");
    DestroyStringTable();
    GetStringTable()->SetLanguage("ENG");
    // Opened as binary so that the line ends reach the loader just as they stand in the fixture.
    std::ifstream file(std::string(DVX_TEST_FIXTURES) + "/ui/Interface.cfg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A fixture that cannot be opened also reads as empty text. Failing here keeps the test body
    // from running against an empty screen.
    ASSERT_FALSE(text.empty());
    loader = std::make_unique<TInterfaceLoader>(text);
    RegisterWidgetTypes(*loader);
    loader->SetReporter([this](const std::string& line) { problems.push_back(line); });
    interpreter.results["TurnText"] = [] { return std::string("3/10"); };
    interpreter.results["GetMessageStream"] = [] { return TMessageStream::Instance()->GetText(); };
    // Put there before loading so that a test can see the section's box text empty the stream.
    TMessageStream::Instance()->Write("left over\n");
    loader->LoadSection("Toolkit Demo", screen, interpreter);
  }
  void TearDown() override {
    // The stream outlives the test, while the box text it points to goes with the screen. TearDown
    // runs before the fixture's members are destroyed, so the view is let go while it still
    // exists.
    TMessageStream::Instance()->DetachView();
    DestroyStringTable();
  }
  template <class Widget>
  Widget& Find(const std::string& name) {
    auto* widget = dynamic_cast<Widget*>(screen.FindByName(name));
    // A reference cannot stand for a missing widget, so a wrong name or a wrong type throws, which
    // the test framework reports as a failure of that test.
    if (widget == nullptr) throw std::runtime_error("no widget " + name);
    return *widget;
  }

  TTempFolder folder;
  testing_ui::ScopedUiDisplay display{800, 600};
  CommandLog commands;
  NamingInterpreter interpreter{commands};
  AcceleratedScreen screen{"Toolkit Demo"};
  std::unique_ptr<TInterfaceLoader> loader;
  std::vector<std::string> problems;
};

TEST_F(ToolkitSectionTest, LoadsTheExpectedTree) {
  EXPECT_EQ(Describe(screen),
            "Toolkit Demo:node[Title:widget Status:node[Turn:widget Unstyled:widget Inner:node[Deep:widget]] "
            "Messages:widget :widget]");
  EXPECT_TRUE(problems.empty());
  struct Expected {
    std::string name;
    float x;
    float y;
  };
  for (const Expected& e : std::vector<Expected>{{"Title", 400, 20},
                                                 {"Turn", 10, 560},
                                                 {"Unstyled", 400, 540},
                                                 {"Deep", -5, 7},
                                                 {"Messages", 20, 60}}) {
    SCOPED_TRACE(e.name);
    const TVector3& at = screen.FindByName(e.name)->ScreenPosition();
    EXPECT_FLOAT_EQ(at.x, e.x);
    EXPECT_FLOAT_EQ(at.y, e.y);
  }
  TVector3 corner;
  Find<TBoxText>("Messages").GetBottomRight(corner);
  EXPECT_FLOAT_EQ(corner.x, 400.0f);
  EXPECT_FLOAT_EQ(corner.y, 124.0f);
  ASSERT_EQ(screen.accelerators.size(), 3u);
  EXPECT_EQ(screen.accelerators[2]->GetKey().GetName(), "F1");
}

TEST_F(ToolkitSectionTest, TextKeysAreReadByType) {
  const TText& title = Find<TText>("Title");
  EXPECT_EQ(title.GetText(), "Toolkit");
  EXPECT_TRUE(title.IsCentred());
  EXPECT_EQ(title.GetStyle(), "^b");
  // Without a style the centring is not read, and the text draws nothing.
  const TText& plain = Find<TText>("Unstyled");
  EXPECT_FALSE(plain.IsCentred());
  EXPECT_EQ(plain.GetRun(), nullptr);
  // The box text without a command has no name, whatever its "ID" says.
  const auto* nameless = dynamic_cast<const TBoxText*>(screen.ChildAt(3));
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(nameless->GetName(), "");
  EXPECT_TRUE(nameless->GetCommand()->IsNull());
  EXPECT_EQ(CommandName(Find<TInteractiveText>("Turn").GetCommand()), "TurnText");
  // Every command key of the types is asked for, the empty ones too.
  EXPECT_EQ(interpreter.asked, (std::vector<std::string>{"TurnText", "GetMessageStream", "", "SendOrders", "Null",
                                                         "Null", "Undo", "Help", "Null"}));
}

TEST_F(ToolkitSectionTest, FramesShowLiveValuesAndTheMessageStream) {
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "");
  EXPECT_EQ(TMessageStream::Instance()->GetView(), &Find<TBoxText>("Messages"));
  screen.Think();
  // The text from the string table, "Turn:", is followed by what the command gives at the time,
  // "3/10".
  EXPECT_EQ(Find<TInteractiveText>("Turn").ShownText(), "Turn:3/10");
  // Written after Think, yet the next Draw has to show it without another Think.
  TMessageStream::Instance()->Write("Contact to the north\n");
  // Drops what was drawn earlier, so the list below comes from one Draw alone.
  display.Texts().drawn.clear();
  screen.Draw();
  const std::vector<std::string> drawn = display.Texts().Texts();
  for (const char* expected : {"Toolkit", "Turn:3/10", "deep", "Contact to the north\n", "Nameless"}) {
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), expected), drawn.end()) << expected;
  }
}

TEST_F(ToolkitSectionTest, ABoxTextWithoutItsSecondPositionIsTold) {
  // The line counts four fields: type, position, text and style. It is refused as a whole, and an
  // inert widget comes back in place of null.
  auto box = loader->CreateElement("Box Text | RelPosX = 0, RelPosY = 0 | Text = x | Style = ^n", interpreter);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(dynamic_cast<TInertWidget*>(box.get()), nullptr);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find("has 4 fields where 7 are needed"), std::string::npos);
}

}  // namespace
