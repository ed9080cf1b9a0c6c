/*
 * Checks the loading, saving and converting of TGA pictures, mostly with files put together byte
 * by byte. A header from TgaHeader is joined to pixel data or run-length packets, and LoadBytes
 * writes the result into a temporary folder, loads it and hands back the outcome with the captured
 * error output. Pictures made by Pattern go the other way, through PrepareForSave, and are
 * compared with a copy of their pixels taken beforehand. Malformed and oversized files run as one
 * parameterised test over a table of expected messages. File names are relative, so a TTempFolder
 * has to be alive while a picture is loaded or saved.
 */
#include "display/image/tga_image.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "display/image/image_file.h"
#include "support/temp_folder.h"
#include "support/sanitizers.h"

namespace {

// Builds the 18 bytes of a header. Width and height go in at bytes 12 to 15, low byte first: 300
// becomes 0x2C, 0x01.
std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor = 0) {
  return {0,    0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), bits, descriptor};
}

std::vector<uint8_t> Joined(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Loads the bytes as a TGA file; the message shown, if any, is kept.
struct TLoaded {
  bool ok;
  std::string message;
};

// The folder lasts only for this call; the image is the caller's, so its pixels can be examined
// afterwards.
TLoaded LoadBytes(TTgaImage& image, const std::vector<uint8_t>& bytes) {
  TTempFolder folder;
  folder.WriteBytes("image.tga", bytes);
  ::testing::internal::CaptureStderr();
  const bool ok = image.Load("image.tga");
  return {ok, ::testing::internal::GetCapturedStderr()};
}

TTgaImage Pattern(uint32_t width, uint32_t height, uint32_t bits) {
  TTgaImage image;
  image.Create(width, height, bits);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Values wrap at 256. Neighbours in a row differ by 17 in each channel, so the pattern has
      // no runs of equal pixels within a row.
      for (uint32_t c = 0; c < bits / 8; ++c) image.SetChannel(x, y, c, static_cast<uint8_t>(x * 17 + y * 5 + c * 60));
    }
  }
  return image;
}

std::vector<uint8_t> PixelsOf(const TTgaImage& image) {
  return std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + image.GetWidth() * image.GetHeight() * image.GetBytesPerPixel());
}

TEST(TgaImage, UncompressedRoundTrip) {
  for (uint32_t bits : {24u, 32u}) {
    TTempFolder folder;
    TTgaImage original = Pattern(7, 5, bits);
    // Copied before PrepareForSave, which rearranges the pixels into the order of the file; a copy
    // taken later would not match what Load returns.
    const std::vector<uint8_t> expected = PixelsOf(original);
    original.PrepareForSave();
    // Save adds the extension itself, hence "x" here and "x.tga" below.
    ASSERT_TRUE(original.Save("x"));
    TTgaImage loaded;
    ASSERT_TRUE(loaded.Load("x.tga"));
    EXPECT_EQ(loaded.GetWidth(), 7u);
    EXPECT_EQ(loaded.GetHeight(), 5u);
    EXPECT_EQ(loaded.GetBytesPerPixel(), bits / 8);
    EXPECT_EQ(PixelsOf(loaded), expected) << bits;
  }
}

// Encodes bottom-up BGR(A) rows the simple way: runs of equal pixels, else literals.
std::vector<uint8_t> RunLengthEncode(const std::vector<uint8_t>& filePixels, uint32_t bytesPerPixel) {
  std::vector<uint8_t> out;
  const std::size_t count = filePixels.size() / bytesPerPixel;
  auto same = [&](std::size_t a, std::size_t b) {
    return std::equal(&filePixels[a * bytesPerPixel], &filePixels[(a + 1) * bytesPerPixel], &filePixels[b * bytesPerPixel]);
  };
  for (std::size_t i = 0; i < count;) {
    std::size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run > 1) {
      // A run is stored as 128 plus its length less one: 2 pixels give 0x81, 128 give 0xFF. One
      // copy of the pixel follows.
      out.push_back(static_cast<uint8_t>(127 + run));
      out.insert(out.end(), &filePixels[i * bytesPerPixel], &filePixels[(i + 1) * bytesPerPixel]);
      i += run;
      continue;
    }
    // Pixel i is known to differ from the next one or to be the last. The literal grows until 128
    // pixels, the end, or a pixel that equals its successor and so starts a run.
    std::size_t literal = 1;
    while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1))) ++literal;
    // Lengths are stored less one, so 128 pixels give 0x7F and the high bit stays clear.
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), &filePixels[i * bytesPerPixel], &filePixels[(i + literal) * bytesPerPixel]);
    i += literal;
  }
  return out;
}

TEST(TgaImage, RunLengthRoundTrip) {
  for (uint32_t bits : {24u, 32u}) {
    TTgaImage original = Pattern(300, 3, bits);
    // The 200 equal pixels exceed one packet and are split into 128 and 72. The encoder takes no
    // notice of row ends, so packets also run from one row into the next.
    for (uint32_t x = 0; x < 200; ++x) {
      for (uint32_t c = 0; c < bits / 8; ++c) original.SetChannel(x, 1, c, 9);  // a long run
    }
    const std::vector<uint8_t> expected = PixelsOf(original);
    original.PrepareForSave();
    // After PrepareForSave the pixels are in file order, bottom row first, which fits the header's
    // descriptor of 0.
    const std::vector<uint8_t> body = RunLengthEncode(PixelsOf(original), bits / 8);
    TTgaImage loaded;
    ASSERT_TRUE(LoadBytes(loaded, Joined(TgaHeader(10, 300, 3, static_cast<uint8_t>(bits)), body)).ok);
    EXPECT_EQ(PixelsOf(loaded), expected) << bits;
  }
}

// Run packets of 128 equal pixels covering `pixels` pixels (a multiple of 128).
std::vector<uint8_t> WholeRuns(uint32_t pixels, uint32_t bytesPerPixel) {
  std::vector<uint8_t> bytes;
  // Each packet is one length byte and one pixel: 16384 pixels of 4 bytes take 128 * 5 = 640
  // bytes.
  bytes.reserve(pixels / 128 * (1 + bytesPerPixel));
  for (uint32_t i = 0; i < pixels / 128; ++i) {
    bytes.push_back(0xFF);
    for (uint32_t c = 0; c < bytesPerPixel; ++c) bytes.push_back(static_cast<uint8_t>(40 + c));
  }
  return bytes;
}

// The cases are made when the test program starts, so a case of megabytes
// is made by `make` only when it runs.
struct TRefusal {
  const char* name;
  std::vector<uint8_t> bytes;
  // Only a part of the output has to match, so other text around it does no harm.
  const char* message;
  // When set, it is used in place of `bytes`. The null default lets the other cases leave it out.
  std::vector<uint8_t> (*make)() = nullptr;
};

// Found by GoogleTest through the argument's namespace; it prints the name instead of a dump of
// the struct.
void PrintTo(const TRefusal& c, std::ostream* os) { *os << c.name; }

class TgaRefusals : public ::testing::TestWithParam<TRefusal> {};

TEST_P(TgaRefusals, LoadFailsWithTheMessage) {
  TTgaImage image;
  const TLoaded loaded = LoadBytes(image, GetParam().make != nullptr ? GetParam().make() : GetParam().bytes);
  EXPECT_FALSE(loaded.ok);
  EXPECT_NE(loaded.message.find(GetParam().message), std::string::npos) << loaded.message;
}

std::vector<TRefusal> Refusals() {
  const std::vector<uint8_t> pixel = {1, 2, 3};
  std::vector<TRefusal> cases;
  // Starts from a valid picture of one pixel and changes a single header byte, so that byte alone
  // causes the refusal.
  auto withByte = [](std::size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = Joined(TgaHeader(2, 1, 1, 24), {1, 2, 3});
    bytes[at] = value;
    return bytes;
  };
  cases.push_back({"image_id", withByte(0, 1), "InvalidImage: TGA file should be type 2 or type 10"});
  cases.push_back({"colour_map", withByte(1, 1), "InvalidImage: TGA file should be type 2 or type 10"});
  cases.push_back({"x_origin", withByte(8, 4), "InvalidImage: TGA file should be type 2 or type 10"});
  cases.push_back({"type_3", withByte(2, 3), "InvalidImage: TGA file should be type 2 or type 10"});
  cases.push_back({"short_header", {0, 0, 2}, "Could not read tga file header"});
  // Thirteen bytes get past the first part of the header, but only one of the six bytes from the
  // width onwards is there.
  cases.push_back({"no_image_info", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "Could not read tga image info header"});
  cases.push_back({"sixteen_bits", Joined(TgaHeader(2, 1, 1, 16), {1, 2}), "Invalid tga image information"});
  cases.push_back({"zero_width", TgaHeader(2, 0, 10, 24), "Invalid tga image information"});
  // Two pixels need 6 bytes and 3 are there.
  cases.push_back({"short_data", Joined(TgaHeader(2, 2, 1, 24), pixel), "Could not read image data"});
  // The largest pictures allowed (256 MiB of pixels), with no data behind them.
  cases.push_back({"huge_claim_no_data", TgaHeader(2, 8192, 8192, 32), "Could not read image data"});
  // The one packet fills 128 of the 67,108,864 pixels, then the next packet header is missing.
  cases.push_back({"huge_rle_claim", Joined(TgaHeader(10, 8192, 8192, 32), {0xFF, 1, 2, 3, 4}), "Could not read tga RLE header"});
  // Beyond 16,384 a side or 256 MiB: refused before any memory is taken,
  // however complete the data.
  cases.push_back({"wider_than_16384", Joined(TgaHeader(2, 16385, 1, 24), std::vector<uint8_t>(16385 * 3, 9)),
                   "TGA image too large"});
  cases.push_back({"higher_than_16384", Joined(TgaHeader(2, 1, 16385, 24), std::vector<uint8_t>(16385 * 3, 9)),
                   "TGA image too large"});
  // Both sides are within 16,384, but 8193 * 8192 * 4 is 32,768 bytes more than 256 MiB. The data
  // is complete, so only the size can be the cause.
  cases.push_back({"more_than_256_mib", {}, "TGA image too large",
                   [] { return Joined(TgaHeader(10, 8193, 8192, 32), WholeRuns(8193u * 8192u, 4)); }});
  // 0x82 announces three pixels for a picture of two.
  cases.push_back({"rle_past_last_pixel", Joined(TgaHeader(10, 2, 1, 24), {0x82, 1, 2, 3}), "Too many tga pixels read"});
  // The first literal fills one pixel; the second brings two more, one past the end.
  cases.push_back({"literal_past_last_pixel", Joined(TgaHeader(10, 2, 1, 24), {0x00, 1, 2, 3, 0x01, 1, 2, 3, 4, 5, 6}), "Too many tga pixels read"});
  // 0x80 is a run of one pixel. The second packet has only two of its three colour bytes.
  cases.push_back({"rle_pixel_missing", Joined(TgaHeader(10, 2, 1, 24), {0x80, 1, 2, 3, 0x80, 1, 2}), "Could not read from tga file"});
  // 0x01 announces two pixels, 6 bytes, and 5 follow.
  cases.push_back({"literal_pixel_missing", Joined(TgaHeader(10, 2, 1, 24), {0x01, 1, 2, 3, 4, 5}), "Could not read tga image data"});
  cases.push_back({"header_missing", Joined(TgaHeader(10, 2, 1, 24), {0x80, 1, 2, 3}), "Could not read tga RLE header"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Crafted, TgaRefusals, ::testing::ValuesIn(Refusals()));

TEST(TgaImage, PicturesAtTheSizeLimitLoad) {
  TTgaImage wide;
  ASSERT_TRUE(LoadBytes(wide, Joined(TgaHeader(2, 16384, 1, 24), std::vector<uint8_t>(16384 * 3, 9))).ok);
  EXPECT_EQ(wide.GetWidth(), 16384u);
  TTgaImage high;
  ASSERT_TRUE(LoadBytes(high, Joined(TgaHeader(10, 1, 16384, 32), WholeRuns(16384, 4))).ok);
  EXPECT_EQ(high.GetHeight(), 16384u);
  // The last pixel of the last packet: WholeRuns gives its fourth byte the value 40 + 3.
  EXPECT_EQ(high.GetChannel(0, 16383, 3), 43);
}

TEST(ImageFile, TheLimitsAre16384ASideAnd256MiBOfPixels) {
  struct TCase {
    uint64_t width, height, bytes;
    bool fits;
  };
  // The limits include their end points: 16384 * 16384 * 1 is exactly 256 MiB and fits. An empty
  // picture fits too; Load refuses a width of zero by a different check.
  const TCase cases[] = {
      {16384, 1, 4, true},     {16385, 1, 1, false},     {1, 16385, 1, false},
      {8192, 8192, 4, true},   {8193, 8192, 4, false},   {16384, 16384, 1, true},
      {16384, 16384, 2, false}, {0, 0, 4, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(image_file::FitsTheLimits(c.width, c.height, c.bytes), c.fits) << c.width << " x " << c.height;
  }
}

TEST(ImageFile, APixelBlockBeyondReachIsAFailureNotAThrow) {
  std::vector<uint8_t> pixels(10, 1);
  // One element more than a vector can ever hold, a size at which resizing would throw. The
  // failure also empties the vector.
  EXPECT_FALSE(image_file::AllocatePixels(pixels, uint64_t{pixels.max_size()} + 1));
  EXPECT_TRUE(pixels.empty());
  EXPECT_TRUE(image_file::AllocatePixels(pixels, 12));
  // The new block is all zeros; none of the earlier ones remain.
  EXPECT_EQ(pixels, std::vector<uint8_t>(12, 0));
}

#ifndef DVX_UNDER_ASAN
// Leaves the process the address space in use now and 64 MiB more (far from
// the 256 MiB of pixels of the picture), loads it and exits with 0 when the
// load failed.
[[noreturn]] void LoadWithLittleMemory(const char* name) {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  // The first number in statm is the total size of the process in pages, hence the multiplication
  // by the page size.
  statm >> pages;
  const auto limit = static_cast<rlim_t>(pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (64u << 20));
  const rlimit bound{limit, limit};
  // A status of its own keeps a limit that could not be set apart from both outcomes of the load.
  if (setrlimit(RLIMIT_AS, &bound) != 0) std::exit(2);
  TTgaImage image;
  std::exit(image.Load(name) ? 1 : 0);
}
#endif

// With too little memory left for its pixels, a picture within the limits
// fails to load with the message; the program goes on.
TEST(TgaImageDeathTest, APictureWithoutMemoryForItsPixelsFailsToLoad) {
#ifdef DVX_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer keeps its own account of memory";
#else
  TTempFolder folder;
  // The runs take about 2.5 MiB in the file but unpack to 256 MiB, so it is the pixels that exceed
  // the 64 MiB left.
  folder.WriteBytes("big.tga", Joined(TgaHeader(10, 8192, 8192, 32), WholeRuns(8192u * 8192u, 4)));
  // The limit is set in the child process of the death test, so the other tests keep their memory.
  EXPECT_EXIT(LoadWithLittleMemory("big.tga"), ::testing::ExitedWithCode(0),
              "Could not allocate memory for tga image");
#endif
}

TEST(TgaImage, MissingFileShowsTheName) {
  TTempFolder folder;
  TTgaImage image;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(image.Load("nothing.tga"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Unable to open file nothing.tga"), std::string::npos);
}

TEST(TgaImage, PacketLengthsAndTrailingBytes) {
  // 0xFF stores 128 pixels, 0x80 one, literal 0x7F reads 128; bytes after the image are ignored.
  std::vector<uint8_t> body = {0xFF, 10, 20, 30, 0x80, 40, 50, 60, 0x7F};
  // Only the first byte of each literal pixel varies. It is blue in the file and becomes channel 2
  // in the image.
  for (int i = 0; i < 128; ++i) body.insert(body.end(), {static_cast<uint8_t>(i), 0, 0});
  body.insert(body.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  TTgaImage image;
  // The packets add up to 128 + 1 + 128 = 257 pixels, exactly the width.
  ASSERT_TRUE(LoadBytes(image, Joined(TgaHeader(10, 257, 1, 24, 32), body)).ok);
  // The file stores blue first, so the bytes 10, 20, 30 come back with 30 in channel 0.
  EXPECT_EQ(image.GetChannel(0, 0, 0), 30);
  EXPECT_EQ(image.GetChannel(127, 0, 2), 10);
  EXPECT_EQ(image.GetChannel(128, 0, 0), 60);
  EXPECT_EQ(image.GetChannel(129, 0, 2), 0);
  // Pixel 256 is the last of the literal, which starts at 129: 256 - 129 = 127.
  EXPECT_EQ(image.GetChannel(256, 0, 2), 127);
}

TEST(TgaImage, DescriptorBitFiveKeepsFileRowOrder) {
  const std::vector<uint8_t> rows = {1, 1, 1, 2, 2, 2};  // first row in the file: 1
  TTgaImage topDown;
  ASSERT_TRUE(LoadBytes(topDown, Joined(TgaHeader(2, 1, 2, 24, 32), rows)).ok);
  EXPECT_EQ(topDown.GetChannel(0, 0, 0), 1);
  TTgaImage bottomUp;
  ASSERT_TRUE(LoadBytes(bottomUp, Joined(TgaHeader(2, 1, 2, 24, 0), rows)).ok);
  // Without the bit the file's first row is the bottom one, so row 0 of the image comes from the
  // second.
  EXPECT_EQ(bottomUp.GetChannel(0, 0, 0), 2);
  EXPECT_TRUE(bottomUp.IsBottomUp());
}

TEST(TgaImage, CreateAndSaveWritesHeaderAndPixels) {
  TTempFolder folder;
  TTgaImage image;
  image.Create(256, 256, 24);
  ASSERT_TRUE(image.Save("x"));
  const std::vector<uint8_t> bytes = folder.ReadBytes("x.tga");
  // The 18 bytes of header and 256 * 256 * 3 bytes of pixels, with nothing after them.
  ASSERT_EQ(bytes.size(), 18u + 196608u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), TgaHeader(2, 256, 256, 24));
}

TEST(TgaImage, DropAlphaKeepsColour) {
  TTgaImage image = Pattern(3, 2, 32);
  const std::vector<uint8_t> before = PixelsOf(image);
  image.DropAlpha();
  ASSERT_EQ(image.GetBytesPerPixel(), 3u);
  for (uint32_t i = 0; i < 6; ++i) {
    // The pixels are packed anew: pixel i moves from offset 4 * i to 3 * i.
    EXPECT_EQ(image.GetPixels()[i * 3 + 1], before[i * 4 + 1]);
    EXPECT_EQ(image.GetPixels()[i * 3 + 2], before[i * 4 + 2]);
  }
  const std::vector<uint8_t> threeBytes = PixelsOf(image);
  // A picture that has no alpha is left as it is.
  image.DropAlpha();
  EXPECT_EQ(PixelsOf(image), threeBytes);
}

TEST(TgaImage, AlphaToColourKeyThresholds) {
  struct TCase {
    uint8_t alpha;
    bool keyedEven;
    bool keyedOdd;
  };
  for (const TCase c : {TCase{62, true, true}, TCase{63, true, false}, TCase{169, true, false}, TCase{170, false, false}}) {
    TTgaImage image;
    // One pixel at an even and one at an odd x, since the threshold depends on the column: an
    // alpha of 63 to 169 is keyed at x = 0 only.
    image.Create(2, 1, 32);
    for (uint32_t x = 0; x < 2; ++x) {
      image.SetChannel(x, 0, 0, 7);
      image.SetChannel(x, 0, 3, c.alpha);
    }
    image.AlphaToColourKey();
    // Channel 2 was not set above, so 255 there shows that the pixel took the key colour.
    EXPECT_EQ(image.GetChannel(0, 0, 2) == 255, c.keyedEven) << int(c.alpha);
    EXPECT_EQ(image.GetChannel(1, 0, 2) == 255, c.keyedOdd) << int(c.alpha);
    if (c.keyedEven) {
      EXPECT_EQ(image.GetChannel(0, 0, 3), 255);
    }
  }
  TTgaImage opaque = Pattern(2, 2, 24);
  const std::vector<uint8_t> before = PixelsOf(opaque);
  // Without an alpha channel there is nothing to convert and the pixels stay the same.
  opaque.AlphaToColourKey();
  EXPECT_EQ(PixelsOf(opaque), before);
  EXPECT_EQ(opaque.GetChannel(5, 5, 0), 0);  // outside the picture
}

}  // namespace
