/*
 * Writes small BMP, PNG and JPEG files into a temporary folder, loads them through the display
 * image classes and compares sizes, channels and console messages. BMP bytes are built by hand, so
 * single header fields can be spoiled on purpose; PNG files are written by libpng from a known
 * pixel pattern and damaged afterwards. The loaders get bare names for files written to the
 * folder, so the folder object must exist before the load and outlive it. The last tests pair a
 * PNG with a JPEG of the same base name and check which of the two supplies colour and alpha.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/image/bmp_image.h"
#include "display/image/png_image.h"
#include "jpeg_test_files.h"
#include "support/temp_folder.h"

namespace {

// Stores the value low byte first, as BMP headers need on any host. The four bytes must already
// exist, since the vector is not grown here.
void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 24-bit BMP whose pixel (x, y) in picture order is (x, y, 7) as R, G, B.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits = 24) {
  // A negative height marks a top-down file, so the row count is its absolute value.
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // BMP rows are padded to a multiple of 4 bytes. Width 5 needs 15 bytes: (15 + 3) & ~3 gives 16,
  // one of them padding. Width 4 gives exactly 12.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> bytes(54 + stride * rows, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  // Pixel data starts at 54: the 14-byte file header plus the 40-byte info header, whose size is
  // stored at offset 14.
  Put32(bytes, 10, 54);
  Put32(bytes, 14, 40);
  Put32(bytes, 18, static_cast<uint32_t>(width));
  Put32(bytes, 22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  // Changes the header field alone. The pixels are still laid out as 3 bytes each, so MakeBmp(2,
  // 2, 8) is a file that merely claims 8 bits.
  bytes[28] = static_cast<uint8_t>(bits);
  for (uint32_t fileRow = 0; fileRow < rows; ++fileRow) {
    // With a positive height the file stores the bottom row first: of 3 rows, file row 0 holds
    // picture row 2. Top-down files keep picture order.
    const uint32_t y = height < 0 ? fileRow : rows - 1 - fileRow;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = &bytes[54 + fileRow * stride + x * 3];
      // Bytes go in as blue, green, red. Coordinates are cut to 8 bits, so tests that compare them
      // directly need sides of at most 256.
      pixel[0] = 7;
      pixel[1] = static_cast<uint8_t>(y);
      pixel[2] = static_cast<uint8_t>(x);
    }
  }
  return bytes;
}

struct TBmpCase {
  const char* name;
  int32_t width;
  int32_t height;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const TBmpCase& c, std::ostream* os) { *os << c.name; }

class BmpReading : public ::testing::TestWithParam<TBmpCase> {};

TEST_P(BmpReading, PixelsComeOutTopDownAsRgb) {
  const TBmpCase& c = GetParam();
  TTempFolder folder;
  folder.WriteBytes("a.bmp", MakeBmp(c.width, c.height));
  TBmpImage image;
  ASSERT_TRUE(image.Load("a.bmp"));
  const uint32_t rows = static_cast<uint32_t>(c.height < 0 ? -c.height : c.height);
  // The size checks are ASSERTs because the loops below index by these dimensions; going on after
  // a mismatch could read outside the picture.
  ASSERT_EQ(image.GetWidth(), static_cast<uint32_t>(c.width));
  ASSERT_EQ(image.GetHeight(), rows);
  ASSERT_EQ(image.GetBytesPerPixel(), 3u);
  ASSERT_NE(image.GetInfoHeader(), nullptr);
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(c.width); ++x) {
      ASSERT_EQ(image.GetChannel(x, y, 0), x);
      ASSERT_EQ(image.GetChannel(x, y, 1), y);
      ASSERT_EQ(image.GetChannel(x, y, 2), 7);
    }
  }
}

// Rows take 12, 15, 3 and 9 bytes, so the padding is 0, 1, 1 and 3 bytes. The last case also
// covers the negative height.
INSTANTIATE_TEST_SUITE_P(Files, BmpReading,
                         ::testing::Values(TBmpCase{"aligned", 4, 3}, TBmpCase{"padded_rows", 5, 3},
                                           TBmpCase{"one_pixel", 1, 1}, TBmpCase{"top_down", 3, -4}));

TEST(BmpImage, RefusesWhatItCannotRead) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> notBm = MakeBmp(2, 2);
  notBm[0] = 'X';
  std::vector<uint8_t> truncated = MakeBmp(4, 4);
  // A 4 by 4 picture has 48 bytes of pixels after the headers; dropping 5 leaves the last row
  // incomplete.
  truncated.resize(truncated.size() - 5);
  // The largest picture allowed (256 MiB of pixels) with no data behind it.
  std::vector<uint8_t> huge = MakeBmp(1, 1);
  // 9000 * 3 * 9000 is 243,000,000 bytes, below the limit of 268,435,456, so the claim passes the
  // size check and the load fails on the absent data instead.
  Put32(huge, 18, 9000);
  Put32(huge, 22, 9000);
  std::vector<uint8_t> overSized = MakeBmp(1, 1);
  // 9500 * 3 * 9500 is 270,750,000 bytes. Both sides are under 16,384, so the byte limit alone has
  // to refuse this one.
  Put32(overSized, 18, 9500);
  Put32(overSized, 22, 9500);
  std::vector<uint8_t> endless = MakeBmp(1, 1);
  // The largest positive 32-bit sides: their product does not fit in 32 bits, so a size computed
  // that narrowly could wrap to a small number and slip through.
  Put32(endless, 18, 0x7FFFFFFF);
  Put32(endless, 22, 0x7FFFFFFF);
  std::vector<uint8_t> shortInfo = MakeBmp(1, 1);
  // Keeps the whole 14-byte file header but only 16 of the 40 info header bytes, which separates
  // this failure from a short file header.
  shortInfo.resize(30);
  std::vector<uint8_t> negativeWidth = MakeBmp(1, 1);
  // Read as a signed 32-bit number this is -1.
  Put32(negativeWidth, 18, 0xFFFFFFFF);
  const TCase cases[] = {
      {"short_file_header", {'B', 'M', 0}, "Could not read bmp file header"},
      {"short_info_header", shortInfo, "Could not read bmp info header"},
      {"not_bm", notBm, "File not a bmp image"},
      {"eight_bits", MakeBmp(2, 2, 8), "File not a bmp image"},
      {"negative_width", negativeWidth, "File not a bmp image"},
      {"truncated_rows", truncated, "Could not read bmp image data"},
      {"huge_claim", huge, "Could not read bmp image data"},
      // Beyond 16,384 a side or 256 MiB, refused however complete the data.
      {"endless_claim", endless, "BMP image too large"},
      {"wider_than_16384", MakeBmp(16385, 1), "BMP image too large"},
      {"higher_than_16384", MakeBmp(1, -16385), "BMP image too large"},
      {"more_than_256_mib", overSized, "BMP image too large"},
  };
  for (const TCase& c : cases) {
    TTempFolder folder;
    folder.WriteBytes("b.bmp", c.bytes);
    TBmpImage image;
    ::testing::internal::CaptureStderr();
    // The message is checked as well as the result, so a case refused for the wrong reason still
    // fails the test.
    EXPECT_FALSE(image.Load("b.bmp")) << c.name;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.name;
  }
  TBmpImage missing;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.Load("/nonexistent/c.bmp"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Unable to open File /nonexistent/c.bmp"), std::string::npos);
  // Standard output must match exactly, while the error text above only has to contain the
  // message. Both captures start before the load, or its output would be missed.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "eek!\n");
}

// ------------------------------------------------------------ PNG

std::vector<uint8_t> RgbaPattern(uint32_t width, uint32_t height) {
  std::vector<uint8_t> pixels(width * height * 4);
  // Each channel has its own multiplier or offset, so swapped channels show up: pixel 1 is (3, 6,
  // 9, 254). Values wrap at 256; alpha falls from 255 and reaches 0 at pixel 255, the last one of
  // a 16 by 16 picture.
  for (uint32_t i = 0; i < width * height; ++i) {
    pixels[i * 4 + 0] = static_cast<uint8_t>(i * 3);
    pixels[i * 4 + 1] = static_cast<uint8_t>(i * 5 + 1);
    pixels[i * 4 + 2] = static_cast<uint8_t>(i * 7 + 2);
    pixels[i * 4 + 3] = static_cast<uint8_t>(255 - i);
  }
  return pixels;
}

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
              uint32_t format = PNG_FORMAT_RGBA) {
  png_image image;
  // libpng's simplified API requires the control structure to be cleared, its opaque pointer above
  // all, before the version and the picture fields are set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  // The zero row stride means tightly packed rows, and no colour map is passed. libpng returns
  // zero on failure.
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

TEST(PngImage, ReadsRgbaPixels) {
  TTempFolder folder;
  const std::vector<uint8_t> pixels = RgbaPattern(5, 3);
  ASSERT_TRUE(WritePng(folder.Path("p.png").string(), 5, 3, pixels));
  TPngImage image;
  ASSERT_TRUE(image.Load("p.png"));
  EXPECT_EQ(image.GetWidth(), 5u);
  EXPECT_EQ(image.GetHeight(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + pixels.size()), pixels);
}

TEST(PngImage, OtherLayoutsComeOutAsRgba) {
  TTempFolder folder;
  const std::vector<uint8_t> grey = {0, 100, 200, 255};
  ASSERT_TRUE(WritePng(folder.Path("g.png").string(), 2, 2, grey, PNG_FORMAT_GRAY));
  TPngImage image;
  ASSERT_TRUE(image.Load("g.png"));
  for (uint32_t i = 0; i < 4; ++i) {
    // A grey value must be repeated in the colour channels, and a file without alpha must come out
    // opaque.
    EXPECT_EQ(image.GetPixels()[i * 4], grey[i]);
    EXPECT_EQ(image.GetPixels()[i * 4 + 2], grey[i]);
    EXPECT_EQ(image.GetPixels()[i * 4 + 3], 255);
  }
}

TEST(PngImage, BrokenFilesFailCleanly) {
  TTempFolder folder;
  ASSERT_TRUE(WritePng(folder.Path("good.png").string(), 16, 16, RgbaPattern(16, 16)));
  const std::vector<uint8_t> good = folder.ReadBytes("good.png");
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> corrupt = good;
  // Flipping every bit of one byte guarantees a change, whatever value was there.
  corrupt[good.size() / 2] ^= 0xFF;  // bad checksum or bad deflate data
  std::vector<uint8_t> hugeHeader = good;
  // The width is stored high byte first at offset 16, after the 8-byte signature and the chunk's
  // length and type. Width 16 is 00 00 00 10, so a 1 in the second byte makes it 0x00010010.
  hugeHeader[16] = 0x00;
  hugeHeader[17] = 0x01;  // width 65552: refused before any pixel memory
  for (const auto& bytes : {truncated, corrupt, std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>{}}) {
    folder.WriteBytes("bad.png", bytes);
    TPngImage image;
    EXPECT_FALSE(image.Load("bad.png"));
  }
  folder.WriteBytes("huge.png", hugeHeader);
  TPngImage image;
  EXPECT_FALSE(image.Load("huge.png"));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(image.Load("none.png"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "couldn't open none.png\n");
}

TEST(PngJpegImage, CompanionName) {
  EXPECT_EQ(TPngJpegImage::CompanionName("art\\unit.png"), "art\\unit.jpg");
  // The name is cut at its first dot, not its last, so two files differing only after that dot
  // share one companion. Dots in the directory part do not count, as the "../art" case shows.
  EXPECT_EQ(TPngJpegImage::CompanionName("a.b.png"), "a.jpg");
  EXPECT_EQ(TPngJpegImage::CompanionName("../art/x.png"), "../art/x.jpg");
  EXPECT_EQ(TPngJpegImage::CompanionName("plain"), "plain.jpg");
}

TEST(PngJpegImage, WithoutCompanionThePngIsUsed) {
  TTempFolder folder;
  const std::vector<uint8_t> pixels = RgbaPattern(4, 4);
  ASSERT_TRUE(WritePng(folder.Path("unit.png").string(), 4, 4, pixels));
  TPngJpegImage image;
  ASSERT_TRUE(image.Load("unit.png"));
  EXPECT_TRUE(image.IsPngOnly());
  EXPECT_EQ(image.GetBytesPerPixel(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + pixels.size()), pixels);
  // A missing PNG is a failure, unlike a missing companion.
  EXPECT_FALSE(TPngJpegImage().Load("missing.png"));
}

TEST(PngJpegImage, CompanionGivesColourAndPngGivesAlpha) {
  ASSERT_TRUE(jpeg_test::HaveReferenceTools()) << "install libjpeg-turbo-progs";
  TTempFolder folder;
  const std::vector<uint8_t> pixels = RgbaPattern(9, 6);
  ASSERT_TRUE(WritePng(folder.Path("unit.png").string(), 9, 6, pixels));
  ASSERT_FALSE(jpeg_test::Encode(jpeg_test::MakePicture(9, 6, 3), "-sample 1x1", "unit").empty());
  // JPEG is lossy, so the expected colours come from decoding the same companion file, not from
  // the picture that was encoded.
  TJpegImage colour;
  ASSERT_TRUE(colour.Load("unit.jpg"));
  TPngJpegImage image;
  ASSERT_TRUE(image.Load("unit.png"));
  EXPECT_FALSE(image.IsPngOnly());
  for (uint32_t i = 0; i < 9 * 6; ++i) {
    for (uint32_t c = 0; c < 3; ++c) ASSERT_EQ(image.GetPixels()[i * 4 + c], colour.GetPixels()[i * 4 + c]);
    ASSERT_EQ(image.GetPixels()[i * 4 + 3], pixels[i * 4 + 3]);
  }
  // A companion of another size cannot be merged.
  ASSERT_FALSE(jpeg_test::Encode(jpeg_test::MakePicture(8, 6, 3), "", "unit").empty());
  TPngJpegImage mismatched;
  // Encode has replaced unit.jpg while unit.png stayed the same. An unusable companion is ignored
  // and the load still succeeds from the PNG alone.
  ASSERT_TRUE(mismatched.Load("unit.png"));
  EXPECT_TRUE(mismatched.IsPngOnly());
  // Nor can a grey one: it has no colour to give.
  ASSERT_FALSE(jpeg_test::Encode(jpeg_test::MakePicture(9, 6, 1), "-grayscale", "unit").empty());
  TPngJpegImage grey;
  ASSERT_TRUE(grey.Load("unit.png"));
  EXPECT_TRUE(grey.IsPngOnly());
  EXPECT_EQ(std::vector<uint8_t>(grey.GetPixels(), grey.GetPixels() + pixels.size()), pixels);
}

}  // namespace
