/*
 * Stores bits in 32-bit words, either inside the object or in a vector for longer sets, and
 * reaches them through one pointer that is set anew whenever the storage changes. Bits above the
 * count stay clear, which lets sets be compared by whole words. The flag set keeps a current and a
 * previous set of bits, and tells its watch when the two may differ.
 */
#include "world/bit_set.h"

#include <algorithm>

#include "app/data_stream.h"
#include "world/sides.h"

namespace {

constexpr std::size_t kWordBits = TBitSet::kWordBits;

// Rounds up: 32 bits need one word, 33 need two, and none need zero.
std::size_t WordCount(std::size_t bitCount) { return (bitCount + kWordBits - 1) / kWordBits; }

uint32_t BitMask(std::size_t index) { return uint32_t{1} << (index % kWordBits); }

}  // namespace

// --- TBitSet ----------------------------------------------------------------

TBitSet::TBitSet() : TBitSet(static_cast<std::size_t>(TSides::Instance()->GetSideCount())) {}

TBitSet::TBitSet(std::size_t bitCount) { Resize(bitCount); }

TBitSet::TBitSet(TDataStream& stream) {
  const uint32_t count = stream.ReadInt();
  // One byte follows per bit: a count the stream cannot hold is corrupt.
  if (stream.HasFailed() || count > kMaxStreamBits || count > stream.Remaining()) {
    stream.SetFailed();
    return;
  }
  Resize(count);
  for (std::size_t i = 0; i < count_; ++i) Set(i, stream.ReadByte() != 0);
}

// The word pointer may point into the object itself, so a copied pointer would still lead to the
// other set's bits.
TBitSet::TBitSet(const TBitSet& other) : inPlace_(other.inPlace_), spilled_(other.spilled_), count_(other.count_) {
  PointAtWords();
}

TBitSet& TBitSet::operator=(const TBitSet& other) {
  if (this == &other) return *this;
  inPlace_ = other.inPlace_;
  spilled_ = other.spilled_;
  count_ = other.count_;
  PointAtWords();
  return *this;
}

bool TBitSet::operator==(const TBitSet& other) const {
  return count_ == other.count_ && std::equal(words_, words_ + WordsUsed(), other.words_);
}

void TBitSet::Resize(std::size_t bitCount) {
  count_ = bitCount;
  inPlace_.fill(0);
  const std::size_t words = WordCount(bitCount);
  if (words > kInPlaceWords) {
    spilled_.assign(words, 0);
  } else {
    // Must be emptied, because PointAtWords picks the storage by whether this vector is empty. 64
    // bits fit in place; 65 need three words and spill.
    spilled_.clear();
  }
  PointAtWords();
}

std::size_t TBitSet::WordsUsed() const { return WordCount(count_); }

void TBitSet::TrimLastWord() {
  const std::size_t used = count_ % kWordBits;
  // With 40 bits, 8 are used in the last word and the mask is 0xFF. A remainder of 0 means the
  // word is full and needs no trimming.
  if (used != 0 && WordsUsed() > 0) words_[WordsUsed() - 1] &= (uint32_t{1} << used) - 1;
}

void TBitSet::Set(std::size_t index, bool value) {
  if (index >= count_) return;
  uint32_t& word = words_[index / kWordBits];
  if (value) {
    word |= BitMask(index);
  } else {
    word &= ~BitMask(index);
  }
}

void TBitSet::SetAll(bool value) {
  std::fill_n(words_, WordsUsed(), value ? ~uint32_t{0} : uint32_t{0});
  TrimLastWord();
}

void TBitSet::FlipAll() {
  for (std::size_t i = 0; i < WordsUsed(); ++i) words_[i] = ~words_[i];
  TrimLastWord();
}

bool TBitSet::AllSet() const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (!Test(i)) return false;
  }
  return true;
}

void TBitSet::Save(TDataStream& stream) const {
  stream.WriteInt(static_cast<uint32_t>(count_));
  for (std::size_t i = 0; i < count_; ++i) stream.WriteByte(Test(i) ? 1 : 0);
}

// --- TFlagSet ---------------------------------------------------------------

void TFlagSet::Commit() {
  if (locked_) return;
  // The current flags must be copied before they are cleared, or the change since the last commit
  // is lost.
  previous_.CopyFrom(current_);
  current_.SetAll(false);
  Touched();
}

void TFlagSet::Watch(std::shared_ptr<TFlagWatch> watch, int32_t key) {
  watch_ = std::move(watch);
  watchKey_ = key;
  // Being listed with the former watch says nothing about the new one, so the set may enter again.
  listed_ = false;
  if (!(previous_ == current_)) Touched();
}

bool TFlagSet::Changed(std::size_t index) const {
  if (locked_) return false;
  return previous_.Test(index) != current_.Test(index);
}
