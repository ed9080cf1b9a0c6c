#include "display/mapview/draw_layer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/vector3.h"
#include "display/visuals/visual.h"

TDrawLayer::TDrawLayer() : lightGrid_(std::make_unique<TLightGrid>(kGridSquares, kGridSquares)) {}

TDrawLayer::~TDrawLayer() = default;

float TDrawLayer::DepthKey(const TVisual& visual, float depthOffset) {
  const TVector3 position = visual.GetSortPoint();
  // Each step is rounded to a float on its own, so every machine sums the
  // same way.
  float key = position.z * kHeightWeight;
  key = key + depthOffset;
  key = key + position.y;
  key = key + position.x;
  if (visual.IsOnTop()) key = key + kOnTopLift;
  return key;
}

bool TDrawLayer::Precedes(const Entry& a, const Entry& b) {
  // A key of no number (a visual at a position of no number) goes after
  // every number, so the order stays total and the bisection consistent.
  const bool aNumber = !std::isnan(a.depthKey);
  const bool bNumber = !std::isnan(b.depthKey);
  if (aNumber != bNumber) return aNumber;
  if (aNumber && a.depthKey != b.depthKey) return a.depthKey < b.depthKey;
  return a.serial < b.serial;
}

void TDrawLayer::Add(TVisual* visual, float depthOffset) {
  if (visual == nullptr) return;
  auto entry = std::make_unique<Entry>();
  entry->visual = visual;
  entry->depthOffset = depthOffset;
  entry->depthKey = DepthKey(*visual, depthOffset);
  entry->serial = nextSerial_++;
  entriesOf_[visual].push_back(entry.get());
  Insert(std::move(entry));
}

void TDrawLayer::Insert(std::unique_ptr<Entry> entry) {
  if (InBackground(*entry)) {
    background_.push_back(std::move(entry));
    return;
  }
  // After every entry that precedes it, before the first that it precedes.
  const auto place = std::upper_bound(sorted_.begin(), sorted_.end(), *entry,
                                      [](const Entry& added, const std::unique_ptr<Entry>& held) {
                                        return Precedes(added, *held);
                                      });
  sorted_.insert(place, std::move(entry));
}

void TDrawLayer::Empty(Entry& entry) {
  entry.visual = nullptr;
  ++emptied_;
}

bool TDrawLayer::Remove(const TVisual* visual) {
  const auto found = entriesOf_.find(visual);
  if (found == entriesOf_.end()) return false;
  std::vector<Entry*>& entries = found->second;
  // The first of the background (the earliest added), else the first of the
  // sorted list (the one that precedes the others).
  auto first = entries.end();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (InBackground(**it)) {
      first = it;
      break;
    }
  }
  if (first == entries.end()) {
    first = std::min_element(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return Precedes(*a, *b); });
  }
  Empty(**first);
  entries.erase(first);
  if (entries.empty()) entriesOf_.erase(found);
  CompactIfSparse();
  return true;
}

std::size_t TDrawLayer::RemoveAll(const TVisual* visual) {
  const auto found = entriesOf_.find(visual);
  if (found == entriesOf_.end()) return 0;
  const std::size_t taken = found->second.size();
  for (Entry* entry : found->second) Empty(*entry);
  entriesOf_.erase(found);
  CompactIfSparse();
  return taken;
}

bool TDrawLayer::Contains(const TVisual* visual) const { return entriesOf_.count(visual) != 0; }

void TDrawLayer::CompactIfSparse() {
  if (!drawing_ && emptied_ > 0 && emptied_ >= EntryCount()) Compact();
}

void TDrawLayer::Compact() {
  const auto emptied = [](const std::unique_ptr<Entry>& entry) { return entry->visual == nullptr; };
  background_.erase(std::remove_if(background_.begin(), background_.end(), emptied), background_.end());
  sorted_.erase(std::remove_if(sorted_.begin(), sorted_.end(), emptied), sorted_.end());
  emptied_ = 0;
}

void TDrawLayer::Resort() {
  Compact();
  // A single entry has nowhere else to go; its key is left as it is.
  if (sorted_.size() < 2) return;
  // The unchanged entries keep their order; the changed ones, with their new
  // keys, are sorted and merged in. The order is total (ties go by serial),
  // so this is the order of taking each out and putting it back.
  EntryList kept;
  EntryList changed;
  kept.reserve(sorted_.size());
  for (std::unique_ptr<Entry>& entry : sorted_) {
    if (entry->visual->IsChanged()) {
      changed.push_back(std::move(entry));
    } else {
      kept.push_back(std::move(entry));
    }
  }
  if (changed.empty()) {
    sorted_ = std::move(kept);
    return;
  }
  for (std::unique_ptr<Entry>& entry : changed) entry->depthKey = DepthKey(*entry->visual, entry->depthOffset);
  const auto precedes = [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) { return Precedes(*a, *b); };
  std::sort(changed.begin(), changed.end(), precedes);
  sorted_.clear();
  std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
             std::make_move_iterator(changed.begin()), std::make_move_iterator(changed.end()), std::back_inserter(sorted_),
             precedes);
}

void TDrawLayer::DrawEntry(Entry& entry) {
  if (entry.visual->IsOnTop()) {
    entry.visual->Render();
  } else {
    entry.visual->RenderWithFlag(lightGrid_.get());
  }
}

void TDrawLayer::DrawAll() {
  lightGrid_->UpdateMovedLights();
  // By index: a visual that adds to the layer while it draws lengthens the
  // list under the loop; one that takes something out empties its entry,
  // which is passed over.
  drawing_ = true;
  for (std::size_t index = 0; index < background_.size(); ++index) {
    if (background_[index]->visual != nullptr) DrawEntry(*background_[index]);
  }
  Resort();
  for (std::size_t index = 0; index < sorted_.size(); ++index) {
    if (sorted_[index]->visual != nullptr) DrawEntry(*sorted_[index]);
  }
  drawing_ = false;
  CompactIfSparse();
}

std::vector<const TVisual*> TDrawLayer::DrawOrder() const {
  std::vector<const TVisual*> order;
  order.reserve(EntryCount());
  for (const auto& entry : background_) {
    if (entry->visual != nullptr) order.push_back(entry->visual);
  }
  for (const auto& entry : sorted_) {
    if (entry->visual != nullptr) order.push_back(entry->visual);
  }
  return order;
}
