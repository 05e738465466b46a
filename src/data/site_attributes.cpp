// The per-site attributes of the active sequence data set: codon positions,
// nucleotide and amino-acid classes, degeneracy, labels, coverage and CpG,
// and the counts the explorer shows. Work is done only for pending jobs, and
// counts only for the attribute on show (or all of them on request).
//
// The class passes run taxon by taxon over blocks of sites, so each taxon's
// row is read front to back and the per-site counters of a block stay in the
// cache; the result is the same as a site-by-site walk.

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "common/char_codes.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"

namespace zova {

namespace {

constexpr int32_t NucBlock = 4096;
constexpr int32_t AminoBlock = 1024;

// Reports progress on a count of taxon-site pairs when it passes a multiple of Step.
class TPairProgress {
 public:
  TPairProgress(TD_InputSeqData& Data, int64_t Step, const char* Status, bool Enabled)
      : FData(Data), FStep(Step), FStatus(Status), FEnabled(Enabled && Step > 0) {}
  void Start() {
    if (FEnabled) Check(0);
  }
  void Add(int64_t Pairs) {
    if (!FEnabled) {
      return;
    }
    const int64_t before = FCount / FStep;
    FCount += Pairs;
    const int64_t after = FCount / FStep;
    if (after != before) Check(static_cast<int32_t>(after));
  }

 private:
  void Check(int32_t Percent) {
    if (FData.DoProgressCheckCancel(Percent, FStatus)) throw EAbort("user cancelled");
  }
  TD_InputSeqData& FData;
  int64_t FStep;
  const char* FStatus;
  bool FEnabled;
  int64_t FCount = 0;
};

// Hides the data set's wait dialog when a job ends, however it ends.
class THideWhenDone {
 public:
  explicit THideWhenDone(TD_InputSeqData& Data) : FData(Data) {}
  ~THideWhenDone() { FData.HideProgressDlg(); }

 private:
  TD_InputSeqData& FData;
};

// Classifies a site from the counts of its distinct unambiguous states.
template <size_t N>
void ClassifySite(const std::array<int32_t, N>& Counts, TSiteAttr& Attr, TSiteAttrType Const, TSiteAttrType Var,
                  TSiteAttrType ParsimInfo, TSiteAttrType Singleton) {
  int32_t n = 0, kinds = 0, repeated = 0;
  for (int32_t c : Counts) {
    n += c;
    if (c > 0) ++kinds;
    if (c >= 2) ++repeated;
  }
  if (n < 2) return;
  if (kinds < 2) {
    Attr.Include(Const);
    return;
  }
  Attr.Include(Var);
  if (repeated >= 2)
    Attr.Include(ParsimInfo);
  else if (n >= 3)
    Attr.Include(Singleton);
}

// The attributes one counting pass sets, in its nucleotide or amino-acid flavour.
struct TClassAttrs {
  TSiteAttr Cleared;
  TSiteAttrType Gap, Missing, Const, Var, ParsimInfo, Singleton;
};

// Counts the K unambiguous states of every site, block by block so that each
// taxon's row is read front to back, and sets the class attributes. Code maps
// a character to 0..K-1, K for the gap symbol or K+1 for anything else; RowOf
// gives a taxon's row or null for a taxon that takes no part.
template <size_t K, class TRowOf>
void ClassifySitesByBlocks(int32_t NSites, int32_t NTaxa, int32_t Block, const std::array<uint8_t, 256>& Code,
                           TRowOf RowOf, TPairProgress& Progress, TSiteAttrArray& Attrs, const TClassAttrs& A) {
  std::vector<std::array<int32_t, K>> counts(static_cast<size_t>(std::min(Block, std::max(NSites, 0))));
  std::vector<uint8_t> flags(counts.size());
  for (int32_t b0 = 0; b0 < NSites; b0 += Block) {
    const int32_t len = std::min(Block, NSites - b0);
    std::fill(counts.begin(), counts.begin() + len, std::array<int32_t, K>{});
    std::fill(flags.begin(), flags.begin() + len, 0);
    for (int32_t t = 0; t < NTaxa; ++t) {
      Progress.Add(len);
      const unsigned char* row = RowOf(t);
      if (!row) continue;
      row += b0;
      for (int32_t s = 0; s < len; ++s) {
        const uint8_t c = Code[row[s]];
        if (c < K)
          ++counts[static_cast<size_t>(s)][c];
        else
          flags[static_cast<size_t>(s)] |= static_cast<uint8_t>(c == K ? 1 : 2);
      }
    }
    for (int32_t s = 0; s < len; ++s) {
      TSiteAttr& attr = Attrs[static_cast<size_t>(b0 + s)];
      attr -= A.Cleared;
      if (flags[static_cast<size_t>(s)] & 1) attr.Include(A.Gap);
      if (flags[static_cast<size_t>(s)] & 2) attr.Include(A.Missing);
      ClassifySite(counts[static_cast<size_t>(s)], attr, A.Const, A.Var, A.ParsimInfo, A.Singleton);
    }
  }
}

}  // namespace

// ---- Codon-position types ----

void TD_InputSeqData::UpdateCodonSitesType() {
  if (!FJobsPending.Contains(svUpdateCodonSiteType)) return;
  THideWhenDone hide(*this);
  AttributesChanging();
  const int32_t a = FNoOfSites / 100;
  if (a >= 1 && !FProgress) RaiseIfStopped(0, "Site/codon position types");
  if (!FIsNuc) {
    const int32_t n = std::min<int32_t>(FNoOfSites, static_cast<int32_t>(FSiteAttrArray.size()));
    for (int32_t i = 0; i < n; ++i) {
      FSiteAttrArray[static_cast<size_t>(i)].Include(zov0thBase);
      if (a >= 1 && i % a == 0) RaiseIfStopped(i / a, "Site/codon position types");
    }
  } else {
    using TClock = std::chrono::steady_clock;
    auto lastReport = TClock::now();
    const int32_t n = std::min<int32_t>(FNoOfNucSites, static_cast<int32_t>(FSiteAttrArray.size()));
    for (int32_t i = 0; i < n; ++i) {
      TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(i)];
      attr -= CodonPositionAttrs;
      const TDomainInfo* mark = FDomainMarks ? FDomainMarks->GetDomainMark(i) : nullptr;
      attr += mark ? mark->GetCodonSiteAttr(i) : TSiteAttr{zov0thBase};
      if (a >= 1 && (i & 4095) == 0 && TClock::now() - lastReport >= std::chrono::seconds(2)) {
        lastReport = TClock::now();
        RaiseIfStopped(i / a, "Site/codon position types");
        ProcessPendingEvents();
      }
    }
  }
  FJobsPending.Exclude(svUpdateCodonSiteType);
}

// ---- Codon-position lists and translated buffers ----

void TD_InputSeqData::UpdateAACodonStarts() {
  if (!FJobsPending.Contains(svUpdateCodonStarts)) return;
  THideWhenDone hide(*this);
  if (!FCodonPos1) FCodonPos1 = std::make_unique<TLongintList>();
  if (!FCodonPos2) FCodonPos2 = std::make_unique<TLongintList>();
  if (!FCodonPos3) FCodonPos3 = std::make_unique<TLongintList>();
  FCodonPos1->Clear();
  FCodonPos2->Clear();
  FCodonPos3->Clear();
  const int32_t n = std::min<int32_t>(FNoOfNucSites, static_cast<int32_t>(FSiteAttrArray.size()));
  const int32_t d = n / 100;
  if (d > 0) RaiseIfStopped(0, "Identifying codons");

  auto attrAt = [this](int32_t s) -> const TSiteAttr& { return FSiteAttrArray[static_cast<size_t>(s)]; };
  auto markAt = [this](int32_t s) { return FDomainMarks ? FDomainMarks->GetDomainMark(s) : nullptr; };
  // A codon never spans two genes: the later positions belong to the first
  // position's record or to another record of the same (named) gene.
  auto sameGene = [](const TDomainInfo* A, const TDomainInfo* B) {
    if (A == B) return true;
    return A && B && !A->GeneName.empty() && A->GeneName == B->GeneName;
  };
  // The next site after From that is not non-coding, when it holds Wanted
  // and belongs to the gene of Mark; else -1.
  auto nextPosition = [&](int32_t From, TSiteAttrType Wanted, const TDomainInfo* Mark) -> int32_t {
    int32_t s = From + 1;
    while (s < n && attrAt(s).Contains(zov0thBase)) ++s;
    if (s >= n || !attrAt(s).Contains(Wanted) || !sameGene(Mark, markAt(s))) return -1;
    return s;
  };

  int32_t start = 0;
  while (true) {
    int32_t s1 = start;
    for (; s1 < n; ++s1) {
      if (d > 0 && s1 % d == 0) RaiseIfStopped(s1 / d, "Updating codon starts");
      if (attrAt(s1).Contains(zov1stBase)) break;
    }
    if (s1 >= n) break;
    const TDomainInfo* mark = markAt(s1);
    const int32_t s2 = nextPosition(s1, zov2ndBase, mark);
    const int32_t s3 = s2 < 0 ? -1 : nextPosition(s2, zov3rdBase, mark);
    if (s3 >= 0) {
      FCodonPos1->Add(s1);
      FCodonPos2->Add(s2);
      FCodonPos3->Add(s3);
    }
    start = s1 + 1;
  }

  const size_t bytes = static_cast<size_t>(FCodonPos1->Count()) + 1;
  // New buffers, not the old ones cleared: an analysis may still hold those.
  FTranslatedBuffers = std::make_shared<TCharBuffers>();
  if (FOtuInfos) {
    for (const auto& info : FOtuInfos->Items()) {
      if (!info) continue;
      FTranslatedBuffers->push_back(std::make_unique<char[]>(bytes));
      info->TranslatedData = FTranslatedBuffers->back().get();
    }
  }
  FJobsPending.Exclude(svUpdateCodonStarts);
  // New, empty translated buffers: the translation and what is computed from
  // codons must be done again.
  FJobsPending += TToJobsPending{svUpdateAASeq, svUpdateAminoVar, svUpdateDegeneracy};
}

// ---- Nucleotide classes ----

void TD_InputSeqData::UpdateNucVar() {
  if (!FJobsPending.Contains(svUpdateNucVar)) return;
  THideWhenDone hide(*this);
  AttributesChanging();
  const int32_t nSites = std::min<int32_t>(GetCharDataLength(), static_cast<int32_t>(FSiteAttrArray.size()));
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  const int64_t step = static_cast<int64_t>(nSites) * nTaxa / 100;
  TPairProgress progress(*this, step, "Updating site attributes", step > 400);
  progress.Start();

  // 0..3: A, C, G, T or U; 4: the gap symbol; 5: anything else.
  std::array<uint8_t, 256> code;
  code.fill(5);
  code[static_cast<unsigned char>(FGapSym)] = 4;
  for (const char* p = "AaCcGgTtUu"; *p; ++p) {
    const char up = static_cast<char>(*p & ~0x20);
    code[static_cast<unsigned char>(*p)] = up == 'A' ? 0 : up == 'C' ? 1 : up == 'G' ? 2 : 3;
  }

  ClassifySitesByBlocks<4>(
      nSites, nTaxa, NucBlock, code,
      [this](int32_t t) -> const unsigned char* {
        const TOtuInfo* info = FOtuInfos->GetOtuInfo(t);
        if (!info || !info->IsUsed) return nullptr;
        return reinterpret_cast<const unsigned char*>(info->GetSequence());
      },
      progress, FSiteAttrArray,
      {NucClassAttrs, zovNucGap, zovNucMissing, zovNucConst, zovNucVar, zovNucParsimInfo, zovNucSingleton});
  // Only a finished pass is current; a stopped one runs again next time.
  FJobsPending.Exclude(svUpdateNucVar);
}

// ---- Amino-acid classes ----

int32_t TD_InputSeqData::NoOfAminoSites() const {
  if (FIsNuc) return FCodonPos1 ? FCodonPos1->Count() : 0;
  return FNoOfSites;
}

void TD_InputSeqData::UpdateAminoVar() {
  if (!FJobsPending.Contains(svUpdateAminoVar)) return;
  THideWhenDone hide(*this);
  AttributesChanging();
  const int32_t nSites = std::min<int32_t>(NoOfAminoSites(), static_cast<int32_t>(FSiteAttrArray.size()));
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  const int64_t step = static_cast<int64_t>(nSites) * nTaxa / 100;
  TPairProgress progress(*this, step, "Amino acid variability", true);
  progress.Start();

  // 0..25: the twenty standard residues by letter; 26: the gap symbol; 27: anything else.
  std::array<uint8_t, 256> code;
  code.fill(27);
  code[static_cast<unsigned char>(FGapSym)] = 26;
  for (int c = 0; c < 256; ++c)
    if (IsUnambiguousAminoAcid(static_cast<char>(c)))
      code[static_cast<size_t>(c)] = static_cast<uint8_t>((c & ~0x20) - 'A');

  ClassifySitesByBlocks<26>(
      nSites, nTaxa, AminoBlock, code,
      [this](int32_t t) -> const unsigned char* {
        const TOtuInfo* info = FOtuInfos->GetOtuInfo(t);
        if (!info || !info->IsUsed) return nullptr;
        return reinterpret_cast<const unsigned char*>(FIsNuc ? info->TranslatedData : info->GetSequence());
      },
      progress, FSiteAttrArray,
      {AminoClassAttrs, zovAminoGap, zovAminoMissing, zovAminoConst, zovAminoVar, zovAminoParsimInfo,
       zovAminoSingleton});
  FJobsPending.Exclude(svUpdateAminoVar);
}

// ---- Degeneracy ----

void TD_InputSeqData::UpdateDegeneracy() {
  if (!FJobsPending.Contains(svUpdateDegeneracy)) return;
  THideWhenDone hide(*this);
  if (FJobsPending.Contains(svUpdateCodonStarts)) UpdateAACodonStarts();
  AttributesChanging();
  const int32_t nNuc = std::min<int32_t>(GetCharDataLength(), static_cast<int32_t>(FSiteAttrArray.size()));
  for (int32_t i = 0; i < nNuc; ++i) FSiteAttrArray[static_cast<size_t>(i)] -= FoldAttrs + CodFoldAttrs;

  const int32_t nCodons = FCodonPos1 ? FCodonPos1->Count() : 0;
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  const int64_t step = static_cast<int64_t>(nCodons) * nTaxa / 100;
  TPairProgress progress(*this, step, "Codon position degeneracy", step > 133);
  progress.Start();

  if (nCodons > 0 && FCodonInfo && FCodonInfo->HasCodeTable()) {
    const int32_t* pos[3] = {FCodonPos1->Values().data(), FCodonPos2->Values().data(), FCodonPos3->Values().data()};
    // Per codon position: the class all taxa so far agree on (-1 none yet),
    // or closed (-2) once two taxa disagree.
    constexpr int8_t NoneYet = -1, Closed = -2;
    std::vector<int8_t> cls(static_cast<size_t>(nCodons) * 3, NoneYet);
    std::vector<uint8_t> closedCount(static_cast<size_t>(nCodons), 0);
    for (int32_t t = 0; t < nTaxa; ++t) {
      const TOtuInfo* info = FOtuInfos->GetOtuInfo(t);
      progress.Add(nCodons);
      if (!info || !info->IsUsed || !info->GetSequence()) continue;
      const char* seq = info->GetSequence();
      for (int32_t k = 0; k < nCodons; ++k) {
        if (closedCount[static_cast<size_t>(k)] == 3) continue;
        const uint8_t codon = TCodons::MakeCodonBitMap(seq[pos[0][k]], seq[pos[1][k]], seq[pos[2][k]]);
        if (codon > MaxUnambiguousCodonCode) continue;
        for (int j = 0; j < 3; ++j) {
          int8_t& c = cls[static_cast<size_t>(k) * 3 + static_cast<size_t>(j)];
          if (c == Closed) continue;
          const int32_t r = FCodonInfo->GetRedundancy(codon, j);
          if (r != 0 && r != 2 && r != 4) continue;
          if (c == NoneYet) {
            c = static_cast<int8_t>(r);
          } else if (c != r) {
            c = Closed;
            ++closedCount[static_cast<size_t>(k)];
          }
        }
      }
    }
    for (int32_t k = 0; k < nCodons; ++k) {
      for (int j = 0; j < 3; ++j) {
        const int8_t c = cls[static_cast<size_t>(k) * 3 + static_cast<size_t>(j)];
        TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(pos[j][k])];
        if (c == 0) attr.Include(zovCod0Fold);
        if (c == 2) attr.Include(zovCod2Fold);
        if (c == 4) attr.Include(zovCod4Fold);
      }
    }
  }
  FJobsPending.Exclude(svUpdateDegeneracy);
  FJobsPending.Include(svUpdateBasicCounts);
}

// ---- Labels ----

void TD_InputSeqData::UpdateLabelledSites() {
  if (!FDomainMarks) return;
  THideWhenDone hide(*this);
  const int32_t n = std::min<int32_t>(FNoOfSites, static_cast<int32_t>(FSiteAttrArray.size()));
  const int32_t a = n / 100;
  if (a > 400) RaiseIfStopped(0, "Updating site labels");
  const bool aminoView = IsAminoView();
  const TSiteAttrType viewLabelled = aminoView ? zovAminoLabelled : zovNucLabelled;
  auto isLabelled = [this](int32_t s) {
    return s >= 0 && s < FDomainMarks->GetNoOfSites() &&
           (FDomainMarks->HasLabelOverride(s) || FDomainMarks->GetOwnSiteMark(s) != ' ');
  };
  const bool translated = IsShowingTranslation();
  for (int32_t i = 0; i < n; ++i) {
    // In the translated view site i is codon i: labelled when one of its positions is.
    bool labelled;
    if (translated)
      labelled = isLabelled(FCodonPos1->Get(i)) || isLabelled(FCodonPos2->Get(i)) || isLabelled(FCodonPos3->Get(i));
    else
      labelled = isLabelled(i);
    TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(i)];
    if (labelled) {
      attr.Include(zovLabelled);
      attr.Include(viewLabelled);
    } else {
      attr.Exclude(zovLabelled);
      attr.Exclude(viewLabelled);
    }
    if (a > 0 && i % a == 0) RaiseIfStopped(i / a, "Updating site labels");
  }
}

// ---- Coverage and CpG ----

void TD_InputSeqData::UpdateSpecial() {
  if (!FJobsPending.Contains(svUpdateSpecial)) return;
  // What the pass needs of the view is read now: the events handled at its
  // progress may close the explorer and its view.
  TSeqDataExplorerState& state = ViewState();
  const TSiteAttrType h = state.CurAttrDisp;
  // Both tests depend on the highlighted attribute; while neither is on show
  // the job waits, so that the attributes are computed once one of them is.
  if (h != zovCoverage && h != zovCpG) return;
  if (state.CoveragePercent == 0) state.CoveragePercent = 100;
  const double p = state.CoveragePercent;
  THideWhenDone hide(*this);
  AttributesChanging();
  const int32_t nSites = std::min<int32_t>(GetCharDataLength(), static_cast<int32_t>(FSiteAttrArray.size()));
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  const int64_t step = static_cast<int64_t>(nSites) * nTaxa / 100;
  TPairProgress progress(*this, step, "Partial deletion", true);
  progress.Start();
  const double coverageLimit = (100.0 - p) * FNoOfTaxa / 100.0;
  const double cpgLimit = FNoOfTaxa * p / 100.0;

  std::array<uint8_t, 256> lacks{};
  for (int c = 0; c < 256; ++c)
    lacks[static_cast<size_t>(c)] =
        FIsNuc ? !IsUnambiguousNucleotide(static_cast<char>(c)) : !IsUnambiguousAminoAcid(static_cast<char>(c));

  struct TCounts {
    int32_t Lacking = 0, CG = 0, TG = 0, CA = 0;
  };
  std::vector<TCounts> counts(static_cast<size_t>(std::min(NucBlock, std::max(nSites, 0))));
  bool carry = false;
  for (int32_t b0 = 0; b0 < nSites; b0 += NucBlock) {
    const int32_t len = std::min(NucBlock, nSites - b0);
    std::fill(counts.begin(), counts.begin() + len, TCounts{});
    for (int32_t t = 0; t < nTaxa; ++t) {
      const TOtuInfo* info = FOtuInfos->GetOtuInfo(t);
      progress.Add(len);
      if (!info || !info->IsUsed || !info->GetSequence()) continue;
      const char* row = info->GetSequence();
      for (int32_t s = 0; s < len; ++s) {
        const int32_t site = b0 + s;
        TCounts& c = counts[static_cast<size_t>(s)];
        const char here = UpperChar(row[site]);
        c.Lacking += lacks[static_cast<unsigned char>(row[site])];
        if (site + 1 < nSites) {
          const char next = UpperChar(row[site + 1]);
          if ((here == 'C' && next == 'G')) ++c.CG;
          if ((here == 'T' || here == 'U') && next == 'G') ++c.TG;
          if (here == 'C' && next == 'A') ++c.CA;
        }
      }
    }
    for (int32_t s = 0; s < len; ++s) {
      TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(b0 + s)];
      attr.Exclude(zovCoverage);
      attr.Exclude(zovCpG);
      if (carry) attr.Include(zovCpG);
      carry = false;
      if (h == zovCpG && attr.Contains(zovCpG)) continue;
      const TCounts& c = counts[static_cast<size_t>(s)];
      if (coverageLimit >= c.Lacking) attr.Include(zovCoverage);
      if (c.CG >= cpgLimit || c.TG >= cpgLimit || c.CA >= cpgLimit) {
        attr.Include(zovCpG);
        carry = true;
      }
    }
  }
  FJobsPending.Exclude(svUpdateSpecial);
}

// ---- Queries ----

bool TD_InputSeqData::GetSiteUsed(int32_t Site) const {
  if (!FDomainMarks) return true;
  if (IsShowingTranslation()) {
    if (!FCodonPos1 || Site < 0 || Site >= FCodonPos1->Count()) return false;
    return FDomainMarks->GetIsSiteUsed(FCodonPos1->Get(Site)) && FDomainMarks->GetIsSiteUsed(FCodonPos2->Get(Site)) &&
           FDomainMarks->GetIsSiteUsed(FCodonPos3->Get(Site));
  }
  return FDomainMarks->GetIsSiteUsed(Site);
}

int32_t TD_InputSeqData::CountAttrSites(TSiteAttrType Attr) const {
  const int32_t n = std::min<int32_t>(FNoOfSites, static_cast<int32_t>(FSiteAttrArray.size()));
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (FSiteAttrArray[static_cast<size_t>(i)].Contains(Attr)) ++count;
  return count;
}

bool TD_InputSeqData::HasAttribute(int32_t Site, TSiteAttrType Attr) const {
  if (Site < 0 || static_cast<size_t>(Site) >= FSiteAttrArray.size()) return false;
  return FSiteAttrArray[static_cast<size_t>(Site)].Contains(Attr);
}

bool TD_InputSeqData::NeedsComputed(TSiteAttrType Attr) const {
  return FComputeAll || (Attr == ViewState().CurAttrDisp && !FComputedAttrCounts.Contains(Attr));
}

// ---- The update ----

void TD_InputSeqData::UpdateSiteAttrArray(bool ComputeAll) {
  struct TFinish {
    TD_InputSeqData* Data;
    ~TFinish() {
      Data->FComputeAll = false;
      Data->HideProgressDlg();
    }
  } finish{this};
  FComputeAll = ComputeAll;
  if (FSiteAttrArray.empty()) return;
  const TSiteAttrType h = ViewState().CurAttrDisp;
  const bool translated = IsShowingTranslation();
  const bool aminoView = IsAminoView();
  TSiteAttr stored;
  auto store = [this, &stored](TSiteAttrType A) {
    FAttrCounts[A] = CountAttrSites(A);
    stored.Include(A);
  };

  // Gene and domain edits make the codon positions pending again.
  UpdateCodonSitesType();

  if (h == zovLabelled) UpdateLabelledSites();
  if (NeedsComputed(zovLabelled))
    FAttrCounts[zovLabelled] = CountAttrSites(aminoView ? zovAminoLabelled : zovNucLabelled);
  if (h == zovLabelled) return;

  static constexpr TSiteAttrType Summary[4] = {zovConst, zovVar, zovParsimInfo, zovSingleton};
  static constexpr TSiteAttrType NucOf[4] = {zovNucConst, zovNucVar, zovNucParsimInfo, zovNucSingleton};
  static constexpr TSiteAttrType AminoOf[4] = {zovAminoConst, zovAminoVar, zovAminoParsimInfo, zovAminoSingleton};

  // The class passes run whenever they are due; a count cached before the
  // change is dropped when they do, so no count outlives its attributes.
  if (FIsNuc && !translated && FJobsPending.Contains(svUpdateNucVar)) {
    UpdateNucVar();
    for (int k = 0; k < 4; ++k)
      if (NeedsComputed(Summary[k])) store(NucOf[k]);
  }

  if (FJobsPending.Contains(svUpdateSpecial)) {
    UpdateSpecial();
    if (!FJobsPending.Contains(svUpdateSpecial)) {
      store(h);
      store(zovCpG);
    }
  }

  if (aminoView && FJobsPending.Contains(svUpdateAminoVar)) {
    UpdateAminoVar();
    for (int k = 0; k < 4; ++k)
      if (NeedsComputed(Summary[k])) store(AminoOf[k]);
  }

  if (FIsNuc && FIsCoding && !translated && FJobsPending.Contains(svUpdateDegeneracy) &&
      (NeedsComputed(zov0Fold) || NeedsComputed(zov2Fold) || NeedsComputed(zov4Fold)))
    UpdateDegeneracy();

  if (FJobsPending.Contains(svUpdateBasicCounts)) {
    AttributesChanging();
    if (!aminoView) {
      const int32_t n = std::min<int32_t>(FNoOfSites, static_cast<int32_t>(FSiteAttrArray.size()));
      FNoOfSitesUsed = 0;
      for (int32_t i = 0; i < n; ++i) {
        TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(i)];
        attr -= SummaryClassAttrs;
        if (!GetSiteUsed(i)) continue;
        ++FNoOfSitesUsed;
        for (int k = 0; k < 4; ++k)
          if (attr.Contains(NucOf[k])) attr.Include(Summary[k]);
        if (attr.Contains(zovNucGap)) attr.Include(zovGap);
        if (attr.Contains(zovNucMissing)) attr.Include(zovMissing);
      }
      for (TSiteAttrType a : Summary)
        if (NeedsComputed(a)) store(a);
      if (FIsCoding) {
        FNoOfCodonSitesUsed = 0;
        static constexpr TSiteAttrType Fold[3] = {zov0Fold, zov2Fold, zov4Fold};
        static constexpr TSiteAttrType CodFold[3] = {zovCod0Fold, zovCod2Fold, zovCod4Fold};
        for (int32_t i = 0; i < n; ++i) {
          TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(i)];
          attr -= FoldAttrs;
          if (!GetSiteUsed(i) || attr.Contains(zov0thBase)) continue;
          ++FNoOfCodonSitesUsed;
          for (int k = 0; k < 3; ++k)
            if (attr.Contains(CodFold[k])) attr.Include(Fold[k]);
          if (attr.Contains(zovNucGap)) attr.Include(zovGap);
          if (attr.Contains(zovNucMissing)) attr.Include(zovMissing);
        }
        for (TSiteAttrType a : Fold)
          if (NeedsComputed(a)) store(a);
      }
    } else {
      const int32_t n = std::min<int32_t>(NoOfAminoSites(), static_cast<int32_t>(FSiteAttrArray.size()));
      FNoOfSitesUsed = 0;
      for (int32_t i = 0; i < n; ++i) {
        TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(i)];
        attr -= SummaryClassAttrs;
        if (!GetSiteUsed(i)) continue;
        ++FNoOfSitesUsed;
        for (int k = 0; k < 4; ++k)
          if (attr.Contains(AminoOf[k])) attr.Include(Summary[k]);
        if (attr.Contains(zovAminoGap)) attr.Include(zovGap);
        if (attr.Contains(zovAminoMissing)) attr.Include(zovMissing);
      }
      for (TSiteAttrType a : Summary)
        if (NeedsComputed(a)) store(a);
    }
    FJobsPending.Exclude(svUpdateBasicCounts);
  }

  // Every count marked current is current: one not taken above is taken now.
  const TSiteAttr newlyComputed = FComputeAll ? ComputeAllAttrs : TSiteAttr{h};
  for (TSiteAttrType a : newlyComputed.Members())
    if (!FComputedAttrCounts.Contains(a) && !stored.Contains(a)) FAttrCounts[a] = CountAttrSites(a);
  FComputedAttrCounts += newlyComputed;
}

// ---- Changes that make attributes due ----

void TD_InputSeqData::TaxaSelectionChanged() {
  ClearComputedStatsCache();
  FJobsPending += TToJobsPending{svUpdateBasicCounts, svUpdateSpecial};
  if (FIsNuc) FJobsPending.Include(svUpdateNucVar);
  if (FIsAmino || (FIsNuc && FIsCoding)) FJobsPending.Include(svUpdateAminoVar);
  if (FIsNuc && FIsCoding) FJobsPending.Include(svUpdateDegeneracy);
}

void TD_InputSeqData::SiteChoiceChanged() {
  ClearComputedStatsCache();
  FJobsPending.Include(svUpdateBasicCounts);
}

void TD_InputSeqData::DomainsChanged() {
  if (IsShowingTranslation()) DoUntranslation();
  ClearComputedStatsCache();
  FJobsPending += TToJobsPending{svUpdateCodonSiteType, svUpdateBasicCounts};
  if (FIsNuc && FIsCoding) {
    if (!FCodonInfo) {
      FCodonInfo = std::make_unique<TCodonInfo>();
      if (std::all_of(FCodeTable.begin(), FCodeTable.end(), [](char c) { return c == 0; }))
        SetCodeTable(GetStandardGeneticCode());
      else
        FCodonInfo->SetCodeTable(std::string_view(FCodeTable.data(), FCodeTable.size()));
    }
    FJobsPending += TToJobsPending{svUpdateCodonStarts, svUpdateAASeq, svUpdateAminoVar, svUpdateDegeneracy};
  }
}

}  // namespace zova
