#pragma once
// The records that carry data of the Chronora divergence-time service:
// a taxon matched to the service (TChronoraTaxonData), a published study
// behind a time estimate (TChronoraStudyData) and the look-up of one internal
// tree node (TChronoraMap), which also turns its estimate into a line of
// calibration text. In memory only; no file stores them.
//
// A map holds its own copies of the taxon records and owns its studies, so
// nothing it holds can dangle when the records it was built from go away.
// Times are millions of years before the present. Not thread-safe: a map is
// changed on one thread at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TChronoraTaxonData {
 public:
  TChronoraTaxonData();
  TChronoraTaxonData(const TChronoraTaxonData& Source);
  TChronoraTaxonData& operator=(const TChronoraTaxonData& Source) = default;
  ~TChronoraTaxonData();

  bool Selected = false;         // the search result applied to its taxon
  std::string Synonym;           // "c_syn_name"
  bool IsDescendantOne = false;  // in a map: first descendant lineage of the node
  int32_t NcbiId = 0;            // "ncbi_id"
  int32_t OtuIndex = 0;          // the taxon's index in the data (0-based)
  std::string OtuName;           // the taxon's name in the data
  std::string SpeciesName;       // the taxon's species name in the data, if any
  std::string Rank = "unknown";  // "taxonomic_rank"
  std::string ChronoraName;      // "scientific_name"
  int32_t ChronoraId = 0;        // service id of the taxon; no reply fills it
  std::string UserQuery;         // a search text given by the user, if any

  void Assign(const TChronoraTaxonData& Source) { *this = Source; }
  // UserQuery, else Synonym, else OtuName (the first that is not empty).
  std::string GetSearchString() const;
  // "<" ChronoraName ">": the name the tree shows for a matched leaf.
  std::string GetChronoraDisplayName() const { return "<" + ChronoraName + ">"; }
  std::string GetNcbiIdStr() const { return std::to_string(NcbiId); }
  void SetOtuName(const std::string& Name) { OtuName = Name; }

  // Records alive now (tests check that dropped result lists are freed).
  static int64_t LiveCount() { return FLive.load(); }

 private:
  static inline std::atomic<int64_t> FLive{0};
};

using TChronoraTaxonDataList = std::vector<std::unique_ptr<TChronoraTaxonData>>;

struct TChronoraStudyData {
  double AgeEstimate = 0;
  std::string FirstAuthor;
  int32_t TreeCount = 0;
  std::string Title;
  int32_t PubYear = -1;
};

class TChronoraMap {
 public:
  explicit TChronoraMap(int32_t TBoxId) : TBoxId(TBoxId) {}

  TCalibrationCategory Category = ccNone;
  double MaxTime = -1;      // "precomputed_ci_high"
  double MedianTime = 0;    // "precomputed_age"
  double MinTime = -1;      // "precomputed_ci_low"
  int32_t TBoxId;           // the node's number in the tree box (the editor's numbering)
  int32_t ChronoraId = -1;  // service id of the node's MRCA ("taxon_id")

  // Empties the taxa and the studies.
  void Clear();
  // Copies every field, the taxa and the studies; raises "assigning chronora
  // map to itself" for the map itself.
  void Assign(const TChronoraMap& Source);
  std::unique_ptr<TChronoraMap> Clone() const;

  int32_t GetCount() const { return static_cast<int32_t>(FTaxa.size()); }
  // Null for an index outside the records.
  const TChronoraTaxonData* GetItems(int32_t i) const;
  TChronoraTaxonData* GetItems(int32_t i);
  void Add(const TChronoraTaxonData& Record) { FTaxa.push_back(Record); }
  // Removes the first record with Record's OtuIndex; none: nothing changes.
  void Remove(const TChronoraTaxonData& Record);
  void AddStudyData(const TChronoraStudyData& Study) { FStudies.push_back(Study); }
  int32_t GetNumStudies() const { return static_cast<int32_t>(FStudies.size()); }
  // Null for an index outside the studies.
  const TChronoraStudyData* GetChronoraStudyData(int32_t i) const;
  // At least one record of each descendant lineage.
  bool GetHasDataForBothDescendantLineages() const;
  // Distinct NCBI ids among the records.
  int32_t NumDistinctTaxa() const;
  // The calibration-file line of the estimate for Category (empty for a
  // category that makes none, or a map without records).
  std::string GetCalibrationString() const;

 private:
  std::vector<TChronoraTaxonData> FTaxa;
  std::vector<TChronoraStudyData> FStudies;
};

// The host's handlers of an applied search result and of an accepted estimate.
using TUpdateChronoraDataProc = std::function<void(const TChronoraTaxonData&)>;
using TUpdateChronoraMapProc = std::function<void(const TChronoraMap&)>;

// Name as one value of a calibration line: as it is when it needs no quotes
// (Always false), else quoted so that the calibration reader gives it back
// whole, apostrophes, double quotes, "#" and blanks beside them included
// (underscores read back as blanks, as the service lines write blanks).
std::string CalibrationLineValue(const std::string& Name, bool Always);

}  // namespace zova
