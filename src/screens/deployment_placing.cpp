// The rules of buying and placing on the deployment screen: what the cursor
// offers, where the previewed unit may stand, what a placement gives the
// battle, and the names new units take.
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "display/interface_cursor.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/unit_type.h"

namespace {

// The type of a preview: the unit's, or the store's.
const TUnitType* PreviewType(const TGameObject& preview) {
  // The type name is compared first because it alone makes each static_cast valid. An object of
  // another kind yields null, which PlaceAtCursor treats like having no ghost.
  if (preview.TypeName() == Combatant::kTypeName) return &static_cast<const Combatant&>(preview).GetType();
  if (preview.TypeName() == AmmoDump::kTypeName) return &static_cast<const AmmoDump&>(preview).GetType();
  return nullptr;
}

// Looks through the whole list whoever owns the unit, so a name held by either side counts as
// taken. The comparison is exact, and empty entries are passed over.
bool NameTaken(const TCombatantList& units, const std::string& name) {
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetName() == name) return true;
  }
  return false;
}

// The names listed for the unit type; empty without the file or a section.
std::vector<std::string> NameCandidates(const std::string& typeName) {
  TTextBuffer text;
  if (!text.Load(TDeploymentScreen::kNamesFile)) return {};
  TConfigParser parser(text.Text());
  if (!parser.SelectSection(typeName)) return {};
  // The order of the list matters: AssignDefaultName takes the first name that is still free.
  return SplitString(parser.GetSectionBody(), "|");
}

}  // namespace

// --- the slots --------------------------------------------------------------------------

std::string TDeploymentSlots::PlayerRace() {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  return record != nullptr ? record->GetRace() : std::string();
}

// Counts the whole type table, other races included, so an index below this count still has to
// pass IsValidSlot. With no force points left the count is 0, however many types there are.
int32_t TDeploymentSlots::SlotCount() const {
  const TBattleSession* session = TMapViewScreen::GetShownSession();
  const TGameData* data = TMapViewScreen::GetShownGameData();
  if (session == nullptr || data == nullptr || session->GetScenarioForcePoints() == 0) return 0;
  return data->GetUnitTypeCount();
}

bool TDeploymentSlots::IsValidSlot(int32_t index) const {
  const TGameData* data = TMapViewScreen::GetShownGameData();
  const TUnitType* type = data != nullptr ? data->GetUnitType(index) : nullptr;
  return type != nullptr && type->GetRace() == PlayerRace();
}

// Unlike IsValidSlot, which looks only at race, this puts the purchase to the scenario on each
// call, so the answer can change once a unit has been paid for.
bool TDeploymentSlots::IsSelectableSlot(int32_t index) const {
  const TBattleSession* session = TMapViewScreen::GetShownSession();
  const TGameData* data = TMapViewScreen::GetShownGameData();
  if (session == nullptr || data == nullptr) return false;
  const TScenario* scenario = session->GetSimulator().GetScenario();
  return scenario != nullptr && scenario->CanBuyUnit(index, PlayerRace(), *data);
}

// Turns a choice, counted from 0 among the player's race, into a table index. If the race holds
// indices 2, 5 and 6, choice 1 skips 2 and returns 5.
int32_t TDeploymentSlots::SlotForChoice(int32_t choice) const {
  const TGameData* data = TMapViewScreen::GetShownGameData();
  const int32_t count = data != nullptr ? data->GetUnitTypeCount() : 0;
  // An empty table has no slot to fall back on.
  if (count <= 0) return -1;
  int32_t seen = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!IsValidSlot(i)) continue;
    if (seen == choice) return i;
    ++seen;
  }
  // A choice past the race's last type, or a negative one, ends here with index 0, which may
  // belong to another race. SetDeploy therefore checks its number against ValidSlotCount first.
  return 0;
}

int32_t TDeploymentSlots::ValidSlotCount() const {
  const TGameData* data = TMapViewScreen::GetShownGameData();
  const int32_t count = data != nullptr ? data->GetUnitTypeCount() : 0;
  int32_t valid = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (IsValidSlot(i)) ++valid;
  }
  return valid;
}

// The position passed in is ignored: the piece is made on the cursor's square, or at a default
// point without a cursor. A caller that wants it elsewhere moves it afterwards.
std::unique_ptr<TGameObject> TDeploymentSlots::MakeSelected(int32_t index, const TVector3& /*position*/) {
  TBattleSession* session = TMapViewScreen::GetShownSession();
  const TGameData* data = TMapViewScreen::GetShownGameData();
  const TUnitType* type = data != nullptr ? data->GetUnitType(index) : nullptr;
  if (session == nullptr || type == nullptr) return nullptr;
  TInterfaceCursor* cursor = session->GetCursor();
  const TVector3 at = cursor != nullptr ? cursor->UpdateSquare() : TVector3();
  return TLandingField::MakePiece(session->GetWorld(), *type, session->GetPlayerNumber(), at);
}

// --- placing -------------------------------------------------------------------------------

TLandingRefusal TDeploymentScreen::PlaceRefusal(TGameObject& preview) const {
  TBattleSession* session = GetShownSession();
  // Without a session the answer must still be a refusal, since kNone would let the caller go on
  // to place.
  return session != nullptr ? SessionLandingRefusal(*session, preview) : TLandingRefusal::kNotYourSquare;
}

// Tries each type the player can buy on each of his squares and stops at the first fit.
// DeploymentSend holds the deployment open only while this is true.
bool TDeploymentScreen::CanPlaceAnotherUnit() {
  TBattleSession* session = GetShownSession();
  const TGameData* data = TMapViewScreen::GetShownGameData();
  if (session == nullptr || data == nullptr || slots_->SlotCount() == 0) return false;
  const std::vector<TVector3> squares =
      TLandingField::SquaresOf(session->GetWorld().GetDeployTiles(), session->GetPlayerNumber());
  for (int32_t index = 0; index < data->GetUnitTypeCount(); ++index) {
    if (!slots_->IsValidSlot(index) || !slots_->IsSelectableSlot(index)) continue;
    // One probe serves all squares of its type and is destroyed at the end of the round, so no
    // order is given and no points are spent.
    std::unique_ptr<TGameObject> probe = slots_->MakeSelected(index, TVector3());
    if (probe == nullptr) continue;
    for (const TVector3& at : squares) {
      probe->SetPosition(at);
      if (IsPlaceAllowed(*probe)) return true;
    }
  }
  return false;
}

void TDeploymentScreen::PlaceAtCursor() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  TGameObject* preview = selection_->GetSelected();
  const TUnitType* type = preview != nullptr ? PreviewType(*preview) : nullptr;
  // Without a ghost the points buy no type any more.
  if (type == nullptr) {
    TellLandingRefusal(TLandingRefusal::kNoPointsLeft);
    return;
  }
  if (const TLandingRefusal refusal = PlaceRefusal(*preview); refusal != TLandingRefusal::kNone) {
    TellLandingRefusal(refusal);
    return;
  }
  // Point and name are copied now because the selection may step to another type below, while the
  // search for the new unit still needs both.
  const TVector3 at = preview->Position();
  const std::string typeName = type->GetName();
  // A landing a lesson does not ask for is told by the lesson.
  if (!session->GiveDeployOrder(typeName, at)) return;
  PlayInterfaceSound("Deployment");
  WriteLog("Unit deployed: " + typeName + " at " + FloatToString(at.x, 1) + ", " + FloatToString(at.y, 1) + "\n");
  // The purchase may have put the type out of reach. While it can still be bought it stays chosen,
  // so the next click places another.
  if (!slots_->IsSelectableSlot(selection_->GetIndex())) selection_->Next();
  // Only the unit just placed is named: the naming writes into the last
  // order of the unit's chain, which for any other unit is no Deploy order.
  TCombatantList& units = session->GetCombatantList();
  // After an ammo dump is placed, the combatant list may hold nothing at this point or a different
  // unit; the owner and type checks keep that unit from being renamed.
  Combatant* unit = units.FindAtPoint(at);
  if (unit == nullptr || unit->GetOwner() != session->GetPlayerNumber() || unit->GetType().GetName() != typeName) {
    return;
  }
  units.Select(unit);
  AssignDefaultName(*unit);
}

std::string TDeploymentScreen::CutName(const std::string& text, std::size_t length) {
  // Names are Windows-1252 text, one byte to a character.
  return text.size() > length ? text.substr(0, length) : text;
}

// Candidates are cut before they are compared, since two long names can become one: at five
// characters "Sergeant" and "Sergei" are both "Serge". When no candidate is free, the unit keeps
// the name it has.
void TDeploymentScreen::AssignDefaultName(Combatant& unit) {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  const TCombatantList& units = session->GetCombatantList();
  for (const std::string& candidate : NameCandidates(unit.GetType().GetName())) {
    const std::string name = CutName(candidate);
    if (name.empty() || NameTaken(units, name)) continue;
    unit.SetName(name);
    // The cast gives null if the last order is of another kind, and then only the unit takes the
    // name.
    if (auto* deploy = dynamic_cast<TDeployOrder*>(session->GetOrderList().LastOrder(unit.GetId()))) {
      deploy->SetUnitName(name);
    }
    return;
  }
}

// Acts on whatever is selected, so the piece must be selected first. TakeBackSelected compares the
// force points before and after this call to tell what was returned.
void TDeploymentScreen::Undo() {
  PlayInterfaceSound("Undo");
  if (TBattleSession* session = GetShownSession()) session->CancelSelectedOrders();
}

void TDeploymentScreen::EnsureCursor() {
  // Index -1 means nothing has been chosen yet. The index is set to the race's second type and
  // stepped back from there, so the first choice is reached by a step.
  if (selection_->GetIndex() == -1) {
    selection_->SetIndex(UnitType(1));
    selection_->Previous();
  }
  // The preview can still be null after this step; PlaceAtCursor then answers a click with
  // kNoPointsLeft.
  if (selection_->GetSelected() == nullptr) selection_->Next();
}

