/*
 * Turns key and character messages into snapshots that the rest of the program queries. A key
 * event updates the live lists of held and released keys, then Snapshot copies them and notifies
 * the listeners, which ask IsDown or IsReleased about those copies. Typed characters are kept
 * apart and are taken once. The map is created on first use, also by the first listener, and lives
 * until DestroyKeyMap.
 */
#include "app/key_map.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

std::unique_ptr<TKeyMap>& KeyMapCell() {
  static std::unique_ptr<TKeyMap> keyMap;
  return keyMap;
}

bool Contains(const std::vector<TKey>& keys, const TKey& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Remove(std::vector<TKey>& keys, const TKey& key) {
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

void KeepOnly(std::vector<TKey>& keys, const std::vector<TKey>& allowed) {
  keys.erase(std::remove_if(keys.begin(), keys.end(),
                            [&](const TKey& key) { return !Contains(allowed, key); }),
             keys.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// TKey

TKey::TKey() : name_(InvalidName()) {}

TKey::TKey(std::string name, bool special) : name_(std::move(name)), special_(special ? 1 : 0) {}

bool TKey::IsValid() const { return name_ != InvalidName(); }

// Answers from the last snapshot, not from the live list, so the result stays the same while
// listeners are being notified.
bool TKey::IsDown() const { return GetKeyMap()->IsKeyDown(*this); }

bool TKey::IsReleased() const { return GetKeyMap()->IsKeyReleased(*this); }

// ---------------------------------------------------------------------------
// TKeyListener

TKeyListener::TKeyListener() { GetKeyMap()->AddListener(this); }

// Looks at the cell directly because GetKeyMap would create a new map during shutdown.
TKeyListener::~TKeyListener() {
  // A listener outliving the key map at shutdown has nothing left to leave.
  if (KeyMapCell()) {
    KeyMapCell()->RemoveListener(this);
  }
}

// ---------------------------------------------------------------------------
// TKeyMap

TKeyMap::TKeyMap() { BuildKeyTable(); }

void TKeyMap::NameRange(int32_t firstCode, int32_t lastCode, char firstName, bool special) {
  for (int32_t code = firstCode; code <= lastCode; ++code) {
    // The name advances with the code: in the range from 'a', code 99 is two past 97 and becomes
    // "c".
    keyTable_[code] = TKey(std::string(1, static_cast<char>(firstName + (code - firstCode))), special);
  }
}

// Later entries replace earlier ones with the same code, so the lower-case
// letters from 'k' on give way to the numeric-pad signs and the function keys.
void TKeyMap::BuildKeyTable() {
  NameRange('a', 'z', 'a', false);
  NameRange('A', 'Z', 'A', false);
  NameRange('0', '9', '0', false);
  keyTable_[46] = TKey(".", false);

  static const struct {
    int32_t code;
    const char* name;
    bool special;
  } kNamedKeys[] = {
      {38, "up", true},     {37, "left", true},   {40, "down", true},    {39, "right", true},
      {16, "shift", true},  {17, "control", true}, {32, "space", false}, {46, "delete", true},
      {8, "back", true},    {13, "return", true}, {9, "tab", true},      {27, "esc", true},
      {36, "home", true},   {35, "end", true},    {33, "prior", true},   {34, "next", true},
  };
  for (const auto& named : kNamedKeys) {
    keyTable_[named.code] = TKey(named.name, named.special);
  }

  for (int32_t number = 1; number <= 12; ++number) {
    // F1 to F12 take codes 112 to 123, which replaces the letters "p" to "z" entered above.
    keyTable_[111 + number] = TKey("F" + std::to_string(number), true);
  }
  keyTable_[109] = TKey("-", false);
  keyTable_[107] = TKey("+", false);
  // The main keyboard's plus and minus are the same keys to the game as the
  // numeric pad's: a laptop has no pad, and the zoom keys must still work.
  keyTable_[187] = TKey("+", false);
  keyTable_[189] = TKey("-", false);
}

// An unknown code gets an invalid key added to the table, so callers test IsValid. GetKey searches
// instead, which lets it stay const.
const TKey& TKeyMap::LookUp(int32_t code) { return keyTable_[code]; }

TKey TKeyMap::GetKey(int32_t code) const {
  auto found = keyTable_.find(code);
  return found == keyTable_.end() ? TKey() : found->second;
}

void TKeyMap::OnKeyDown(int32_t code) {
  const TKey key = LookUp(code);
  if (!key.IsValid()) {
    return;
  }
  // A held key repeats its key-down message; the test keeps it in the list once, though each
  // repeat still makes a snapshot.
  if (!Contains(keysDown_, key)) {
    keysDown_.push_back(key);
  }
  lastKey_ = key;
  Remove(keysReleased_, key);
  Snapshot();
}

void TKeyMap::OnKeyUp(int32_t code) {
  const TKey key = LookUp(code);
  if (!key.IsValid()) {
    return;
  }
  if (!Contains(keysReleased_, key)) {
    keysReleased_.push_back(key);
  }
  Remove(keysDown_, key);
  // Only releasing the most recent key clears it; another key still held does not take its place.
  if (lastKey_ == key) {
    lastKey_ = TKey();
  }
  Snapshot();
}

// Backspace is kept for the edit box but publishes nothing by itself: its
// key-down message has already made a snapshot.
void TKeyMap::OnChar(uint32_t character) {
  // Only characters that fit in one byte are kept. 0xE9 is stored as 233, while 0x20AC stores 0
  // and raises the flag, so the edit box can tell an unusable character from no character.
  unkeptChar_ = character > 0xFF;
  typedChar_ = unkeptChar_ ? 0 : static_cast<uint8_t>(character);
  if (character != 8) {
    Snapshot();
  }
}

bool TKeyMap::TakeUnkeptChar() {
  const bool unkept = unkeptChar_;
  unkeptChar_ = false;
  return unkept;
}

// Reading empties the slot, so a character is delivered once; 0 means that none is waiting.
uint8_t TKeyMap::TakeTypedChar() {
  const uint8_t character = typedChar_;
  typedChar_ = 0;
  return character;
}

// The copies must be made before listeners run, since they query them. Released keys are then
// cleared from the live list, so a release is not carried into the next snapshot, while held keys
// are copied again each time until they go up.
void TKeyMap::Snapshot() {
  downSnapshot_ = keysDown_;
  releasedSnapshot_ = keysReleased_;
  NotifyListeners();
  keysReleased_.clear();
}

void TKeyMap::NotifyListeners() {
  listeners_.Notify([](TKeyListener& listener) { listener.OnKeyEvent(); });
}

bool TKeyMap::IsKeyDown(const TKey& key) const { return Contains(downSnapshot_, key); }

bool TKeyMap::IsKeyReleased(const TKey& key) const { return Contains(releasedSnapshot_, key); }

// Trims only the published copies. The live lists are untouched, so a held key that was removed
// here returns with the next snapshot.
void TKeyMap::RestrictSnapshots(const std::vector<TKey>& keys) {
  KeepOnly(downSnapshot_, keys);
  KeepOnly(releasedSnapshot_, keys);
}

void TKeyMap::AddListener(TKeyListener* listener) { listeners_.AddOnce(listener); }

void TKeyMap::RemoveListener(TKeyListener* listener) { listeners_.Remove(listener); }

// ---------------------------------------------------------------------------

TKeyMap* GetKeyMap() {
  auto& keyMap = KeyMapCell();
  if (!keyMap) {
    keyMap = std::make_unique<TKeyMap>();
  }
  return keyMap.get();
}

// A later GetKeyMap call builds a fresh map that knows none of the earlier listeners or held keys.
void DestroyKeyMap() { KeyMapCell().reset(); }
