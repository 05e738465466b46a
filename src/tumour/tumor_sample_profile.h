#pragma once
// The in-memory tables of the tumour clone tools: read counts per SNV and
// tumour sample (TReadCount, TTumorSampleProfile, TTumorSampleProfileList),
// copy-number texts per sample (TCnvData, TCnvProfile, TCnvProfileList) and
// the three cancer-cell fractions per SNV row (TCancerCellFraction,
// TCancerCellFractionList).
//
// Every list owns its items (Add takes an item over and returns its index).
// Indexes are 0-based. The parsers keep all profiles of one list the same
// length, read count i of every profile belonging to SNV row i; the
// operations that read only the first profile rely on that. Not thread-safe:
// a table is built by one parser and then read.
//
// Index errors of the read-count tables raise EZovaError with the texts
// quoted below; the copy-number getters answer null instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {


// One SNV in one sample.
class TReadCount {
 public:
  std::string Chr;
  // The SNV identifier; "-1" when the file has none.
  std::string Id;
  char Mut = 0;
  int32_t AltCount = 0;
  int32_t RefCount = 0;
  int32_t Position = -1;
  char Wild = 0;

  void SetChr(const std::string& Value) { Chr = Value; }
  void SetMut(char Value) { Mut = Value; }
  void SetPosition(int32_t Value) { Position = Value; }
  void SetWild(char Value) { Wild = Value; }

  int32_t Total() const { return AltCount + RefCount; }
  // 0.0 when Total is not above 0.
  double RefFrequency() const;
  double AltFrequency() const;
  // Too few reads in all, or some mutant reads but fewer than MutantCutoff
  // (an SNV without mutant reads is never low by the second test).
  bool IsLowQuality(double TotalCutoff, double MutantCutoff) const;
  // Copies every field: a copy that lost the annotation would misplace the
  // SNV on its chromosome.
  void Assign(const TReadCount& Source);
};

// One tumour sample: its read counts in file row order.
class TTumorSampleProfile {
 public:
  std::string Name;
  void SetName(const std::string& Value) { Name = Value; }

  int32_t GetCount() const { return static_cast<int32_t>(FReadCounts.size()); }
  // Raises "Invalid index for read count access" outside 0..Count-1.
  TReadCount& GetReadCount(int32_t Index) const;
  double GetAltFrequency(int32_t Index) const { return GetReadCount(Index).AltFrequency(); }
  double GetRefFrequency(int32_t Index) const { return GetReadCount(Index).RefFrequency(); }
  void Clear() { FReadCounts.clear(); }
  int32_t Add(std::unique_ptr<TReadCount> ReadCount);
  // "T" where a read count has mutant reads, else "A".
  std::string AsAlignmentString() const;
  // The alternative frequencies of the read counts that are not of low
  // quality (all of them without FilterLowQuality).
  std::vector<long double> GetObservedAltFreqs(bool FilterLowQuality, double TotalCutoff, double MutantCutoff) const;
  std::vector<long double> GetAllObservedAltFreqs() const;
  void Assign(const TTumorSampleProfile& Source);

 private:
  std::vector<std::unique_ptr<TReadCount>> FReadCounts;
};

// The read-count table: one profile per sample, in header column order.
class TTumorSampleProfileList {
 public:
  std::string Name;
  void SetName(const std::string& Value) { Name = Value; }

  int32_t GetCount() const { return static_cast<int32_t>(FProfiles.size()); }
  // Read counts of the first profile (the SNV sites); raises the profile
  // index error on an empty table.
  int32_t GetNumReadCounts() const { return GetTumorSampleProfile(0).GetCount(); }
  // Raises "Invalid tumor sample profile access" outside 0..Count-1.
  TTumorSampleProfile& GetTumorSampleProfile(int32_t Index) const;
  void Clear() { FProfiles.clear(); }
  int32_t Add(std::unique_ptr<TTumorSampleProfile> Profile);
  // Some read count of the first profile has an identifier other than "-1" or "".
  bool HasIds() const;
  // Tab-separated texts; the header is the default read-count input format.
  std::string AsTextHeader() const;
  std::string AsText() const;
  // The same table as percentages of mutant reads (ties rounded to even).
  std::string AsProportionsTextHeader() const;
  std::string AsProportionsText() const;
  bool HasLowQualitySNV(int32_t Index, double TotalCutoff, double MutantCutoff) const;
  std::vector<std::string> GetTumorNamesList() const;
  void Assign(const TTumorSampleProfileList& Source);

 private:
  std::vector<std::unique_ptr<TTumorSampleProfile>> FProfiles;
};

// One copy-number cell: the text that stood in the file.
class TCnvData {
 public:
  std::string Id;
  std::string Value;
  void SetId(const std::string& V) { Id = V; }
  void SetValue(const std::string& V) { Value = V; }
  void Assign(const TCnvData& Source) {
    Id = Source.Id;
    Value = Source.Value;
  }
};

class TCnvProfile {
 public:
  std::string Name;
  void SetName(const std::string& Value) { Name = Value; }
  void Clear() { FData.clear(); }
  // Null outside 0..Count-1.
  TCnvData* GetCnvData(int32_t Index) const;
  int32_t GetCount() const { return static_cast<int32_t>(FData.size()); }
  int32_t Add(std::unique_ptr<TCnvData> Data);
  void Assign(const TCnvProfile& Source);

 private:
  std::vector<std::unique_ptr<TCnvData>> FData;
};

class TCnvProfileList {
 public:
  // Null outside 0..Count-1.
  TCnvProfile* GetCnvProfile(int32_t Index) const;
  int32_t GetCount() const { return static_cast<int32_t>(FProfiles.size()); }
  void Clear() { FProfiles.clear(); }
  int32_t Add(std::unique_ptr<TCnvProfile> Profile);
  // Items of the first profile; 0 for an empty list.
  int32_t NumCnvData() const { return FProfiles.empty() ? 0 : FProfiles[0]->GetCount(); }
  void Assign(const TCnvProfileList& Source);

 private:
  std::vector<std::unique_ptr<TCnvProfile>> FProfiles;
};

class TCancerCellFraction {
 public:
  double ECM1 = 0.0;
  double ECM2 = 0.0;
  double ECpt = 0.0;
  void SetEcm1(double V) { ECM1 = V; }
  void SetEcm2(double V) { ECM2 = V; }
  void SetEcpt(double V) { ECpt = V; }
  void Assign(const TCancerCellFraction& Source) {
    ECM1 = Source.ECM1;
    ECM2 = Source.ECM2;
    ECpt = Source.ECpt;
  }
};

class TCancerCellFractionList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises "List index out of bounds (<i>)" outside 0..Count-1.
  TCancerCellFraction& GetCancerCellFraction(int32_t Index) const;
  // Replaces the item at Index (the replaced item is freed: the list owns it).
  void SetCancerCellFraction(int32_t Index, std::unique_ptr<TCancerCellFraction> Value);
  int32_t Add(std::unique_ptr<TCancerCellFraction> Item);
  void ClearFractions() { FItems.clear(); }
  void Assign(const TCancerCellFractionList& Source);
  // "ECM1\tECM2\tECPT", then one line of three "%.4f" values per item.
  std::vector<std::string> AsStringList() const;
  // Those lines, each followed by a line feed.
  std::string AsText() const;
  std::string AsAlignmentString() const { return {}; }

 private:
  std::vector<std::unique_ptr<TCancerCellFraction>> FItems;
};

}  // namespace zova
