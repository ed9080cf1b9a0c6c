// Map-view sheets: the images the 2D map view shows at half zoom, copied at
// half size onto 256 x 256 sheets, with an index of where each one lies.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/text_utils.h"
#include "display/arttools/art_generator.h"
#include "display/arttools/map_view_packing.h"
#include "display/image/png_image.h"
#include "display/image/tga_image.h"

namespace map_view_packing {

// Halving truncates, so the last column or row of an odd-sized image is not read: a width of 5
// gives 2 copy pixels. A 4-byte image has its fourth channel averaged like the others, while a
// 3-byte image gets its alpha from the key test below.
void HalveInto(const TImage& image, uint32_t left, uint32_t top, TTgaImage& sheet) {
  const uint32_t width = image.GetWidth() / 2;
  const uint32_t height = image.GetHeight() / 2;
  const uint32_t bytes = image.GetBytesPerPixel();
  for (uint32_t j = 0; j < height; ++j) {
    for (uint32_t i = 0; i < width; ++i) {
      const uint32_t blockX[4] = {2 * i, 2 * i + 1, 2 * i, 2 * i + 1};
      const uint32_t blockY[4] = {2 * j, 2 * j, 2 * j + 1, 2 * j + 1};
      for (uint32_t c = 0; c < bytes && c < 4; ++c) {
        uint32_t sum = 0;
        for (int p = 0; p < 4; ++p) {
          const uint8_t value = image.GetChannel(blockX[p], blockY[p], c);
          // In a 3-byte image a full third byte is the key: it adds nothing.
          if (bytes == 3 && c == 2 && value == 255) continue;
          sum += value;
        }
        // The divisor stays 4 even when keyed pixels were left out: third bytes 255, 255, 100 and
        // 60 give 160 / 4 = 40.
        sheet.SetChannel(left + i, top + j, c, static_cast<uint8_t>(sum / 4));
      }
      if (bytes == 3) {
        // One unkeyed pixel is enough to make the copy pixel opaque; it turns transparent only
        // when all four are keyed.
        bool anyUnkeyed = false;
        for (int p = 0; p < 4; ++p) anyUnkeyed = anyUnkeyed || image.GetChannel(blockX[p], blockY[p], 2) < 255;
        sheet.SetChannel(left + i, top + j, 3, anyUnkeyed ? 255 : 0);
      }
    }
  }
}

// Neither size may exceed kSheetSide, since even an empty sheet could not hold the copy;
// GenerateMapView checks this first. Copies of 128 x 64, 128 x 32 and 128 x 32 land at (0, 0),
// (128, 0) and (0, 64): the second ends exactly at 256 and still fits, the third goes below the
// taller first.
TPlacement TPacker::Place(uint32_t halfWidth, uint32_t halfHeight) {
  TPlacement placement;
  // A copy that would run past the right edge starts a row below the
  // tallest copy of this one; one that would run past the bottom starts a
  // sheet. Copies of different sizes thus never overlap nor leave the sheet.
  if (x_ + halfWidth > kSheetSide) {
    x_ = 0;
    y_ += rowHeight_;
    rowHeight_ = 0;
  }
  if (y_ + halfHeight > kSheetSide) {
    placement.newSheet = true;
    ++sheet_;
    x_ = 0;
    y_ = 0;
    rowHeight_ = 0;
  }
  placement.x = x_;
  placement.y = y_;
  placement.sheet = sheet_;
  x_ += halfWidth;
  rowHeight_ = std::max(rowHeight_, halfHeight);
  return placement;
}

}  // namespace map_view_packing

namespace {

using map_view_packing::kSheetSide;

const char* const kMapViewSection = "MapView Data";

std::string SheetName(uint32_t number) { return "Art/mapView" + std::to_string(number); }

void NewSheet(TTgaImage& sheet) { sheet.Create(kSheetSide, kSheetSide, 32); }

// The image names of the list: the text before each line's first "=".
std::vector<std::string> ImageNames(const std::string& body) {
  std::vector<std::string> names;
  for (const std::string& line : SplitDefinitionLines(body)) {
    // An empty string yields its terminating null here, so no length test is needed.
    if (line[0] == '#') continue;
    // Without a "=" find gives npos, and the whole line is taken as the name.
    std::string name = TrimText(line.substr(0, line.find('=')));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

void TArtGenerator::GenerateMapView() {
  const std::string listName = "Configs\\MapView.cfg";
  const std::string indexName = "Configs\\MapViewData.cfg";
  TTextBuffer list;
  if (!list.Load(run_.PathOf(listName))) {
    run_.Fail("Could not read \"" + listName + "\"");
    return;
  }
  TConfigParser listParser(list.Text());
  std::vector<std::string> names;
  // Without the section the list stays empty, and a blank sheet 0 and an index without entries are
  // still written.
  if (listParser.SelectSection(kMapViewSection)) names = ImageNames(listParser.GetSectionBody());

  TConfigParser index("# Where the half-size map-view images lie on their sheets: x, y, sheet\n");
  index.AddSection(kMapViewSection);
  TTgaImage sheet;
  NewSheet(sheet);
  run_.Progress("Generating mapView0\n");
  map_view_packing::TPacker packer;
  // Works on the shared sheet in place: the alpha has to become the colour key before it is
  // dropped. Afterwards the sheet needs NewSheet before more copies go onto it.
  auto saveSheet = [&](uint32_t number) {
    sheet.AlphaToColourKey();
    sheet.DropAlpha();
    sheet.PrepareForSave();
    if (!sheet.Save(run_.PathOf(SheetName(number)))) run_.Fail("Could not write \"" + SheetName(number) + ".tga\"");
  };
  bool tgaRun = true;
  for (const std::string& name : names) {
    // The first name without ".tga" ends the run for good, and this is decided before Admit, so a
    // refused name counts too. Later images all go to the PNG/JPEG reader.
    tgaRun = tgaRun && ContainsText(name, ".tga");
    if (!run_.Admit(name)) continue;
    std::unique_ptr<TImage> image;
    if (tgaRun) {
      image = std::make_unique<TTgaImage>();
    } else {
      image = std::make_unique<TPngJpegImage>();
    }
    if (!image->Load(run_.PathOf(name))) {
      run_.Fail("Could not read the map-view image \"" + name + "\"");
      continue;
    }
    const uint32_t halfWidth = image->GetWidth() / 2;
    const uint32_t halfHeight = image->GetHeight() / 2;
    // Tested before Place, so that a rejected image takes no room on the sheet and gets no index
    // entry.
    if (halfWidth > kSheetSide || halfHeight > kSheetSide || image->GetBytesPerPixel() < 3) {
      run_.Fail("The map-view image \"" + name + "\" does not fit on a sheet");
      continue;
    }
    const map_view_packing::TPlacement at = packer.Place(halfWidth, halfHeight);
    if (at.newSheet) {
      // The packer has already moved on, so the full sheet is the one before: at.sheet 1 saves
      // mapView0. NewSheet must come after this, as it reuses the same image.
      saveSheet(at.sheet - 1);
      run_.Progress("Generating mapView" + std::to_string(at.sheet) + "\n");
      NewSheet(sheet);
    }
    map_view_packing::HalveInto(*image, at.x, at.y, sheet);
    const std::string value = std::to_string(at.x) + "," + std::to_string(at.y) + "," + SheetName(at.sheet) + ".tga";
    if (!index.SetValue(name, value)) run_.Fail("The map-view image name \"" + name + "\" cannot be an index key");
  }
  // The loop saves a sheet only when the next one begins, so the last is still unsaved here.
  saveSheet(packer.Sheet());
  TTextBuffer indexText;
  indexText.Append(index.GetText());
  if (!indexText.Save(run_.PathOf(indexName))) run_.Fail("Could not write \"" + indexName + "\"");
}
