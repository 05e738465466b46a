/*
 * Keeps the calibration editor's Chronora taxon records in step with those stored in an analysis.
 * On connecting, species names and kept records are copied from the analysis into the editor's
 * look-ups; afterwards a callback carries each change back. The two sides may order their taxa
 * differently, so every transfer goes through the taxon name and rewrites OtuIndex for the
 * receiving side. Records are stored wrapped in a slot class derived from the analysis's base
 * type.
 */
#include "treeexplorer/calibration_descriptor.h"

#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "divtime/calibration_editor.h"
#include "divtime/chronora_lookups.h"
#include "divtime/chronora_records.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The descriptor's slot type, which knows nothing of the service.
class TChronoraTaxonSlot final : public TChronoraTaxonDataBase {
 public:
  explicit TChronoraTaxonSlot(const TChronoraTaxonData& Record) : FRecord(Record) {}
  std::unique_ptr<TChronoraTaxonDataBase> Clone() const override {
    return std::make_unique<TChronoraTaxonSlot>(FRecord);
  }
  const TChronoraTaxonData& Record() const { return FRecord; }

 private:
  TChronoraTaxonData FRecord;
};

// The descriptor's taxa in its own order: the used taxon records, else the
// taxon names, else its tree list's names.
std::vector<std::string> DescriptorTaxa(const TAnalysisInfo& Info) {
  std::vector<std::string> names;
  if (!Info.MyUsedOtuInfos.empty()) {
    // A null record still adds an empty name, since positions in this list are used as slot
    // numbers.
    for (const TOtuInfo* t : Info.MyUsedOtuInfos) names.push_back(t ? t->GetName() : std::string());
  } else if (Info.MyOtuNames.Count() > 0) {
    for (int32_t i = 0; i < Info.MyOtuNames.Count(); ++i) names.push_back(Info.MyOtuNames[i]);
  } else if (Info.MyOriTreeList) {
    for (int32_t i = 0; i < Info.MyOriTreeList->NoOfOTUs(); ++i) names.push_back(Info.MyOriTreeList->GetOTUName(i));
  }
  return names;
}

int32_t DescriptorTaxonIndex(const std::vector<std::string>& Taxa, const std::string& Name) {
  for (size_t i = 0; i < Taxa.size(); ++i)
    if (Taxa[i] == Name) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

const TChronoraTaxonData* AnalysisChronoraTaxonData(const TAnalysisInfo& Info, int32_t Index) {
  // The cast gives null for an empty slot and for one of another type.
  const auto* slot = dynamic_cast<const TChronoraTaxonSlot*>(Info.GetChronoraTaxonData(Index));
  return slot ? &slot->Record() : nullptr;
}

void ConnectCalibrationEditorToAnalysis(TCalibrationEditor& Editor, TAnalysisInfo* Info) {
  TChronoraLookups& lookups = Editor.Chronora();
  // The old callback goes first, so the records loaded below are not written back through it. With
  // a null Info the editor simply stays disconnected.
  lookups.OnTaxonDataChanged = nullptr;
  lookups.SetSpeciesNames({});
  if (!Info) return;
  const TStringList& editorTaxa = Editor.OtuNames();
  const std::vector<std::string> taxa = DescriptorTaxa(*Info);
  // Species names of the editor's taxa, from the used taxon records.
  std::vector<std::string> species(static_cast<size_t>(editorTaxa.Count()));
  for (const TOtuInfo* t : Info->MyUsedOtuInfos)
    if (t && !t->GetSpName().empty())
      if (const int32_t i = editorTaxa.IndexOf(t->GetName()); i >= 0) species[static_cast<size_t>(i)] = t->GetSpName();
  lookups.SetSpeciesNames(std::move(species));
  // Records kept from an earlier look-up, for the taxa the editor shows.
  for (int32_t k = 0; k < static_cast<int32_t>(taxa.size()); ++k)
    if (const TChronoraTaxonData* kept = AnalysisChronoraTaxonData(*Info, k)) {
      // Works on a copy, because the index is changed to the editor's and the stored record must
      // keep its own.
      TChronoraTaxonData record = *kept;
      record.OtuIndex = editorTaxa.IndexOf(taxa[static_cast<size_t>(k)]);
      if (record.OtuIndex >= 0) lookups.UpdateChronoraTaxonData(record);
    }
  // Info and Editor are held by address and must outlive the callback; the taxon names are a copy
  // taken at connection time.
  lookups.OnTaxonDataChanged = [Info, taxa, &Editor](int32_t Index, const TChronoraTaxonData* Record) {
    if (Index < 0 || Index >= Editor.OtuNames().Count()) return;
    const int32_t slot = DescriptorTaxonIndex(taxa, Editor.OtuNames()[Index]);
    if (slot < 0) return;
    if (!Record) {
      Info->SetMyChronoraTaxonData(slot, nullptr);
      return;
    }
    TChronoraTaxonData kept = *Record;
    kept.OtuIndex = slot;
    const TChronoraTaxonSlot holder(kept);
    Info->SetMyChronoraTaxonData(slot, &holder);
  };
}

}  // namespace zova
