/*
 * Builds visuals from named definitions in text files and compares the resulting trees with short
 * text forms. A request goes from name, category and shader to a definition file, then to a
 * prototype held under name and shader, and comes back as a clone standing at the caller's
 * position. Images pass through the surface cache to a display that records what it makes, so
 * tests can inspect file names and shaders afterwards. Load and cache counts show when a
 * definition was built again, which makes the order of builds inside a test matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/text_utils.h"
#include "display/image/pixel_shader.h"
#include "display/surface_cache.h"
#include "display/visuals/bar_visual.h"
#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "support/recording_display.h"
#include "support/temp_folder.h"

namespace {

using testing_display::RecordingDisplay;

// The root ends in a slash, like the other roots handed to a library here. Definition files lie
// below it in "Configs/", as the files written by the hostile test show.
std::string FixtureRoot() { return std::string(DVX_TEST_FIXTURES) + "/visuals/"; }

// The tree as class names: "TVISUALNODE(TNULLVISUAL,TVISUALSWITCH())".
std::string Shape(const TVisual* visual) {
  // A missing visual or child prints as "null", so a comparison with an expected tree fails
  // readably instead of crashing.
  if (visual == nullptr) return "null";
  std::string text = visual->GetClassName();
  const auto* node = dynamic_cast<const TVisualNode*>(visual);
  if (dynamic_cast<const TBarVisual*>(visual) != nullptr) text = "BAR";
  // A stat bar ends the walk even where it is a node: its frame and fill bars are not listed, and
  // "TSTATBAR" stands without parentheses. A node without children does keep its empty "()".
  if (node == nullptr || dynamic_cast<const TStatBar*>(visual) != nullptr) return text;
  text += "(";
  for (int32_t i = 0; i < node->GetChildCount(); ++i) text += (i > 0 ? "," : "") + Shape(node->GetChild(i));
  return text + ")";
}

// Pictures as large as the sheet of their reduced copies (256 pixels a
// side), whose coordinates the copy halves.
testing_display::RecordingOptions SheetSizedPictures(int32_t side = 256) {
  testing_display::RecordingOptions options;
  options.surfaceSize = side;
  return options;
}

// Members are built in this order and destroyed in reverse: the cache holds a pointer to the
// display and the library one to the cache, so neither may be declared before what it points to.
class VisualLibraryTest : public ::testing::Test {
 protected:
  RecordingDisplay display{SheetSizedPictures()};
  TSurfaceCache surfaces{&display};
  TVisualLibrary library{"2D.cfg", &surfaces, nullptr, FixtureRoot()};

  std::unique_ptr<TVisual> Build(const std::string& name, const std::string& category = "Interface",
                                 const TPixelShader* shader = nullptr) {
    // With false the visual borrows `where` instead of copying it, so what a test builds here must
    // not outlive the fixture. Visuals held in local variables of a test are gone before that.
    return library.BuildVisual(&where, false, name, category, shader);
  }

  // Not the origin, so a clone that stands here can be told from one left at a default position.
  TVector3 where{1.0f, 2.0f, 0.0f};
};

TEST_F(VisualLibraryTest, DefinitionsBuildTheirTrees) {
  struct Case {
    const char* name;
    const char* tree;
  };
  const Case cases[] = {
      {"Marker", "TVISUALNODE(BAR,BAR)"},
      // A child list closed by "End" hands the next line to the enclosing
      // list; the last list runs to the end of the definition.
      {"Nested", "TVISUALNODE(TVISUALSWITCH(TNULLVISUAL,BAR),TNULLVISUAL,TVISUALCYCLE(TNULLVISUAL,TNULLVISUAL,"
                 "TNULLVISUAL))"},
      {"Health", "TSTATBAR"},
      {"ShiftedFields", "BAR"},
      // The object comes first in the file, the shadow is child 0.
      {"Shadowed", "TSHADOWVISUAL(TNULLVISUAL,BAR)"},
      // An unknown line ends every open list and is not consumed.
      {"Stopped", "TVISUALNODE(TNULLVISUAL)"},
      // Type words are found as substrings, "StatBar" before "Bar".
      {"BarMisread", "TSTATBAR"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<TVisual> visual = Build(c.name);
    EXPECT_EQ(Shape(visual.get()), c.tree) << c.name;
  }
}

TEST_F(VisualLibraryTest, FieldsReachTheBuiltVisuals) {
  const std::unique_ptr<TVisual> marker = Build("Marker");
  auto* node = dynamic_cast<TVisualNode*>(marker.get());
  ASSERT_NE(node, nullptr);
  const auto* first = dynamic_cast<const TBarVisual*>(node->GetChild(0));
  // The tree is checked by index: children keep the order of their lines in the definition.
  const auto* second = dynamic_cast<const TBarVisual*>(node->GetChild(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Six fields: the sixth is the position; five: the given one.
  EXPECT_EQ(first->GetPosition(), TVector3(5.0f, 6.0f, 7.0f));
  // The result is the origin and not `where`: the position a child entry falls back on is relative
  // to its parent, while the caller's position goes to the root of the clone.
  EXPECT_EQ(second->GetPosition(), TVector3(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(first->GetLength(), 10.0f);
  EXPECT_FLOAT_EQ(first->GetSize().y, 2.0f);
  EXPECT_EQ(*first->GetColour(), TColour(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(first->IsShaded());
  EXPECT_FALSE(second->IsShaded());
  EXPECT_FLOAT_EQ(second->GetDirection().y, 1.0f);

  // An empty field shifts the ones after it down.
  const std::unique_ptr<TVisual> shifted = Build("ShiftedFields");
  const auto* bar = dynamic_cast<const TBarVisual*>(shifted.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetLength(), 8.0f);
  EXPECT_EQ(*bar->GetColour(), TColour(1.0f, 1.0f, 1.0f, 1.0f));

  const std::unique_ptr<TVisual> health = Build("Health");
  const auto* stat = dynamic_cast<const TStatBar*>(health.get());
  ASSERT_NE(stat, nullptr);
  EXPECT_FLOAT_EQ(stat->GetFrameBar()->GetLength(), 30.0f);
  EXPECT_EQ(*stat->GetFillBar()->GetColour(), TColour(0.0f, 1.0f, 0.0f, 1.0f));
  // The clone stands at the caller's position, not the entry's.
  EXPECT_EQ(stat->GetPositionObject(), &where);

  const std::unique_ptr<TVisual> nested = Build("Nested");
  // Index 2 follows from the "Nested" tree above: the switch is child 0 and takes two entries
  // before its list is closed, the null visual is child 1, the cycle child 2.
  const auto* cycle = dynamic_cast<const TVisualCycle*>(dynamic_cast<TVisualNode*>(nested.get())->GetChild(2));
  ASSERT_NE(cycle, nullptr);
  EXPECT_FLOAT_EQ(cycle->GetRate(), 2.0f);
  EXPECT_TRUE(cycle->IsOnce());
}

TEST_F(VisualLibraryTest, NullNeedsNoDefinition) {
  // Neither a surface cache nor a readable folder is there, so whatever this library builds cannot
  // have come from a file.
  TVisualLibrary empty("2D.cfg", nullptr, nullptr, "/nonexistent-folder/");
  const std::unique_ptr<TVisual> visual = empty.BuildVisual(&where, true, "Null", "Interface", nullptr);
  ASSERT_NE(visual, nullptr);
  EXPECT_STREQ(visual->GetClassName(), "TNULLVISUAL");
  // The position is owned here, so it is compared by value and not by address.
  EXPECT_EQ(visual->GetPosition(), where);
  EXPECT_EQ(empty.GetLoadCount(), 0);
  // The same library fails on an ordinary name, which shows that "Null" is answered before
  // definitions are looked up.
  EXPECT_EQ(empty.BuildVisual(&where, true, "Marker", "Interface", nullptr), nullptr);
}

// The steps depend on each other. "Fire" must be built from the effects file before the last check
// asks for it under another category, and "Tree" must be asked for once before the terrain set is
// loaded.
TEST_F(VisualLibraryTest, CategoriesChooseTheFile) {
  // "Fire|Effects" reads the effects file whatever category is asked.
  const std::unique_ptr<TVisual> fire = Build("Fire|Effects", "Terrain");
  EXPECT_EQ(Shape(fire.get()), "TVISUALCYCLE(TNULLVISUAL,TNULLVISUAL)");
  EXPECT_EQ(Build("Tree", "Terrain"), nullptr) << "no terrain set loaded yet";
  library.LoadDefinitions("Forest");
  // The failed request above left nothing in the cache. Had it stored a null for "Tree", this one
  // would still get null after the load.
  EXPECT_NE(Build("Tree", "Terrain"), nullptr);
  EXPECT_EQ(Shape(Build("Flag", "MarkersVisual").get()), "TVISUALSWITCH(TNULLVISUAL,TNULLVISUAL)");
  // Fixed category names are exact.
  EXPECT_EQ(Build("Marker", "interface"), nullptr);
  // The cache is by name and shader: "Fire" is the effects prototype now.
  EXPECT_EQ(Shape(Build("Fire", "Terrain").get()), "TVISUALCYCLE(TNULLVISUAL,TNULLVISUAL)");
}

// The load count goes 1 for no shader, 2 for the swapper, 3 for the overlay, 4 for "Unknown" and 5
// after the cache is cleared. Repeated requests and missing names leave it as it is.
TEST_F(VisualLibraryTest, PrototypesAreBuiltOncePerNameAndShader) {
  const TColourSwapper swapper;
  const TOverlayShader overlay;
  const TOverlayShader redOverlay(TColour(1.0f, 0.0f, 0.0f, 1.0f));
  const std::unique_ptr<TVisual> a = Build("Marker");
  const std::unique_ptr<TVisual> b = Build("Marker");
  EXPECT_EQ(library.GetLoadCount(), 1);
  ASSERT_NE(a, nullptr);
  // Two requests give two objects although the definition was built once: callers get clones and
  // own them.
  EXPECT_NE(a.get(), b.get());
  Build("Marker", "Interface", &swapper);
  Build("Marker", "Interface", &overlay);
  EXPECT_EQ(library.GetLoadCount(), 3);
  // Overlays differing only in colour share a key.
  Build("Marker", "Interface", &redOverlay);
  EXPECT_EQ(library.GetLoadCount(), 3);
  EXPECT_EQ(library.GetCacheSize(), 3);
  EXPECT_TRUE(library.IsCached("Marker", &swapper));

  // Missing names are not cached; a definition that builds nothing is, as null.
  EXPECT_EQ(Build("NoSuchVisual"), nullptr);
  EXPECT_FALSE(library.IsCached("NoSuchVisual", nullptr));
  EXPECT_EQ(Build("Unknown"), nullptr);
  EXPECT_EQ(Build("Unknown"), nullptr);
  EXPECT_TRUE(library.IsCached("Unknown", nullptr));
  // A null from here can mean "not cached" or "cached as null". IsCached tells the two apart,
  // which is why both are asked.
  EXPECT_EQ(library.FindPrototype("Unknown", nullptr), nullptr);
  EXPECT_EQ(library.GetLoadCount(), 4);

  // Clearing drops the prototypes but not the load count, so the next build raises it from 4 to 5
  // instead of starting at 1.
  library.ClearCache();
  EXPECT_EQ(library.GetCacheSize(), 0);
  Build("Marker");
  EXPECT_EQ(library.GetLoadCount(), 5);
}

TEST_F(VisualLibraryTest, ClonesShareThePositionTheyAreGivenAndNothingElse) {
  const std::unique_ptr<TVisual> shared = Build("Marker");
  EXPECT_EQ(shared->GetPositionObject(), &where);
  const std::unique_ptr<TVisual> owned = library.BuildVisual(&where, true, "Marker", "Interface", nullptr);
  // With true the clone holds a copy: another address, the same value.
  EXPECT_NE(owned->GetPositionObject(), &where);
  EXPECT_EQ(*owned->GetPositionObject(), where);

  // The prototype was built without a shader, so the key has to be the name with a null shader.
  // The pointer belongs to the library.
  const TVisual* prototype = library.FindPrototype("Marker", nullptr);
  ASSERT_NE(prototype, nullptr);
  auto* node = dynamic_cast<TVisualNode*>(shared.get());
  auto* bar = dynamic_cast<TBarVisual*>(node->GetChild(0));
  bar->SetLength(99.0f);
  bar->SetColour(std::make_unique<TColour>(0.0f, 0.0f, 0.0f, 1.0f));
  // Length, colour and a child's position are each changed in the clone. If the clone shared its
  // children or their colour objects with the prototype, the checks below would see 99, black or
  // (4, 4, 4).
  node->GetChild(1)->SetPosition(TVector3(4.0f, 4.0f, 4.0f));
  const auto* prototypeBar = dynamic_cast<const TBarVisual*>(dynamic_cast<const TVisualNode*>(prototype)->GetChild(0));
  EXPECT_FLOAT_EQ(prototypeBar->GetLength(), 10.0f);
  EXPECT_EQ(*prototypeBar->GetColour(), TColour(1.0f, 0.0f, 0.0f, 1.0f));
  // A clone made after the changes proves the same from the outside: its second bar is still at
  // the origin.
  const std::unique_ptr<TVisual> later = Build("Marker");
  EXPECT_EQ(dynamic_cast<TVisualNode*>(later.get())->GetChild(1)->GetPosition(), TVector3());
}

TEST_F(VisualLibraryTest, DrawableLeavesTakeTheirBuildersAndReducedCopies) {
  // Until a leaf's builder is set its entries stand as null visuals.
  EXPECT_EQ(Shape(Build("Blast", "Explosion").get()), "TNULLVISUAL");

  const TColourSwapper swapper;
  std::vector<std::string> seenFields;
  TSurface* seenSurface = nullptr;
  TReducedCopy seenCopy;
  // The builder runs inside BuildVisual, when the prototype is made, and writes into the locals
  // above through references. It must therefore be set before "Tree" is asked for, and those
  // locals must still exist then.
  library.SetLeafBuilder("DirectDrawTerrain", [&](TVisualLibrary& lib, const std::vector<std::string>& fields,
                                                  const TVector3& position) -> std::unique_ptr<TVisual> {
    seenFields = fields;
    seenSurface = lib.LoadSurface(fields[1]);
    // Field 1 is the image and field 3 the frame coordinates. The size set next is needed to see
    // the copy's size change from 64 by 80 to 32 by 40.
    std::unique_ptr<TShape> shape = lib.GetShapeFactory().CreateShape("Quad2D", {fields[3], "0"});
    shape->SetWidth(64.0f);
    shape->SetHeight(80.0f);
    seenCopy = lib.MakeReducedCopy(fields[1], *shape);
    // Five fields mean that the entry brings its own position as the last one; with fewer the
    // position passed in is used.
    TVector3 at = fields.size() == 5 ? ParseVector3(fields[4]) : position;
    // `at` ends with this call, so the visual has to own a copy of it.
    return std::make_unique<TNullVisual>(&at, true);
  });
  library.LoadDefinitions("Forest");
  const std::unique_ptr<TVisual> tree = library.BuildVisual(&where, true, "Tree", "Terrain", &swapper);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(seenFields.size(), 5u);
  EXPECT_EQ(seenFields[1], "Art/tree.tga");
  ASSERT_NE(seenSurface, nullptr);
  // The image comes first and its sheet second, in the order of the builder's calls. The reduced
  // copy adds the sheet alone and no second surface for the image.
  ASSERT_EQ(display.Surfaces().size(), 2u);
  const testing_display::RecordedSurface* main = display.Surfaces()[0];
  const testing_display::RecordedSurface* sheet = display.Surfaces()[1];
  EXPECT_EQ(main->GetKey().GetFileName(), "Art/tree.tga");
  // The builder passed just a file name to LoadSurface. The shader in the key comes from the
  // BuildVisual call that is under way.
  ASSERT_NE(main->GetKey().GetShader(), nullptr);
  EXPECT_STREQ(main->GetKey().GetShader()->GetTypeName(), "ColourSwapper");
  EXPECT_EQ(sheet->GetKey().GetFileName(), "Art/sheet_0.tga");
  EXPECT_EQ(seenCopy.surface, sheet);
  ASSERT_NE(seenCopy.shape, nullptr);
  // Scale 2, sheet 256: u from 0 + 128 / 256, v from 0 + 64 / 256, half the size.
  EXPECT_FLOAT_EQ(seenCopy.shape->GetU(0), 0.5f);
  EXPECT_FLOAT_EQ(seenCopy.shape->GetV(0), 0.25f);
  // Corner 3 lies opposite corner 0: 1 / 2 + 128 / 256 = 1 across and 1 / 2 + 64 / 256 = 0.75
  // down.
  EXPECT_FLOAT_EQ(seenCopy.shape->GetU(3), 1.0f);
  EXPECT_FLOAT_EQ(seenCopy.shape->GetV(3), 0.75f);
  EXPECT_FLOAT_EQ(seenCopy.shape->GetWidth(), 32.0f);
  EXPECT_FLOAT_EQ(seenCopy.shape->GetHeight(), 40.0f);
}

TEST(VisualLibraryReducedCopies, OfTheExplosionSheetAndOfUnlistedImages) {
  // The explosion sheet's pictures are 512 pixels wide, on a 512 sheet unreduced.
  RecordingDisplay display{SheetSizedPictures(512)};
  TSurfaceCache surfaces{&display};
  TVisualLibrary library{"2D.cfg", &surfaces, nullptr, FixtureRoot()};
  std::unique_ptr<TShape> shape = library.GetShapeFactory().CreateShape("Quad2D", {"0,0,1,1", "0"});
  // The fourth character is looked up as a backslash, whatever it was.
  const TReducedCopy explosion = library.MakeReducedCopy("Art/ddexplosion_0.tga", *shape);
  ASSERT_NE(explosion.shape, nullptr);
  // Scale 1, sheet 512: x' = 128 / 512.
  EXPECT_FLOAT_EQ(explosion.shape->GetU(0), 0.25f);
  // Nothing is halved at scale 1, so the right edge is 1 + 0.25. The result may pass 1; it is not
  // cut off.
  EXPECT_FLOAT_EQ(explosion.shape->GetU(1), 1.25f);
  // An image without a sheet entry gives null for both shape and surface, so callers can test
  // either before drawing a copy.
  const TReducedCopy unlisted = library.MakeReducedCopy("Art/ddblast.tga", *shape);
  EXPECT_EQ(unlisted.shape, nullptr);
  EXPECT_EQ(unlisted.surface, nullptr);
  // The name is shorter than four characters, so there is no fourth one to replace for the lookup;
  // the answer is the same as for an unlisted image.
  EXPECT_EQ(library.MakeReducedCopy("Ar", *shape).shape, nullptr);
}

// A picture of another size than the sheet: its coordinates are turned into
// pixels of the picture, halved and placed on the sheet. The frame (64, 0) to
// (128, 64) of a 512-pixel picture copied to (128, 64) lies from
// (128 + 32, 64) to (128 + 64, 64 + 32) on the sheet.
TEST(VisualLibraryReducedCopies, APictureOfAnotherSizeIsHalvedInPixels) {
  testing_display::RecordingOptions options;
  options.surfaceSize = 512;
  RecordingDisplay display{options};
  TSurfaceCache surfaces{&display};
  TVisualLibrary library{"2D.cfg", &surfaces, nullptr, FixtureRoot()};
  // The table is given as text, so no file is read for it. Its key has a backslash where the
  // request below has a slash, and its values are the place on the sheet and the sheet's name.
  library.SetMapViewDataText("# sheets\n[MapView Data]\nArt\\strip.tga = 128, 64, Art/mapView1.tga\n");
  // Six numbers give the picture's size before the frame's corners, unlike the four plain
  // coordinates used above.
  std::unique_ptr<TShape> shape = library.GetShapeFactory().CreateShape("Quad2D", {"512, 512, 64, 0, 128, 64", "0"});
  ASSERT_NE(shape, nullptr);
  shape->SetWidth(64.0f);
  shape->SetHeight(64.0f);
  const TReducedCopy copy = library.MakeReducedCopy("Art/strip.tga", *shape);
  ASSERT_NE(copy.shape, nullptr);
  // Multiplying by the sheet's side of 256 turns coordinates back into pixels: 0.625 becomes 160,
  // which is 128 + 64 / 2, and 0.75 becomes 192, which is 128 + 128 / 2.
  EXPECT_FLOAT_EQ(copy.shape->GetU(0) * 256.0f, 160.0f);
  EXPECT_FLOAT_EQ(copy.shape->GetV(0) * 256.0f, 64.0f);
  EXPECT_FLOAT_EQ(copy.shape->GetU(3) * 256.0f, 192.0f);
  EXPECT_FLOAT_EQ(copy.shape->GetV(3) * 256.0f, 96.0f);
  EXPECT_FLOAT_EQ(copy.shape->GetWidth(), 32.0f);
}

TEST(VisualLibraryHostile, BrokenDefinitionsGiveNullsNotCrashes) {
  TTempFolder folder;
  std::string deep = "# deep\n[Deep]\n";
  // Each line opens a list inside the one before. A reader that recursed without a limit would go
  // 20000 levels deep and could run out of stack.
  for (int i = 0; i < 20000; ++i) deep += "Compound\n";
  // "Open" never closes its list, "Ends" closes one that was not opened, "Empty" has no entry, and
  // "Shadows" runs out of lines while three entries still wait for their parts.
  deep += "Null\n[Open]\nCompound\nNull\nNull\n[Ends]\nEnd\n[Empty]\n\n[Shadows]\nShadow\nShadow\nShadow\n";
  folder.Write("Configs/HostileVisual2D.cfg", deep);
  // This file lies exactly where "../secret" would lead, so the nulls expected below come from
  // refusing the name and not from a missing file.
  folder.Write("Configs/../secretVisual2D.cfg", "# x\n[Marker]\nNull\n");
  TVisualLibrary library("2D.cfg", nullptr, nullptr, folder.Path().string() + "/");
  TVector3 at;
  const std::unique_ptr<TVisual> visual = library.BuildVisual(&at, true, "Deep", "HostileVisual", nullptr);
  ASSERT_NE(visual, nullptr);
  // Nesting is cut off at the limit.
  int32_t depth = 0;
  const TVisual* walk = visual.get();
  // Follows first children down and counts the nodes passed. It ends at a leaf, at a node without
  // children or at null.
  while (const auto* node = dynamic_cast<const TVisualNode*>(walk)) {
    ++depth;
    walk = node->GetChildCount() > 0 ? node->GetChild(0) : nullptr;
  }
  EXPECT_LE(depth, TVisualLibrary::kMaxNesting + 1);
  // Cutting off must not throw away the whole tree: more than the outermost node has to remain.
  EXPECT_GT(depth, 1);

  EXPECT_EQ(Shape(library.BuildVisual(&at, true, "Open", "HostileVisual", nullptr).get()),
            "TVISUALNODE(TNULLVISUAL,TNULLVISUAL)");
  EXPECT_EQ(library.BuildVisual(&at, true, "Ends", "HostileVisual", nullptr), nullptr);
  EXPECT_EQ(library.BuildVisual(&at, true, "Empty", "HostileVisual", nullptr), nullptr);
  // Shadows without their entries get null visuals in both places.
  EXPECT_EQ(Shape(library.BuildVisual(&at, true, "Shadows", "HostileVisual", nullptr).get()),
            "TSHADOWVISUAL(TNULLVISUAL,TSHADOWVISUAL(TNULLVISUAL,TSHADOWVISUAL(TNULLVISUAL,TNULLVISUAL)))");
  // Names that would lead out of the configs folder read nothing.
  EXPECT_EQ(library.BuildVisual(&at, true, "Marker|../secret", "Interface", nullptr), nullptr);
  // Loading a set by name is a second way to a file and has to refuse the same path. "Marker"
  // would otherwise be found in the terrain category.
  library.LoadDefinitions("../secret");
  EXPECT_EQ(library.BuildVisual(&at, true, "Marker", "Terrain", nullptr), nullptr);
  EXPECT_EQ(library.BuildVisual(&at, true, "", "Interface", nullptr), nullptr);
  EXPECT_EQ(library.BuildVisual(&at, true, "a|b|c", "Interface", nullptr), nullptr);
}

TEST(SurfaceCache, MakesEachSurfaceOnceAndReleasesAndRestoresInKeyOrder) {
  RecordingDisplay display;
  TSurfaceCache cache(&display);
  const TColourSwapper swapper;
  TSurface* b = cache.FindOrLoad(TSurfaceKey("b.tga", nullptr));
  TSurface* a = cache.FindOrLoad(TSurfaceKey("a.tga", nullptr));
  TSurface* aSwapped = cache.FindOrLoad(TSurfaceKey("a.tga", &swapper));
  // Asking again returns the same pointer, so the load count stays at 3 after four requests.
  EXPECT_EQ(cache.FindOrLoad(TSurfaceKey("b.tga", nullptr)), b);
  EXPECT_NE(a, aSwapped);
  EXPECT_EQ(cache.GetLoadCount(), 3);
  EXPECT_EQ(cache.GetCount(), 3);
  cache.ReleaseAll();
  cache.RestoreAll();
  for (const testing_display::RecordedSurface* surface : display.Surfaces()) {
    EXPECT_EQ(surface->releases, 1);
    EXPECT_EQ(surface->restores, 1);
    // The swapped surface is restored from "a.tga" too: the shader is part of the key but not of
    // the file name.
    EXPECT_EQ(surface->restoredFrom, surface->GetKey().GetFileName());
  }
  TSurfaceCache headless(nullptr);
  EXPECT_EQ(headless.FindOrLoad(TSurfaceKey("a.tga", nullptr)), nullptr);
  // Without a display the null result is kept as an entry. ReleaseAll and RestoreAll then meet
  // that null and have to pass over it.
  EXPECT_EQ(headless.GetCount(), 1);
  headless.ReleaseAll();
  headless.RestoreAll();
}

}  // namespace
