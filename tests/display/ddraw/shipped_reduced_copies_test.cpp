// The half-size copies the 2D display draws when the map is zoomed out, in
// the shipped data set: every floor, terrain piece and sprite of every 2D
// visual definition but the menu furniture has one, and the copy's rectangle on its sheet holds
// the picture's own rectangle halved, so that at zoom 0.5 units, objects and
// floors all shrink with the map.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/text_utils.h"
#include "display/ddraw/direct_draw_visuals.h"
#include "display/display.h"
#include "display/image/png_image.h"
#include "display/image/tga_image.h"
#include "display/map_view.h"
#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr float kSheetSide = 256.0f;

// One definition file of the 2D display: the category its names are asked
// for in, and the terrain set it belongs to ("" when none).
struct TDefinitionFile {
  std::string fileName;
  std::string category;
  std::string terrainSet;
};

std::vector<TDefinitionFile> ShippedDefinitionFiles() {
  std::vector<TDefinitionFile> files;
  for (const auto& entry : fs::directory_iterator("Configs")) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = "Visual2D.cfg";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string prefix = name.substr(0, name.size() - suffix.size());
    if (prefix == "interface") {
      files.push_back({name, "Interface", ""});
    } else if (prefix == "effects") {
      files.push_back({name, "Effects", ""});
    } else if (prefix == "explosion") {
      files.push_back({name, "Explosion", ""});
    } else if (FileExists("Configs/" + prefix + "Data.cfg")) {
      files.push_back({name, "Terrain", prefix});
    } else {
      files.push_back({name, prefix + "Visual", ""});
    }
  }
  return files;
}

std::vector<std::string> SectionNames(const std::string& path) {
  TConfigParser parser;
  std::vector<std::string> names;
  if (!parser.LoadFile(path)) return names;
  while (parser.NextSection()) names.push_back(parser.GetSectionName());
  return names;
}

// Menu furniture (buttons, boxes, fields, the background and banner)
// stands on the screen, not on the map: the map's zoom never shrinks it, so
// it has no copy. These are the sections of the interface definitions whose
// pictures are all furniture.
std::set<std::string> MenuFurnitureSections(const std::string& path) {
  const std::set<std::string> furniture = {
      "CentredButton.tga", "LongCentreButton.tga", "TinyButton.tga",     "RadioButton.tga", "ResizeBox.tga",
      "SunkenBox.tga",     "EditField.tga",        "MenuBackground.tga", "MenuBanner.tga"};
  std::set<std::string> sections;
  TConfigParser parser;
  if (!parser.LoadFile(path)) return sections;
  while (parser.NextSection()) {
    bool any = false;
    bool all = true;
    for (const std::string& line : SplitString(parser.GetSectionBody(), "\n")) {
      const std::vector<std::string> fields = SplitString(line, "|");
      if (fields.size() < 2) continue;
      const std::string picture = TrimText(fields[1]);
      const std::size_t slash = picture.find_last_of("\\/");
      any = true;
      all = all && furniture.count(slash == std::string::npos ? picture : picture.substr(slash + 1)) != 0;
    }
    if (any && all) sections.insert(parser.GetSectionName());
  }
  return sections;
}

// Every 2D picture visual in the tree, pictures (which have no copy) left out.
void CollectQuads(const TVisual* visual, std::vector<const TDirectDrawQuadVisual*>& quads) {
  if (visual == nullptr) return;
  if (const auto* node = dynamic_cast<const TVisualNode*>(visual)) {
    for (int32_t i = 0; i < node->GetChildCount(); ++i) CollectQuads(node->GetChild(i), quads);
    return;
  }
  const auto* quad = dynamic_cast<const TDirectDrawQuadVisual*>(visual);
  if (quad != nullptr && dynamic_cast<const TDirectDrawPicture*>(visual) == nullptr) quads.push_back(quad);
}

class ShippedReducedCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(DVX_DATA_DIR, folder_.Path(), fs::copy_options::recursive);
    DestroyGameDataConfig();
    TMapView::Create(CreateDisplay("DIRECTDRAW_2D", false, 640, 480));
  }
  void TearDown() override {
    TMapView::Destroy();
    DestroyGameDataConfig();
  }

  TVisualLibrary& Library() { return *TMapView::Instance()->GetVisualLibrary(); }

  // The pictures the test reads by name, loaded once.
  const TImage* Picture(const std::string& name) {
    auto found = pictures_.find(name);
    if (found != pictures_.end()) return found->second.get();
    std::unique_ptr<TImage> image;
    if (ContainsText(name, ".tga")) {
      image = std::make_unique<TTgaImage>();
    } else {
      image = std::make_unique<TPngJpegImage>();
    }
    if (!image->Load(name)) image.reset();
    return pictures_.emplace(name, std::move(image)).first->second.get();
  }

  TTempFolder folder_;
  std::map<std::string, std::unique_ptr<TImage>> pictures_;
};

TEST_F(ShippedReducedCopiesTest, EveryPictureOfEveryVisualHasItsReducedCopy) {
  const std::vector<TDefinitionFile> files = ShippedDefinitionFiles();
  ASSERT_GE(files.size(), 8u);
  const std::set<std::string> furniture = MenuFurnitureSections("Configs/interfaceVisual2D.cfg");
  ASSERT_TRUE(furniture.count("Centred_Button"));
  ASSERT_FALSE(furniture.count("HoldPoint"));
  std::size_t checked = 0;
  for (const TDefinitionFile& file : files) {
    if (!file.terrainSet.empty()) Library().LoadDefinitions(file.terrainSet);
    for (const std::string& name : SectionNames("Configs/" + file.fileName)) {
      if (file.category == "Interface" && furniture.count(name) != 0) continue;
      TVector3 at(4.0f, 4.0f, 0.0f);
      const std::unique_ptr<TVisual> visual = Library().BuildVisual(&at, false, name, file.category, nullptr);
      std::vector<const TDirectDrawQuadVisual*> quads;
      CollectQuads(visual.get(), quads);
      for (const TDirectDrawQuadVisual* quad : quads) {
        ++checked;
        const TShape* reduced = quad->GetReducedShape();
        ASSERT_NE(reduced, nullptr) << file.fileName << " [" << name << "]";
        EXPECT_FLOAT_EQ(reduced->GetWidth() * 2.0f, quad->GetShape().GetWidth()) << name;
        EXPECT_FLOAT_EQ(reduced->GetHeight() * 2.0f, quad->GetShape().GetHeight()) << name;
      }
    }
  }
  EXPECT_GT(checked, 1000u);

  // At zoom 0.5 each of them draws its copy.
  TMapView::Instance()->SetZoomExact(0.5f);
  TVector3 at(4.0f, 4.0f, 0.0f);
  const std::unique_ptr<TVisual> unit = Library().BuildVisual(&at, false, "Grunt", "marnVisual", nullptr);
  std::vector<const TDirectDrawQuadVisual*> quads;
  CollectQuads(unit.get(), quads);
  ASSERT_FALSE(quads.empty());
  for (const TDirectDrawQuadVisual* quad : quads) EXPECT_EQ(&quad->GetShapeInUse(), quad->GetReducedShape());
}

// Each listed picture of a line: its copy's rectangle on the sheet holds the
// picture's rectangle, each copy pixel the mean of its 2 x 2 block (checked
// where the block is opaque enough to keep its colour on the keyed sheet).
TEST_F(ShippedReducedCopiesTest, EachCopyHoldsItsPictureHalved) {
  TConfigParser index;
  ASSERT_TRUE(index.LoadFile("Configs/MapViewData.cfg"));
  ASSERT_TRUE(index.SelectSection("MapView Data"));
  std::size_t lines = 0;
  std::size_t linesCompared = 0;
  for (const TDefinitionFile& file : ShippedDefinitionFiles()) {
    TTextBuffer text;
    ASSERT_TRUE(text.Load("Configs/" + file.fileName));
    for (const std::string& rawLine : SplitString(text.Text(), "\n")) {
      const std::vector<std::string> fields = SplitString(rawLine, "|");
      if (fields.size() < 4) continue;
      const std::string word = TrimText(fields[0]);
      if (word != "DirectDrawSprite" && word != "DirectDrawFloor" && word != "DirectDrawTerrain") continue;
      const std::string tex = TrimText(fields[1]);
      std::string key = tex;
      key[3] = '\\';
      std::string value;
      // Lines that no visual builds (the rest of a section after its one
      // leaf) need no copy; those that are built are checked above.
      if (!index.GetString(key, value)) continue;
      const std::vector<std::string> parts = SplitString(value, ",");
      ASSERT_EQ(parts.size(), 3u) << value;
      const TImage* picture = Picture(tex);
      const TImage* sheet = Picture(parts[2]);
      ASSERT_NE(picture, nullptr) << tex;
      ASSERT_NE(sheet, nullptr) << parts[2];

      std::unique_ptr<TShape> shape = Library().GetShapeFactory().CreateShape("Quad2D", {TrimText(fields[3]), "0"});
      ASSERT_NE(shape, nullptr);
      const TReducedCopy copy = Library().MakeReducedCopy(tex, *shape);
      ASSERT_NE(copy.shape, nullptr) << tex;
      const float width = static_cast<float>(picture->GetWidth());
      const float height = static_cast<float>(picture->GetHeight());
      // Where the picture's rectangle starts and how large it is, in pixels
      // of the picture and of the sheet.
      const float left = shape->GetU(0) * width;
      const float top = shape->GetV(0) * height;
      const float across = (shape->GetU(1) - shape->GetU(0)) * width;
      const float down = (shape->GetV(2) - shape->GetV(0)) * height;
      const float sheetLeft = copy.shape->GetU(0) * kSheetSide;
      const float sheetTop = copy.shape->GetV(0) * kSheetSide;
      ASSERT_NEAR(sheetLeft, StringToFloat(parts[0]) + left / 2.0f, 0.01f) << rawLine;
      ASSERT_NEAR(sheetTop, StringToFloat(parts[1]) + top / 2.0f, 0.01f) << rawLine;
      ASSERT_NEAR((copy.shape->GetU(1) - copy.shape->GetU(0)) * kSheetSide, across / 2.0f, 0.01f) << rawLine;
      ASSERT_NEAR((copy.shape->GetV(2) - copy.shape->GetV(0)) * kSheetSide, down / 2.0f, 0.01f) << rawLine;

      const uint32_t bytes = picture->GetBytesPerPixel();
      std::size_t compared = 0;
      for (uint32_t j = 0; j < static_cast<uint32_t>(std::lround(down / 2.0f)); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(std::lround(across / 2.0f)); ++i) {
          const uint32_t px = static_cast<uint32_t>(std::lround(left)) + 2 * i;
          const uint32_t py = static_cast<uint32_t>(std::lround(top)) + 2 * j;
          // A 4-byte block keeps its colour on the keyed sheet when its mean
          // alpha is 170 or more; a 3-byte one when no pixel is the key.
          bool keyed = false;
          uint32_t sums[4] = {0, 0, 0, 0};
          for (uint32_t p = 0; p < 4; ++p) {
            const uint32_t x = px + (p & 1);
            const uint32_t y = py + (p >> 1);
            keyed = keyed || (bytes == 3 && picture->GetChannel(x, y, 2) == 255);
            for (uint32_t c = 0; c < bytes; ++c) sums[c] += picture->GetChannel(x, y, c);
          }
          if (keyed || (bytes == 4 && sums[3] / 4 < 170)) continue;
          // The coordinates are floats: the nearest pixel edge.
          const uint32_t sx = static_cast<uint32_t>(std::lround(sheetLeft)) + i;
          const uint32_t sy = static_cast<uint32_t>(std::lround(sheetTop)) + j;
          for (uint32_t c = 0; c < 3; ++c) {
            ASSERT_EQ(sheet->GetChannel(sx, sy, c), sums[c] / 4) << rawLine << " at " << i << ", " << j;
          }
          ++compared;
        }
      }
      linesCompared += compared > 0 ? 1 : 0;
      ++lines;
    }
  }
  EXPECT_GT(lines, 1000u);
  // The last frames of sparks and the deploy tiles are too faint to keep any
  // colour on the keyed sheet; every other line had its pixels compared.
  EXPECT_GT(linesCompared * 10, lines * 9) << linesCompared << " of " << lines;
}

}  // namespace
