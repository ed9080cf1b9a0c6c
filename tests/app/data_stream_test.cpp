/*
 * Exercises TDataStream, a byte buffer with one cursor for reading and writing and a sticky
 * failure flag, from single values up to whole files. Early tests compare the written bytes with
 * hand-built ones, then rewind and read them back. Later ones nest one stream in another, turn
 * tags into version numbers, and save and load files, through the disk or from bytes assembled in
 * memory. The helpers at the top encode integers, text and zlib data apart from the stream, so
 * expected layouts do not come from the code under test. File loads that fail are expected to
 * leave an empty body.
 */
#include "app/data_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/version_info.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test that touches files works in a fresh folder of its own.
class DataStreamFileTest : public ::testing::Test {
 protected:
  // Relative names given to a stream, to std::filesystem or to stat are expected to land in this
  // folder, which is why tests can save through the stream and inspect the result through folder_.
  TTempFolder folder_;
};

// Emits the lowest byte first whatever the byte order of the host: 0x01020304 becomes 04 03 02 01,
// as the cast keeps the low eight bits of each shifted value.
void AppendU32(Bytes& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Text is a four-byte length followed by the characters, with no terminator: "ab" takes six bytes,
// 02 00 00 00 and then the two letters.
void AppendText(Bytes& bytes, const std::string& text) {
  AppendU32(bytes, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// The caller must know the exact unpacked size, since it is both the room given to zlib and the
// count expected back. The checks are non-fatal, so a buffer of that size is returned even when
// one of them fails.
Bytes Inflate(const Bytes& packed, std::size_t size) {
  Bytes out(size);
  uLongf produced = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(out.data(), &produced, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
  EXPECT_EQ(produced, size);
  return out;
}

Bytes Deflate(const Bytes& body) {
  // compressBound gives the worst-case room. compress then overwrites size with the bytes it
  // really used, and the resize below cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, body.data(), static_cast<uLong>(body.size())), Z_OK);
  out.resize(size);
  return out;
}

// A body with every kind of item, of some length so that compression matters.
void FillSample(TDataStream& stream) {
  stream.WriteByte(0xAB);
  stream.WriteShort(0xBEEF);
  stream.WriteInt(0xDEADBEEF);
  stream.WriteFloat(-12.75f);
  stream.WriteString("Marine squad");
  // These 2000 bytes repeat every 28, so they pack well. With the 27 bytes of the items before
  // them the body is 2027 bytes long.
  for (uint32_t i = 0; i < 500; ++i) stream.WriteInt(i % 7);
}

// ---------------------------------------------------------------- encodings

TEST(DataStreamTest, WritesLittleEndianAndReadsBack) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteByte(0x7F);
  stream.WriteShort(0x1234);
  stream.WriteInt(0x01020304);
  stream.WriteFloat(1.0f);
  stream.WriteString("ab");
  // Spelled out by hand: 1.0f is 0x3F800000, hence 00 00 80 3F, and the string carries its length
  // 2 ahead of its letters.
  const Bytes expected = {0x7F, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                          0x02, 0x00, 0x00, 0x00, 'a', 'b'};
  EXPECT_EQ(stream.Body(), expected);
  EXPECT_EQ(stream.GetPosition(), expected.size());

  // Writing left the cursor at the end, so without this step the reads below would fail. They must
  // also follow the order of the writes, as the body holds no type marks.
  stream.Rewind();
  EXPECT_EQ(stream.ReadByte(), 0x7F);
  EXPECT_EQ(stream.ReadShort(), 0x1234);
  EXPECT_EQ(stream.ReadInt(), 0x01020304u);
  EXPECT_EQ(stream.ReadFloat(), 1.0f);
  EXPECT_EQ(stream.ReadString(), "ab");
  EXPECT_FALSE(stream.HasFailed());
}

TEST(DataStreamTest, EmptyStringIsFourZeroBytes) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteString("");
  EXPECT_EQ(stream.Body(), Bytes(4, 0));
  stream.Rewind();
  EXPECT_EQ(stream.ReadString(), "");
  EXPECT_FALSE(stream.HasFailed());
}

TEST(DataStreamTest, WritesInsertAtThePosition) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteByte(1);
  stream.WriteByte(4);
  // From here a write pushes later bytes back instead of overwriting them: 02 03 goes between 1
  // and 4, and the cursor ends behind the inserted bytes, at 1 + 2 = 3.
  stream.Seek(1);
  stream.WriteShort(0x0302);
  EXPECT_EQ(stream.Body(), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(stream.GetPosition(), 3u);
}

TEST(DataStreamTest, AppendStreamInsertsAndAdvances) {
  TDataStream stream("Vorhelm-3-10");
  for (uint8_t value : {1, 2, 3, 4}) stream.WriteByte(value);
  TDataStream table("Vorhelm-3-10");
  table.WriteByte(9);
  table.WriteByte(8);
  // Makes sure the source cursor stands away from zero, so that finding it at zero after the
  // append proves that AppendStream moved it. The whole body is taken although the cursor stood at
  // its end.
  ASSERT_EQ(table.GetPosition(), 2u);

  stream.Seek(2);
  EXPECT_TRUE(stream.AppendStream(table));
  EXPECT_EQ(stream.Body(), (Bytes{1, 2, 9, 8, 3, 4}));
  EXPECT_EQ(stream.GetPosition(), 4u);
  EXPECT_EQ(table.GetPosition(), 0u);
  stream.SeekEnd();
  EXPECT_EQ(stream.GetPosition(), 6u);
}

TEST(DataStreamTest, AppendingItselfDoublesTheBody) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteShort(0x0201);
  // Source and target are one buffer here, so the append must cope with the body growing while it
  // is also being copied from.
  EXPECT_TRUE(stream.AppendStream(stream));
  EXPECT_EQ(stream.Body(), (Bytes{1, 2, 1, 2}));
}

TEST(DataStreamTest, ClearEmptiesAndRewinds) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteInt(5);
  stream.Clear();
  EXPECT_TRUE(stream.Body().empty());
  EXPECT_EQ(stream.GetPosition(), 0u);
}

// ---------------------------------------------------------------- bounds

TEST(DataStreamTest, ReadsPastTheEndGiveZeroAndFailStickily) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteShort(0x0102);
  stream.Rewind();
  // Four bytes are wanted and two are there. The two are not handed out as a partial value: the
  // result is zero and the cursor jumps to the end, so later reads fail there too.
  EXPECT_EQ(stream.ReadInt(), 0u);
  EXPECT_TRUE(stream.HasFailed());
  EXPECT_EQ(stream.GetPosition(), 2u);
  EXPECT_EQ(stream.ReadByte(), 0u);
  EXPECT_EQ(stream.ReadShort(), 0u);
  EXPECT_EQ(stream.ReadFloat(), 0.0f);
  EXPECT_EQ(stream.ReadString(), "");
  EXPECT_EQ(stream.GetPosition(), 2u);

  // Filled with sevens so that the zeroing shows: a failed ReadBytes clears the caller's buffer
  // rather than leaving old contents in it. The OR below is zero only if all three bytes are.
  uint8_t buffer[3] = {7, 7, 7};
  EXPECT_FALSE(stream.ReadBytes(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0] | buffer[1] | buffer[2], 0);
  EXPECT_TRUE(stream.HasFailed());

  stream.ClearFailure();
  EXPECT_FALSE(stream.HasFailed());
}

TEST(DataStreamTest, OverlongStringLengthFailsCleanly) {
  TDataStream stream("Vorhelm-3-10");
  // Stands in the place of a string's length and claims 1000 characters where three follow. The
  // failed read consumes those three as well, leaving the cursor at the end of the body.
  stream.WriteInt(1000);
  stream.WriteBytes("abc", 3);
  stream.Rewind();
  EXPECT_EQ(stream.ReadString(), "");
  EXPECT_TRUE(stream.HasFailed());
  EXPECT_EQ(stream.GetPosition(), stream.Body().size());
}

// A string that takes exactly the rest of the body reads whole; one byte more
// than the body holds fails without reading past it.
TEST(DataStreamTest, StringLengthAtTheEndOfTheBody) {
  for (const uint32_t extra : {0u, 1u}) {
    SCOPED_TRACE(extra);
    TDataStream stream;
    stream.WriteInt(3 + extra);
    stream.WriteBytes("abc", 3);
    stream.Rewind();
    EXPECT_EQ(stream.ReadString(), extra == 0 ? "abc" : "");
    EXPECT_EQ(stream.HasFailed(), extra != 0);
    // Both cases end at 4 + 3 = 7: the sound string because it was read whole, the overlong one
    // because a failed read moves to the end.
    EXPECT_EQ(stream.GetPosition(), 7u);
  }
}

TEST(DataStreamTest, SeekBeyondTheEndStopsAtTheEnd) {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteInt(1);
  // An offset past the end is clamped to the body size and also raises the failure flag, so a
  // caller can tell it from a seek to the end.
  stream.Seek(100);
  EXPECT_EQ(stream.GetPosition(), 4u);
  EXPECT_TRUE(stream.HasFailed());
}

// ---------------------------------------------------------------- embedded streams

TEST(DataStreamTest, EmbeddedStreamRoundTrip) {
  TDataStream inner("Vorhelm-2-08");
  inner.SetName("Events");
  inner.WriteString("first event");
  inner.WriteInt(42);

  TDataStream outer("Vorhelm-3-10");
  outer.WriteInt(7);
  ASSERT_TRUE(inner.WriteEmbedded(outer));
  // This value behind the embedded stream, like the 7 ahead of it, shows that ExtractStream
  // consumes exactly the bytes of the inner stream. One byte too few or too many would garble the
  // 99 read later.
  outer.WriteInt(99);

  outer.Rewind();
  EXPECT_EQ(outer.ReadInt(), 7u);
  TDataStream extracted("Vorhelm-3-10");
  ASSERT_TRUE(outer.ExtractStream(extracted));
  EXPECT_EQ(extracted.Body(), inner.Body());
  // The extracted stream takes over the tag and name stored with the inner one, replacing the 3-10
  // it was built with, so its version still describes the format of its own body.
  EXPECT_EQ(extracted.GetVersionTag(), "Vorhelm-2-08");
  EXPECT_FLOAT_EQ(extracted.GetVersion(), 2.08f);
  EXPECT_EQ(extracted.GetName(), "Events");
  EXPECT_FALSE(extracted.IsCompressed());
  EXPECT_EQ(extracted.GetPosition(), 0u);
  EXPECT_EQ(outer.ReadInt(), 99u);
  EXPECT_FALSE(outer.HasFailed());
}

TEST(DataStreamTest, EmbeddedStreamIsAlwaysWrittenRaw) {
  TDataStream inner("Vorhelm-3-10");
  inner.WriteByte(5);
  ASSERT_TRUE(inner.IsCompressed());
  TDataStream outer("Vorhelm-3-10");
  // The inner stream is set to compress, yet the flag byte expected below is 0 and the length 1 is
  // followed by the plain byte. With this tag and name the whole embedding takes 16 + 14 + 1 + 4 +
  // 1 = 36 bytes.
  inner.WriteEmbedded(outer);

  Bytes expected;
  AppendText(expected, "Vorhelm-3-10");
  AppendText(expected, "GeneralDVX");
  expected.push_back(0);
  AppendU32(expected, 1);
  expected.push_back(5);
  EXPECT_EQ(outer.Body(), expected);
}

// Embedded headers that must be refused: a compressed flag, and lengths that
// run past the data.
TEST(DataStreamTest, DamagedEmbeddedStreamsFail) {
  struct Case {
    const char* what;
    uint8_t flag;
    uint32_t length;
    std::size_t bodyBytes;
  };
  // The first case has a fitting length, so the flag alone must cause its refusal. The last guards
  // the bounds check against wrapping: the data starts at offset 35, and 35 + 0xFFFFFFFF in 32
  // bits is 34, which would seem to lie inside the body.
  const Case cases[] = {
      {"compressed flag", 1, 2, 2},
      {"length past the end", 0, 50, 2},
      {"huge length", 0, 0xFFFFFFFFu, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDataStream outer("Vorhelm-3-10");
    outer.WriteString("Vorhelm-3-10");
    outer.WriteString("GeneralDVX");
    outer.WriteByte(c.flag);
    outer.WriteInt(c.length);
    for (std::size_t i = 0; i < c.bodyBytes; ++i) outer.WriteByte(0x11);
    outer.Rewind();

    TDataStream extracted("Vorhelm-3-10");
    // Gives the target some contents, so that the empty body checked below shows that a failed
    // extraction clears it.
    extracted.WriteInt(3);
    EXPECT_FALSE(outer.ExtractStream(extracted));
    EXPECT_TRUE(outer.HasFailed());
    EXPECT_TRUE(extracted.Body().empty());
  }
}

TEST(DataStreamTest, TruncatedEmbeddedHeaderFails) {
  TDataStream outer("Vorhelm-3-10");
  outer.WriteString("Vorhelm-3-10");
  outer.WriteInt(30);  // a name length with nothing after it
  outer.Rewind();
  TDataStream extracted("Vorhelm-3-10");
  EXPECT_FALSE(outer.ExtractStream(extracted));
  EXPECT_TRUE(outer.HasFailed());
}

// ---------------------------------------------------------------- version tags

TEST(DataStreamTest, ParseVersionTagCases) {
  struct Case {
    const char* tag;
    float version;
  };
  // The part after the second dash is read as decimal digits, so leading zeros count: "3-07" is
  // 3.07 and "1-059" is 1.059. A missing part counts as zero. Words such as inf and nan, which the
  // C library's float parsing accepts, must give 0, since a NaN compares false with both ends of a
  // version window.
  const Case cases[] = {
      {"Vorhelm-3-10", 3.10f}, {"Vorhelm-3-07", 3.07f}, {"Vorhelm-1-0", 1.0f},  {"Vorhelm-3-9", 3.9f},
      {"Vorhelm-1-059", 1.059f}, {"Vorhelm-2", 2.0f},   {"", 0.0f},             {"Vorhelm-", 0.0f},
      {"Vorhelm-x-1", 0.0f},    {"Vorhelm-inf", 0.0f},  {"Vorhelm-nan-1", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(ParseVersionTag(c.tag), c.version);
  }
  // A tag is not a pair of counters: 3-9 means 3.9 and ranks above 3-10, which means 3.10. Code
  // that compares versions has to reckon with this order.
  EXPECT_GT(ParseVersionTag("Vorhelm-3-9"), ParseVersionTag("Vorhelm-3-10"));
}

TEST(DataStreamTest, ConstructorsTakeTheirTag) {
  TDataStream current;
  EXPECT_EQ(current.GetVersionTag(), GetVersionInfo()->Get()->GetVersionTag());
  // Pins the current tag literally. Raising the program's version breaks this line and also the
  // layout tests that spell out the tag of a default stream.
  EXPECT_EQ(current.GetVersionTag(), "Vorhelm-3-10");
  EXPECT_FLOAT_EQ(current.GetVersion(), 3.10f);
  EXPECT_EQ(current.GetName(), "GeneralDVX");
  EXPECT_TRUE(current.IsCompressed());
  EXPECT_EQ(current.GetPosition(), 0u);

  TDataStream old("Vorhelm-1-05");
  EXPECT_FLOAT_EQ(old.GetVersion(), 1.05f);
}

TEST_F(DataStreamFileTest, CheckVersionWindow) {
  struct Case {
    float version;
    EVersionCheck expected;
  };
  // The window is a little wider than 1.0 to 3.10 at both ends, which absorbs float rounding: a
  // distance of 0.0005 passes, while 0.002 is refused.
  const Case cases[] = {
      {3.10f, EVersionCheck::Ok},      {3.1005f, EVersionCheck::Ok},     {3.102f, EVersionCheck::TooNew},
      {1.0f, EVersionCheck::Ok},       {0.9995f, EVersionCheck::Ok},     {0.998f, EVersionCheck::TooOld},
      {0.0f, EVersionCheck::TooOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(CheckVersion(c.version), c.expected);
  }
}

// ---------------------------------------------------------------- files

struct RoundTripCase {
  const char* tag;
  bool compressed;
  // True for tags whose file header stores the name and the compression flag. For the others both
  // are lost on saving, and the loaded stream shows the default name and no compression.
  bool hasHeaderFields;
};

// Adds only the parameter interface, because DataStreamFileTest already derives from
// ::testing::Test. TestWithParam would bring in a second Test base.
class DataStreamRoundTripTest : public DataStreamFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(DataStreamRoundTripTest, SavedFileLoadsBack) {
  const RoundTripCase& c = GetParam();
  TDataStream written(c.tag);
  written.SetName("TurnFile");
  written.SetCompressed(c.compressed);
  FillSample(written);
  ASSERT_TRUE(written.SaveToFile("game.dvx"));

  TDataStream loaded;
  loaded.WriteInt(1234);  // a load replaces whatever was there
  ASSERT_TRUE(loaded.LoadFromFile("game.dvx"));
  EXPECT_EQ(loaded.Body(), written.Body());
  EXPECT_EQ(loaded.GetPosition(), 0u);
  EXPECT_EQ(loaded.GetVersionTag(), c.tag);
  // Exact equality is right here, since the loaded version should come from the same parsing of
  // the same tag.
  EXPECT_EQ(loaded.GetVersion(), ParseVersionTag(c.tag));
  EXPECT_EQ(loaded.GetName(), c.hasHeaderFields ? "TurnFile" : "GeneralDVX");
  EXPECT_EQ(loaded.IsCompressed(), c.hasHeaderFields && c.compressed);
  EXPECT_FALSE(loaded.HasFailed());

  EXPECT_EQ(loaded.ReadByte(), 0xAB);
  EXPECT_EQ(loaded.ReadShort(), 0xBEEF);
  EXPECT_EQ(loaded.ReadInt(), 0xDEADBEEFu);
  EXPECT_EQ(loaded.ReadFloat(), -12.75f);
  EXPECT_EQ(loaded.ReadString(), "Marine squad");
}

// The first two tags ask for compression although their format has no flag to record it, so those
// bodies must come back intact from a raw file.
INSTANTIATE_TEST_SUITE_P(Tags, DataStreamRoundTripTest,
                         ::testing::Values(RoundTripCase{"Vorhelm-1-0", true, false},
                                           RoundTripCase{"Vorhelm-1-05", true, false},
                                           RoundTripCase{"Vorhelm-1-10", true, true},
                                           RoundTripCase{"Vorhelm-1-10", false, true},
                                           RoundTripCase{"Vorhelm-2-08", true, true},
                                           RoundTripCase{"Vorhelm-2-08", false, true},
                                           RoundTripCase{"Vorhelm-3-10", true, true},
                                           RoundTripCase{"Vorhelm-3-10", false, true}));

TEST_F(DataStreamFileTest, DefaultHeaderLayout) {
  TDataStream stream;
  FillSample(stream);
  ASSERT_TRUE(stream.SaveToFile("layout.dvx"));
  const Bytes file = folder_.ReadBytes("layout.dvx");

  Bytes header;
  AppendText(header, "Vorhelm-3-10");
  AppendText(header, "GeneralDVX");
  header.push_back(1);
  // The stored length is that of the unpacked body, 2027 bytes here, not of the zlib data behind
  // it. A loader needs it to size its output.
  AppendU32(header, static_cast<uint32_t>(stream.Body().size()));
  ASSERT_GT(file.size(), header.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header.size())), header);

  const Bytes packed(file.begin() + static_cast<std::ptrdiff_t>(header.size()), file.end());
  EXPECT_LT(packed.size(), stream.Body().size());
  // Byte equality holds only while the stream packs with zlib's default level, as compress does.
  // Another level could still load back correctly and yet fail here.
  EXPECT_EQ(packed, Deflate(stream.Body()));
  EXPECT_EQ(Inflate(packed, stream.Body().size()), stream.Body());
}

TEST_F(DataStreamFileTest, OldestFormatLayoutIsTagAndRawBody) {
  TDataStream stream("Vorhelm-1-0");
  stream.WriteInt(0x0A0B0C0D);
  stream.WriteString("x");
  ASSERT_TRUE(stream.SaveToFile("old.dvx"));
  // Compression is on by default in a new stream of the current version, but this format cannot
  // express it, so after the save the stream reports it as off.
  EXPECT_FALSE(stream.IsCompressed());

  Bytes expected;
  AppendText(expected, "Vorhelm-1-0");
  expected.insert(expected.end(), stream.Body().begin(), stream.Body().end());
  EXPECT_EQ(folder_.ReadBytes("old.dvx"), expected);
}

// A file of a version outside the window is refused for its version, which
// the stream keeps for its caller to tell (and the log names); a tag that is
// no version at all is no version refusal: the file is damaged.
TEST_F(DataStreamFileTest, FilesOutsideTheVersionWindow) {
  struct Case {
    const char* tag;
    bool accepted;
    EVersionCheck check;
    // The tag the refusal keeps; empty when it is no version refusal.
    const char* refused;
  };
  // "Vorhelm-0-0" is a readable version that is too old, while "Vorhelm-x-yz" is no version,
  // although ParseVersionTag gives 0 for malformed tags too. CheckVersionTag therefore has to look
  // at the text and not just at the number. Trailing junk, as in "3-1z", also makes a tag
  // unreadable.
  const Case cases[] = {
      {"Vorhelm-3-102", false, EVersionCheck::TooNew, "Vorhelm-3-102"},
      {"Vorhelm-9-99", false, EVersionCheck::TooNew, "Vorhelm-9-99"},
      {"Vorhelm-3-1005", true, EVersionCheck::Ok, ""},
      {"Vorhelm-0-99", false, EVersionCheck::TooOld, "Vorhelm-0-99"},
      {"Vorhelm-0-9995", true, EVersionCheck::Ok, ""},
      {"Vorhelm-0-0", false, EVersionCheck::TooOld, "Vorhelm-0-0"},
      {"Nonsense", false, EVersionCheck::NoVersion, ""},
      {"Vorhelm-x-yz", false, EVersionCheck::NoVersion, ""},
      {"Vorhelm-3-1z", false, EVersionCheck::NoVersion, ""},
      {"Vorhelm-", false, EVersionCheck::NoVersion, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(CheckVersionTag(c.tag), c.check);
    TDataStream written(c.tag);
    written.WriteInt(77);
    // Saving does not check the version, which lets the test produce files that a load must
    // refuse.
    ASSERT_TRUE(written.SaveToFile("version.dvx"));

    TDataStream loaded;
    EXPECT_EQ(loaded.LoadFromFile("version.dvx"), c.accepted);
    EXPECT_EQ(loaded.GetRefusedTag(), c.refused);
    const std::string log = folder_.Read("VorhelmDocs/DVX.log");
    // The closing quote matters: without it the last tag, "Vorhelm-", would match a refusal logged
    // for an earlier case such as "Vorhelm-3-102".
    const std::string told = std::string("A file of version \"") + c.tag + "\" is refused";
    EXPECT_EQ(log.find(told) != std::string::npos, *c.refused != '\0') << log;
    if (c.accepted) {
      EXPECT_EQ(loaded.ReadInt(), 77u);
    } else {
      EXPECT_TRUE(loaded.Body().empty());
    }
  }
  // A later load that succeeds keeps no refusal of an earlier one.
  TDataStream loaded;
  ASSERT_TRUE(TDataStream("Vorhelm-9-99").SaveToFile("newer.dvx"));
  ASSERT_FALSE(loaded.LoadFromFile("newer.dvx"));
  ASSERT_TRUE(TDataStream().SaveToFile("current.dvx"));
  ASSERT_TRUE(loaded.LoadFromFile("current.dvx"));
  EXPECT_EQ(loaded.GetRefusedTag(), "");
}

TEST_F(DataStreamFileTest, TruncatedHeadersFail) {
  TDataStream stream;
  stream.WriteInt(5);
  ASSERT_TRUE(stream.SaveToFile("whole.dvx"));
  // The cuts below follow from this header: the tag ends at offset 16, the name at 30, the flag is
  // byte 30 and the body length ends at 35. A longer tag or name would shift these borders.
  const Bytes whole = folder_.ReadBytes("whole.dvx");
  // Inside the tag length, inside the tag, inside the name, before the flag,
  // inside the body length.
  for (std::size_t cut : {0u, 2u, 10u, 20u, 30u, 33u}) {
    SCOPED_TRACE(cut);
    folder_.WriteBytes("cut.dvx", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    TDataStream loaded;
    EXPECT_FALSE(loaded.LoadFromFile("cut.dvx"));
    EXPECT_TRUE(loaded.Body().empty());
  }
}

TEST_F(DataStreamFileTest, DamagedCompressedBodiesFail) {
  Bytes body(4000);
  // The pattern repeats after 253 bytes, so it packs well but is not one constant value.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 31 % 253);
  const Bytes packed = Deflate(body);

  // Builds a complete current header with the compression flag set, letting each case choose the
  // stated length and the packed bytes independently of each other.
  auto fileWith = [&](uint32_t storedLength, Bytes data) {
    Bytes file;
    AppendText(file, "Vorhelm-3-10");
    AppendText(file, "GeneralDVX");
    file.push_back(1);
    AppendU32(file, storedLength);
    file.insert(file.end(), data.begin(), data.end());
    return file;
  };
  Bytes scrambled = packed;
  // Starts at index 2 to leave the two-byte zlib header intact, so the damage has to be found in
  // the deflate data or by the checksum.
  for (std::size_t i = 2; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
  const Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));

  struct Case {
    const char* what;
    Bytes file;
  };
  // Deflate cannot expand data by more than about 1032 to 1, so a length of 1033 times the packed
  // size cannot be true. That claim stays near 4 MB at most, well below the 64 MiB cap, so the cap
  // is not what refuses it.
  const Case cases[] = {
      {"scrambled zlib data", fileWith(4000, scrambled)},
      {"truncated zlib data", fileWith(4000, truncated)},
      {"stored length too short", fileWith(3999, packed)},
      {"stored length too long", fileWith(4001, packed)},
      {"huge stored length", fileWith(0xFFFFFFFFu, packed)},
      {"beyond the inflate ratio", fileWith(static_cast<uint32_t>(packed.size() * 1033), packed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDataStream loaded;
    EXPECT_FALSE(loaded.LoadFromBytes(c.file));
    EXPECT_TRUE(loaded.Body().empty());
  }
  // The same builder with undamaged parts must load, which shows that the refusals above come from
  // the damage and not from the header.
  TDataStream sound;
  EXPECT_TRUE(sound.LoadFromBytes(fileWith(4000, packed)));
  EXPECT_EQ(sound.Body(), body);
  EXPECT_EQ(sound.GetBytesAfterData(), 0u);
  // A body that inflates whole with bytes run on after it is refused, and
  // they are counted: one byte as much as many.
  for (const std::size_t after : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
    SCOPED_TRACE(after);
    Bytes runOn = packed;
    runOn.insert(runOn.end(), after, 0);
    TDataStream loaded;
    EXPECT_FALSE(loaded.LoadFromBytes(fileWith(4000, runOn)));
    EXPECT_TRUE(loaded.Body().empty());
    EXPECT_EQ(loaded.GetBytesAfterData(), after);
  }
}

// A raw body is as long as its header says: one cut short or run on is
// refused, and only the run-on one counts bytes after its data.
TEST_F(DataStreamFileTest, RawBodiesOfAnotherLengthThanTheHeaderSaysFail) {
  const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8};
  auto fileWith = [&](uint32_t storedLength) {
    Bytes file;
    AppendText(file, "Vorhelm-3-10");
    AppendText(file, "GeneralDVX");
    file.push_back(0);
    AppendU32(file, storedLength);
    file.insert(file.end(), body.begin(), body.end());
    return file;
  };
  struct Case {
    uint32_t storedLength;
    bool loads;
    std::size_t bytesAfter;
  };
  // Eight bytes are present each time. Stating 9 leaves the body one short, with nothing after it
  // to count; stating 6 leaves 8 - 6 = 2 bytes over.
  for (const Case& c : {Case{8, true, 0}, Case{9, false, 0}, Case{20043, false, 0}, Case{6, false, 2}}) {
    SCOPED_TRACE(c.storedLength);
    TDataStream loaded;
    EXPECT_EQ(loaded.LoadFromBytes(fileWith(c.storedLength)), c.loads);
    EXPECT_EQ(loaded.Body(), c.loads ? body : Bytes());
    EXPECT_EQ(loaded.GetBytesAfterData(), c.bytesAfter);
  }
}

// A body is bounded by what the game's own files can need, however well it
// would inflate: 64 MiB of zeros pass, one byte more is refused.
TEST_F(DataStreamFileTest, BodiesBeyondTheCapAreRefused) {
  // Both bodies really inflate to the length they state, so the cap alone separates 67108864 bytes
  // from 67108865.
  for (const std::size_t size : {std::size_t{64} << 20, (std::size_t{64} << 20) + 1}) {
    SCOPED_TRACE(size);
    Bytes file;
    AppendText(file, "Vorhelm-3-10");
    AppendText(file, "GeneralDVX");
    file.push_back(1);
    AppendU32(file, static_cast<uint32_t>(size));
    const Bytes packed = Deflate(Bytes(size, 0));
    file.insert(file.end(), packed.begin(), packed.end());
    TDataStream loaded;
    EXPECT_EQ(loaded.LoadFromBytes(file), size <= (std::size_t{64} << 20));
    EXPECT_EQ(loaded.Body().size(), size <= (std::size_t{64} << 20) ? size : 0u);
  }
}

// Up to 1.079 a file is its tag and a raw body; from 1.08 on the name, the
// compression flag and the body length follow the tag.
TEST_F(DataStreamFileTest, HeaderFormatChangesBetween1079And108) {
  struct Case {
    const char* tag;
    bool fullHeader;
  };
  // For the same four-byte body the older tag gives a file of 17 + 4 = 21 bytes, the newer one 16
  // + 14 + 1 + 4 + 4 = 39. Moving the border between the formats would make existing files of
  // these versions unreadable.
  for (const Case& c : {Case{"Vorhelm-1-079", false}, Case{"Vorhelm-1-08", true}}) {
    SCOPED_TRACE(c.tag);
    TDataStream stream(c.tag);
    stream.SetCompressed(false);
    stream.WriteInt(0x01020304);
    ASSERT_TRUE(stream.SaveToFile("boundary.dvx"));
    Bytes expected;
    AppendText(expected, c.tag);
    if (c.fullHeader) {
      AppendText(expected, "GeneralDVX");
      expected.push_back(0);
      AppendU32(expected, 4);
    }
    AppendU32(expected, 0x01020304);
    EXPECT_EQ(folder_.ReadBytes("boundary.dvx"), expected);

    TDataStream loaded;
    ASSERT_TRUE(loaded.LoadFromFile("boundary.dvx"));
    EXPECT_EQ(loaded.ReadInt(), 0x01020304u);
    // Nothing may be left after the one integer, so a header field taken for body data would show
    // up here.
    EXPECT_EQ(loaded.Remaining(), 0u);
  }
}

TEST_F(DataStreamFileTest, MissingFilesFail) {
  TDataStream stream;
  stream.WriteInt(1);
  EXPECT_FALSE(stream.LoadFromFile("absent.dvx"));
  // The integer written before is gone: a failed load does not leave the earlier contents in
  // place.
  EXPECT_TRUE(stream.Body().empty());
  EXPECT_FALSE(stream.LoadRaw("absent.dvx"));
  EXPECT_FALSE(TDataStream::IsFileReadable("absent.dvx"));
  // On POSIX systems a backslash is an ordinary character in a file name, so this save would
  // succeed if the path were not split into folder and file. It also shows that saving does not
  // create a missing folder.
  EXPECT_FALSE(stream.SaveToFile("NoSuchFolder\\game.dvx"));
}

TEST_F(DataStreamFileTest, LoadRawTakesTheBytesAsTheyAre) {
  folder_.WriteBytes("raw.bin", Bytes{1, 2, 3});
  EXPECT_TRUE(TDataStream::IsFileReadable("raw.bin"));
  TDataStream stream;
  ASSERT_TRUE(stream.LoadRaw("raw.bin"));
  EXPECT_EQ(stream.Body(), (Bytes{1, 2, 3}));
  EXPECT_EQ(stream.GetPosition(), 0u);
}

TEST_F(DataStreamFileTest, GamePathsWithBackslashes) {
  // The folder has to exist before the save, which does not make one itself.
  std::filesystem::create_directory("Games");
  TDataStream stream;
  stream.WriteString("hello");
  ASSERT_TRUE(stream.Save("Games\\saved.dvx"));
  TDataStream loaded;
  ASSERT_TRUE(loaded.Load("Games\\saved.dvx"));
  EXPECT_EQ(loaded.ReadString(), "hello");
}

// ---------------------------------------------------------------- zlib helpers

TEST(DataStreamTest, CompressionHelpersAppendAndCheckSizes) {
  const Bytes source(3000, 0x42);
  // The byte already in the output must survive in front, as CompressData appends to its target
  // instead of replacing it.
  Bytes packed = {0xEE};
  ASSERT_TRUE(CompressData(source, packed));
  EXPECT_EQ(packed[0], 0xEE);
  const Bytes zlibData(packed.begin() + 1, packed.end());

  Bytes out = {0x01};
  // The size must match exactly, one less or one more than 3000 fails. A failed call also takes
  // back what it appended, so the output keeps its single leading byte and can be used again.
  EXPECT_FALSE(DecompressData(zlibData, out, 2999));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_FALSE(DecompressData(zlibData, out, 3001));
  EXPECT_EQ(out.size(), 1u);
  ASSERT_TRUE(DecompressData(zlibData, out, 3000));
  EXPECT_EQ(Bytes(out.begin() + 1, out.end()), source);

  Bytes emptyPacked;
  // Even an empty source packs into a valid zlib stream, which then has to unpack successfully to
  // a stated size of 0.
  ASSERT_TRUE(CompressData(Bytes(), emptyPacked));
  Bytes emptyOut;
  EXPECT_TRUE(DecompressData(emptyPacked, emptyOut, 0));
  EXPECT_TRUE(emptyOut.empty());
}

// A file that already holds the bytes is left as it is, not written again
// (a turn played back anew must not need room on the disk); other bytes
// are written. The file's time, set far back, tells whether it was.
TEST_F(DataStreamFileTest, SaveUnlessKeptLeavesAFileOfTheSameBytesAlone) {
  namespace fs = std::filesystem;
  TDataStream stream;
  stream.WriteString("the state of turn 3");
  ASSERT_TRUE(stream.SaveToFile("kept.dvx"));
  // Counted back from the file's own time, which keeps the value on the filesystem clock. A
  // distance of 400 days makes a fresh write unmistakable even where file times are coarse.
  const fs::file_time_type longAgo = fs::last_write_time("kept.dvx") - std::chrono::hours(24 * 400);
  fs::last_write_time("kept.dvx", longAgo);
  // A save that writes a new file and renames it over the old one would change the inode, so
  // comparing it catches a replacement as well as a rewrite in place.
  const auto inode = [] {
    struct stat info {};
    return stat("kept.dvx", &info) == 0 ? info.st_ino : ino_t{0};
  };
  const ino_t before = inode();

  ASSERT_TRUE(stream.SaveToFileUnlessKept("kept.dvx"));
  EXPECT_EQ(fs::last_write_time("kept.dvx"), longAgo);
  EXPECT_EQ(inode(), before);

  TDataStream other;
  other.WriteString("another state");
  ASSERT_TRUE(other.SaveToFileUnlessKept("kept.dvx"));
  EXPECT_NE(fs::last_write_time("kept.dvx"), longAgo);
  TDataStream read;
  ASSERT_TRUE(read.LoadFromFile("kept.dvx"));
  EXPECT_EQ(read.ReadString(), "another state");
}

}  // namespace
