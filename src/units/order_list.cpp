/*
 * Keeps the orders of a game's units in one owned chain per unit id and passes most work on to
 * those chains. Orders enter through Add, which makes a chain when the unit has none, and the unit
 * queries look the chain up by id first. Removing single orders also drops a chain left empty.
 * ReadOrders is static and touches no list: it fills a vector that the caller hands to AddOrders.
 * LimitFor applies the same two limits before an order is given, so that what WriteOrders writes
 * can be read back.
 */
#include "units/order_list.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/data_stream.h"
#include "units/order_factory.h"
#include "world/game_object.h"

namespace {

// Marks the stream failed and gives the false that ReadOrders returns, so callers see the refusal
// in both places.
bool Failed(TDataStream& stream) {
  stream.SetFailed();
  return false;
}

// A stream refused for holding more orders than it may: the stream is
// whole, so the refusal names the limit rather than damage.
bool OverLimit(TDataStream& stream, std::string* refusal, const std::string& why) {
  if (refusal != nullptr) *refusal = why;
  return Failed(stream);
}

// Whether an order read from the stream joins the orders read.
bool KeepsReadOrder(std::string_view name, const TOrder& order) {
  // Checked only after the reader has consumed the entry's fields, so the stream already stands at
  // the next name.
  if (name == TOrderFactory::kRetreatName) return false;
  // Orders of units that died since the orders were given are dropped.
  return name == TOrderFactory::kDeployName || order.GetUnit() != nullptr;
}

}  // namespace

TOrderList::~TOrderList() { Clear(); }

// Linear search that returns the first match; Add keeps one chain per unit, so the first is the
// only one.
int32_t TOrderList::FindChainIndex(int32_t unitId) const {
  for (std::size_t i = 0; i < chains_.size(); ++i) {
    if (chains_[i]->UnitId() == unitId) return static_cast<int32_t>(i);
  }
  return -1;
}

// Without a chain the index is -1, which GetChain turns into null.
TOrderChain* TOrderList::FindChain(int32_t unitId) const { return GetChain(FindChainIndex(unitId)); }

void TOrderList::Add(std::unique_ptr<TOrder> order) {
  if (order == nullptr) return;
  TOrderChain* chain = FindChain(order->GetUnitId());
  if (chain != nullptr) {
    chain->Append(std::move(order));
  } else {
    chains_.push_back(std::make_unique<TOrderChain>(std::move(order)));
  }
}

void TOrderList::AddOrders(TOrderVector orders) {
  // Adding in sequence keeps each unit's orders in the order they were read; null entries are
  // skipped by Add.
  for (std::unique_ptr<TOrder>& order : orders) Add(std::move(order));
}

void TOrderList::Cancel(const TGameObject& unit) {
  const int32_t index = FindChainIndex(unit.GetId());
  if (index < 0) return;
  chains_[static_cast<std::size_t>(index)]->RemoveLast();
  // Does nothing while orders remain, since RemoveChain erases only an empty chain.
  RemoveChain(index);
}

void TOrderList::CancelUnitOrders(int32_t unitId) {
  const int32_t index = FindChainIndex(unitId);
  if (index < 0) return;
  chains_[static_cast<std::size_t>(index)]->StopAfterCurrent();
  RemoveChain(index);
}

void TOrderList::Clear() { chains_.clear(); }

void TOrderList::Rewind() {
  for (const std::unique_ptr<TOrderChain>& chain : chains_) chain->Rewind();
  // A chain that held nothing but reactions can be empty after its rewind, so the sweep comes
  // last.
  RemoveEmptyChains();
}

void TOrderList::RunTick(float now) {
  // By index: an order's work may add a chain for another unit.
  for (std::size_t i = 0; i < chains_.size(); ++i) RunChain(*chains_[i], now);
}

void TOrderList::RunChain(TOrderChain& chain, float now) { chain.Run(now); }

void TOrderList::ShowMarkers(int32_t unitId) {
  for (const std::unique_ptr<TOrderChain>& chain : chains_) chain->ShowMarkers(chain->UnitId() == unitId);
}

std::vector<TOrder*> TOrderList::CollectOrders() const {
  std::vector<TOrder*> orders;
  for (const std::unique_ptr<TOrderChain>& chain : chains_) chain->Collect(orders);
  return orders;
}

void TOrderList::WriteOrders(TDataStream& stream) const {
  for (const TOrder* order : CollectOrders()) order->Write(stream);
  // Written even when there are no orders, because ReadOrders succeeds only on reaching this name.
  stream.WriteString(std::string(TOrderFactory::kEndName));
}

bool TOrderList::ReadOrders(TOrderVector& out, TActionResolver& resolver, TIdMapper& ids, TDataStream& stream,
                            std::string* refusal) {
  if (refusal != nullptr) refusal->clear();
  const TOrderFactory& factory = TOrderFactory::Instance();
  // Read aside: a stream rejected half-way adds nothing.
  TOrderVector orders;
  std::unordered_map<int32_t, int32_t> perUnit;
  // Every pass consumes at least the length of a name, so the loop ends with
  // the data at the latest.
  for (int32_t entries = 0;; ++entries) {
    const std::string name = stream.ReadString();
    if (stream.HasFailed()) return false;
    if (name == TOrderFactory::kEndName) break;
    // Tested after the end name, so exactly 1024 entries followed by "End" pass and a 1025th is
    // refused. Dropped entries count too.
    if (entries >= kMaxOrders) {
      return OverLimit(stream, refusal, "they hold more than " + std::to_string(kMaxOrders) + " orders in all");
    }
    // The stream holds no lengths: an entry whose name this program does
    // not know (or cannot read) cannot be passed over, as its fields would
    // be read as the next entry. The whole stream is refused instead.
    const TOrderReader* reader = factory.FindReader(name);
    if (reader == nullptr) return Failed(stream);
    std::unique_ptr<TOrder> order = (*reader)(stream, resolver, ids);
    if (stream.HasFailed()) return false;
    if (order == nullptr) continue;
    // Counted before KeepsReadOrder, so orders dropped for a dead unit still use up its 64; the
    // 65th refuses the stream. Orders with unit id -1 count only towards the total.
    if (order->GetUnitId() != -1 && ++perUnit[order->GetUnitId()] > kMaxOrdersPerUnit) {
      return OverLimit(stream, refusal,
                       "they hold more than " + std::to_string(kMaxOrdersPerUnit) + " orders for one unit");
    }
    if (KeepsReadOrder(name, *order)) orders.push_back(std::move(order));
  }
  // Reserving first means the moves below cannot reallocate, so `out` changes only once nothing
  // can fail.
  out.reserve(out.size() + orders.size());
  for (std::unique_ptr<TOrder>& order : orders) out.push_back(std::move(order));
  return true;
}

TOrderList::ELimit TOrderList::LimitFor(int32_t unitId) const {
  int32_t all = 0;
  int32_t own = 0;
  for (const std::unique_ptr<TOrderChain>& chain : chains_) {
    // Id -1 never has a count of its own, matching ReadOrders.
    const bool unitsChain = unitId != -1 && chain->UnitId() == unitId;
    // Stops at the reaction mark, as reactions are not written to the stream.
    for (const TOrder* order = chain->Head(); order != nullptr && order != chain->ReactionMark();
         order = order->Next()) {
      ++all;
      if (unitsChain) ++own;
    }
  }
  // The unit's own limit is named first when both are reached: 64 of its own among 1024 gives
  // kPerUnit. With 1023 in all and fewer than 64 of its own there is room for one more.
  if (own >= kMaxOrdersPerUnit) return ELimit::kPerUnit;
  return all < kMaxOrders ? ELimit::kNone : ELimit::kInAll;
}

bool TOrderList::HasOrders(int32_t unitId) const {
  return std::any_of(chains_.begin(), chains_.end(), [unitId](const std::unique_ptr<TOrderChain>& chain) {
    return chain->UnitId() == unitId && chain->IsRunning();
  });
}

bool TOrderList::HasOrdersInFirstChain(int32_t unitId) const {
  const TOrderChain* chain = FindChain(unitId);
  return chain != nullptr && chain->IsRunning();
}

float TOrderList::PlannedTime(int32_t unitId) const {
  const TOrderChain* chain = FindChain(unitId);
  return chain != nullptr ? chain->PlannedTime() : 0.0f;
}

bool TOrderList::IsWalkingAt(int32_t unitId, float time) const {
  const TOrderChain* chain = FindChain(unitId);
  return chain != nullptr && chain->IsWalkingAt(time);
}

void TOrderList::MarkReactionStart(int32_t unitId) {
  TOrderChain* chain = FindChain(unitId);
  if (chain != nullptr) chain->MarkReactionStart();
}

std::optional<TVector3> TOrderList::EndPosition(int32_t unitId) const {
  const TOrderChain* chain = FindChain(unitId);
  if (chain == nullptr || chain->IsEmpty()) return std::nullopt;
  return chain->EndPosition();
}

std::optional<TVector3> TOrderList::PositionAt(int32_t unitId, float time) const {
  const TOrderChain* chain = FindChain(unitId);
  if (chain == nullptr || chain->IsEmpty()) return std::nullopt;
  return chain->PositionAt(time);
}

void TOrderList::RemoveOrder(TOrder* order) {
  if (order == nullptr) return;
  // The id is read before Remove, which deletes the order; the caller's pointer is dead
  // afterwards.
  const int32_t index = FindChainIndex(order->GetUnitId());
  if (index < 0) return;
  chains_[static_cast<std::size_t>(index)]->Remove(order);
  // A chain left empty would take no further order.
  RemoveChain(index);
}

TOrder* TOrderList::LastOrder(int32_t unitId) const {
  const TOrderChain* chain = FindChain(unitId);
  return chain != nullptr ? chain->Last() : nullptr;
}

TOrderChain* TOrderList::GetChain(int32_t index) const {
  if (index < 0 || index >= GetChainCount()) return nullptr;
  return chains_[static_cast<std::size_t>(index)].get();
}

void TOrderList::RemoveChain(int32_t index) {
  const TOrderChain* chain = GetChain(index);
  if (chain == nullptr || !chain->IsEmpty()) return;
  // Later chains move down by one, so indexes held from before no longer fit.
  chains_.erase(chains_.begin() + index);
}

void TOrderList::RemoveEmptyChains() {
  std::erase_if(chains_, [](const std::unique_ptr<TOrderChain>& chain) { return chain->IsEmpty(); });
}
