/*
 * Keeps the highlight choice, the status-bar texts and the taxa's dialog order that belong to the
 * sequence grid. A highlight lives in two places: the flags, which SetHighlightFlag clears before
 * it sets one, and CurAttrDisp, the attribute that IsHighlighted tests against the data. Neither
 * updates the other here, so a caller that changes the highlight has to look after both. One table
 * ties each highlight kind to its attribute and its status text.
 */
#include "explorers/sequence/seq_explorer_state.h"

#include <array>

#include "data/input_seq_data.h"

namespace zova {

namespace {

// The rows follow the order of the enum, because HighlightInfo uses the enum value as the index:
// CpG has the value 10 and has to be the eleventh row. A new kind needs its row at the matching
// place and a larger array size.
constexpr std::array<TSeqHighlightInfo, 11> HighlightTable{{
    {TSeqHighlightKind::None, zovNone, "Highlighted: None", false},
    {TSeqHighlightKind::Conserved, zovConst, "Conserved: ", false},
    {TSeqHighlightKind::Variable, zovVar, "Variable: ", false},
    {TSeqHighlightKind::ParsimInfo, zovParsimInfo, "Parsim-info: ", false},
    {TSeqHighlightKind::Singleton, zovSingleton, "Singleton: ", false},
    {TSeqHighlightKind::ZeroFold, zov0Fold, "Zero-fold: ", true},
    {TSeqHighlightKind::TwoFold, zov2Fold, "Two-fold: ", true},
    {TSeqHighlightKind::FourFold, zov4Fold, "Four-fold: ", true},
    {TSeqHighlightKind::Labelled, zovLabelled, "Labelled: ", false},
    {TSeqHighlightKind::Coverage, zovCoverage, "Coverage (", false},
    {TSeqHighlightKind::CpG, zovCpG, "CpG: ", true},
}};

}  // namespace

// Kind must be one of the enumerators, since its value is the index. The reference is to static
// data and stays valid.
const TSeqHighlightInfo& HighlightInfo(TSeqHighlightKind Kind) { return HighlightTable[static_cast<size_t>(Kind)]; }

TSeqHighlightKind HighlightKindOfAttr(TSiteAttrType Attr) {
  // The None row is passed over, so zovNone reaches the final return just as an attribute without
  // a row does.
  for (const auto& info : HighlightTable)
    if (info.Kind != TSeqHighlightKind::None && info.Attr == Attr) return info.Kind;
  return TSeqHighlightKind::None;
}

// ---- TStatusStrings ----

std::string TStatusStrings::Get(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : std::string();
}

void TStatusStrings::Set(int32_t Index, const std::string& Text) {
  // A negative index is dropped without a notification.
  if (Index < 0) return;
  // Set(3, "x") on an empty list makes four strings, the first three empty. OnChange then runs
  // once, after the text is stored, so a handler already reads the new text.
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  FItems[static_cast<size_t>(Index)] = Text;
  Changed();
}

void TStatusStrings::Add(const std::string& Text) {
  FItems.push_back(Text);
  Changed();
}

void TStatusStrings::Clear() {
  FItems.clear();
  Changed();
}

// ---- TVS_SeqDataExplorer ----

TVS_SeqDataExplorer::TVS_SeqDataExplorer() = default;

void TVS_SeqDataExplorer::Initialize(int32_t NoOfSelOtus) {
  FNoOfSelOtus = NoOfSelOtus;
  // Add appends, so a second Initialize would leave 22 strings instead of 11. Each pass also runs
  // OnChange if a handler is installed.
  for (int i = 0; i < 11; ++i) FStatusStrings.Add({});
  CurAttrDisp = zovNone;
  FStatusStrings.Set(0, {});
}

// Leaves CurAttrDisp as it is and, unlike SetHighlightFlag, also works while FApplyingView is set.
void TVS_SeqDataExplorer::ClearHighlightItems() {
  HighlightConserved = HighlightVariable = HighlightParsimInfo = HighlightSingleton = false;
  Highlight0Fold = Highlight2Fold = Highlight4Fold = false;
  HighlightLabelled = false;
  FSpecial = false;
}

void TVS_SeqDataExplorer::SetHighlightFlag(TSeqHighlightKind Kind, bool Value) {
  // A stored choice being applied must survive the window's own set-up.
  if (FApplyingView) return;
  // Clearing first makes the classes exclude one another. Passing false for a single kind
  // therefore turns all the flags off, not just its own.
  ClearHighlightItems();
  switch (Kind) {
    case TSeqHighlightKind::Conserved:
      HighlightConserved = Value;
      break;
    case TSeqHighlightKind::Variable:
      HighlightVariable = Value;
      break;
    case TSeqHighlightKind::ParsimInfo:
      HighlightParsimInfo = Value;
      break;
    case TSeqHighlightKind::Singleton:
      HighlightSingleton = Value;
      break;
    case TSeqHighlightKind::ZeroFold:
      Highlight0Fold = Value;
      break;
    case TSeqHighlightKind::TwoFold:
      Highlight2Fold = Value;
      break;
    case TSeqHighlightKind::FourFold:
      Highlight4Fold = Value;
      break;
    case TSeqHighlightKind::Labelled:
      HighlightLabelled = Value;
      break;
    // Both kinds share FSpecial, so the flag alone cannot tell them apart, and HighlightFlag
    // answers true for both once either is set.
    case TSeqHighlightKind::Coverage:
    case TSeqHighlightKind::CpG:
      FSpecial = Value;
      break;
    case TSeqHighlightKind::None:
      break;
  }
}

bool TVS_SeqDataExplorer::HighlightFlag(TSeqHighlightKind Kind) const {
  switch (Kind) {
    case TSeqHighlightKind::Conserved:
      return HighlightConserved;
    case TSeqHighlightKind::Variable:
      return HighlightVariable;
    case TSeqHighlightKind::ParsimInfo:
      return HighlightParsimInfo;
    case TSeqHighlightKind::Singleton:
      return HighlightSingleton;
    case TSeqHighlightKind::ZeroFold:
      return Highlight0Fold;
    case TSeqHighlightKind::TwoFold:
      return Highlight2Fold;
    case TSeqHighlightKind::FourFold:
      return Highlight4Fold;
    case TSeqHighlightKind::Labelled:
      return HighlightLabelled;
    case TSeqHighlightKind::Coverage:
    case TSeqHighlightKind::CpG:
      return FSpecial;
    case TSeqHighlightKind::None:
      break;
  }
  return false;
}

void TVS_SeqDataExplorer::SetConstant(bool Value) { SetHighlightFlag(TSeqHighlightKind::Conserved, Value); }
void TVS_SeqDataExplorer::SetVarible(bool Value) { SetHighlightFlag(TSeqHighlightKind::Variable, Value); }
void TVS_SeqDataExplorer::SetParsimInfo(bool Value) { SetHighlightFlag(TSeqHighlightKind::ParsimInfo, Value); }
void TVS_SeqDataExplorer::SetSingleton(bool Value) { SetHighlightFlag(TSeqHighlightKind::Singleton, Value); }
void TVS_SeqDataExplorer::SetZeroFold(bool Value) { SetHighlightFlag(TSeqHighlightKind::ZeroFold, Value); }
void TVS_SeqDataExplorer::SetTwoFold(bool Value) { SetHighlightFlag(TSeqHighlightKind::TwoFold, Value); }
void TVS_SeqDataExplorer::SetFourFold(bool Value) { SetHighlightFlag(TSeqHighlightKind::FourFold, Value); }
void TVS_SeqDataExplorer::SetSpecial(bool Value) { SetHighlightFlag(TSeqHighlightKind::Coverage, Value); }
void TVS_SeqDataExplorer::SetLabelled(bool Value) { SetHighlightFlag(TSeqHighlightKind::Labelled, Value); }

// Reads the attribute, not the flags; with zovNone the data set is not asked at all.
bool TVS_SeqDataExplorer::IsHighlighted(const TD_InputSeqData& Data, int32_t Site) const {
  return CurAttrDisp != zovNone && Data.HasAttribute(Site, CurAttrDisp);
}

int32_t TVS_SeqDataExplorer::GetTaxaGpsDlgOrder(int32_t Id) const {
  if (Id >= 0 && Id < static_cast<int32_t>(FTaxaGpsDlgOrder.size())) return FTaxaGpsDlgOrder[static_cast<size_t>(Id)];
  return Id;
}

void TVS_SeqDataExplorer::SetTaxaGpsDlgOrder(int32_t Id, int32_t Position) {
  if (Id < 0) return;
  // Ids skipped over get position 0, not their own Id: after storing 7 for Id 3 in an empty list,
  // Id 1 reads 0 while Id 5, still beyond the end, reads 5.
  if (static_cast<int32_t>(FTaxaGpsDlgOrder.size()) <= Id) FTaxaGpsDlgOrder.resize(static_cast<size_t>(Id) + 1, 0);
  FTaxaGpsDlgOrder[static_cast<size_t>(Id)] = Position;
}

// The cast gives null both when no view is installed and when the installed one is of another
// type.
TVS_SeqDataExplorer* SeqExplorerViewState() { return dynamic_cast<TVS_SeqDataExplorer*>(VS_SeqDataExplorer); }

}  // namespace zova
