#pragma once
// What the motif, k-mer and epitope search of the sequence data set
// (motif_search.cpp) shares with its callers: the residue-matching rule of
// motif letters, the scratch a k-mer test builds its texts in, the set of
// running motif-search threads, and the hooks through which the search
// reaches the sequence explorer.
//
// Matching: a motif letter matches a sequence character, both upper-cased,
// by the IUPAC table for nucleotide data (an ambiguity code in the motif
// covers its bases and itself, never the other way round; N matches any
// character) and only when equal otherwise (amino acids, translated view).
//
// Hits name the taxon by its index in the taxa list (TSearchResult.SeqIndex),
// whatever rows the explorer shows; SRIndexInVisual gives its display row.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class IRuntimeProgress;
class TDomainInfo;
class TMotifSearchThread;

// Per motif letter, the sequence characters it matches.
class TResidueMatchTable {
 public:
  explicit TResidueMatchTable(bool Iupac);
  bool Matches(char MotifLetter, char SeqChar) const {
    return FTable[static_cast<unsigned char>(MotifLetter)][static_cast<unsigned char>(SeqChar)];
  }
  // The shared tables: IUPAC for nucleotides, exact letters otherwise.
  static const TResidueMatchTable& Nucleotide();
  static const TResidueMatchTable& Exact();

 private:
  std::array<std::array<bool, 256>, 256> FTable{};
};

// Where a k-mer test builds the motif it searched and the text it matched.
// Each thread (and each scan) owns one, so tests may run side by side.
struct TKmerScratch {
  std::string Searched;
  std::string Matched;
};

// The motif-search threads of one data set. Destroying it stops and waits
// for every thread, so it must be destroyed before the data they read.
class TMotifSearchThreads {
 public:
  TMotifSearchThreads();
  ~TMotifSearchThreads();
  TMotifSearchThreads(const TMotifSearchThreads&) = delete;
  TMotifSearchThreads& operator=(const TMotifSearchThreads&) = delete;

  void Start(std::unique_ptr<TMotifSearchThread> Thread);
  // Asks every thread to stop.
  void TerminateAll();
  // Waits for every thread (serving their main-thread calls) and frees them.
  void WaitForAll();
  bool Empty() const { return FThreads.empty(); }

 private:
  std::vector<std::unique_ptr<TMotifSearchThread>> FThreads;
};

// The sequence explorer as the search sees it. The explorer installs its own;
// the stand-in creates no progress window and ignores the notices.
class ISeqExplorerSearchHooks {
 public:
  virtual ~ISeqExplorerSearchHooks() = default;
  // A progress window for a motif search, shown; null for none.
  virtual std::unique_ptr<IRuntimeProgress> CreateSearchProgress() { return nullptr; }
  virtual void RefreshDataGrid() {}
  // Row is a display row, Site 0-based.
  virtual void JumpTo(int32_t /*Row*/, int32_t /*Site*/) {}
  virtual void NotifySearchCompletion(int32_t /*NumHits*/) {}
  // A domain added by the allele-frequency tools, for the gene and domain dialog.
  virtual void AddDomainInfo(TDomainInfo* /*Info*/) {}
};

ISeqExplorerSearchHooks& SeqExplorerSearchHooks();
// Installs Hooks (not owned; null restores the stand-in); returns the previous one.
ISeqExplorerSearchHooks* SetSeqExplorerSearchHooks(ISeqExplorerSearchHooks* Hooks);

}  // namespace zova
