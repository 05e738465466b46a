// The data-subset preparations. The work is done taxon by taxon rather than
// column by column: a first pass reads each taxon's row front to back and
// adds its ambiguous characters and stops into per-site counters, the kept
// sites follow from the counters, and a second pass writes the kept sites'
// codes into rows allocated once at their final length. The choice of sites
// is the same as a column-by-column walk; only the memory traffic differs.

#include "data/data_subsets.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string_view>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/numeric_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/codons.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "platform/analysis_summary_sink.h"
#include "platform/dialogs.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The site-label list is installed in the site marks for the time of a call.
class TInstalledLabels {
 public:
  // FMarks is null when the data has no site marks, and the guard then does nothing. The list is
  // borrowed, so Labels must outlive this object. The destructor installs null rather than the
  // list that was there before, so two of these must not be nested on one data set.
  TInstalledLabels(TD_InputSeqData& Data, const TStringList* Labels) : FMarks(Data.GetDomainMarks()) {
    if (FMarks) FMarks->SetSiteLabelsToInclude(Labels);
  }
  ~TInstalledLabels() {
    if (FMarks) FMarks->SetSiteLabelsToInclude(nullptr);
  }
  TInstalledLabels(const TInstalledLabels&) = delete;
  TInstalledLabels& operator=(const TInstalledLabels&) = delete;

 private:
  TAllSiteDomainMark* FMarks;
};

// The launcher's progress window is cleared when a preparation ends, however it ends.
class TClearProgressWhenDone {
 public:
  // Because the window is dropped at the end of the scope, a caller that still needs it after an
  // inner preparation must fetch the pointer first, as PrepareDataForParsimAnalysis does.
  explicit TClearProgressWhenDone(TD_InputSeqData& Data) : FData(Data) {}
  ~TClearProgressWhenDone() { FData.SetProgress(nullptr); }
  TClearProgressWhenDone(const TClearProgressWhenDone&) = delete;
  TClearProgressWhenDone& operator=(const TClearProgressWhenDone&) = delete;

 private:
  TD_InputSeqData& FData;
};

// Reports about a hundred times over Total units of work and lets the user
// interface repaint (and its stop button be pressed) at each report.
class TPrepProgress {
 public:
  // A Total of 0 or 1 turns reporting off, because At divides by FTotal - 1. The step is at least
  // 1, so Done % FStep is defined for small totals: 400 units give a step of 4, while 40 units
  // report at each one.
  TPrepProgress(IRuntimeProgress* Progress, int64_t Total)
      : FProgress(Total > 1 ? Progress : nullptr),
        FTotal(Total),
        FStep(std::max<int64_t>(1, RoundEven(static_cast<double>(Total) / 100.0))) {}
  // Dividing by FTotal - 1 lets a caller that counts from 0 reach 100 at its last unit. A caller
  // that counts from 1 would overshoot, for example 400 / 399, which is what the cap at 100 is
  // for.
  void At(int64_t Done) {
    if (!FProgress || Done % FStep != 0) return;
    const double percent = static_cast<double>(Done) / static_cast<double>(FTotal - 1) * 100.0;
    FProgress->SetProgress(static_cast<int32_t>(std::min<int64_t>(100, RoundEven(percent))));
    ProcessPendingEvents();
  }

 private:
  IRuntimeProgress* FProgress;
  int64_t FTotal;
  int64_t FStep;
};

bool IsCodingNuc(const TD_InputSeqData& Data) { return Data.GetIsNuc() && Data.GetIsCoding(); }

// On data that is not coding nucleotides dsoUseCodon is ignored and the work goes site by site.
// Codon mode combined with dsoUseAmino means that codons are translated to amino acids.
bool IsCodonMode(const TD_InputSeqData& Data, TDataSubsetOptions Options) {
  return Options.Contains(dsoUseCodon) && IsCodingNuc(Data);
}

// The site attributes the site choice reads (codon positions) and, in codon
// mode, the codon-position lists, brought up to date when due.
void RunPendingSiteJobs(TD_InputSeqData& Data, bool CodonMode) {
  // Call this before choosing candidates and before taking raw pointers into the codon-position
  // lists, since the lists may be rebuilt here.
  Data.UpdateCodonSitesType();
  if (CodonMode) Data.UpdateAACodonStarts();
}

// The smallest of the three counts is used so that an index below it is valid in each list: counts
// of 34, 33 and 33 give 33 codons, and an incomplete last codon is left out.
int32_t NoOfCodons(const TD_InputSeqData& Data) {
  const TLongintList* p1 = Data.GetCodonPos1();
  const TLongintList* p2 = Data.GetCodonPos2();
  const TLongintList* p3 = Data.GetCodonPos3();
  if (!p1 || !p2 || !p3) return 0;
  return std::min({p1->Count(), p2->Count(), p3->Count()});
}

// The lower bound of 0 matters because CandidateSites casts the result to size_t for a reserve,
// where a negative count would become a huge one.
int32_t NoOfInputSites(const TD_InputSeqData& Data) {
  return std::max(0, Data.GetIsNuc() ? Data.GetNoOfNucSites() : Data.GetNoOfSites());
}

// The sites (0-based) or, in codon mode, the codon indices that pass the site choice.
std::vector<int32_t> CandidateSites(TD_InputSeqData& Data, TDataSubsetOptions Options, const TStringList* Labels,
                                    bool CodonMode) {
  // The result is in ascending order. In codon mode its members are indices into the three
  // codon-position lists, not sites, so they have to go through those lists before they can index
  // a sequence.
  std::vector<int32_t> result;
  if (CodonMode) {
    const int32_t n = NoOfCodons(Data);
    const int32_t* p1 = Data.GetCodonPos1()->Values().data();
    const int32_t* p2 = Data.GetCodonPos2()->Values().data();
    const int32_t* p3 = Data.GetCodonPos3()->Values().data();
    for (int32_t k = 0; k < n; ++k)
      if (GetIsSiteIncluded(Data, Options, Labels, p1[k], p2[k], p3[k])) result.push_back(k);
  } else {
    const int32_t n = NoOfInputSites(Data);
    result.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
      if (GetIsSiteIncluded(Data, Options, Labels, i)) result.push_back(i);
  }
  return result;
}

// The character data of each taxon; every taxon must have some.
std::vector<const char*> TaxaSequences(const TOtuInfoList& Taxa) {
  // The pointers are borrowed from the taxa and keep the order of Taxa, so index t means the same
  // taxon in the sequences, in the destination rows and in the caller's list. A null taxon is
  // reported as "(none)".
  std::vector<const char*> result;
  result.reserve(Taxa.size());
  for (const TOtuInfo* info : Taxa) {
    const char* seq = info ? info->GetSequence() : nullptr;
    if (!seq) throw EZovaError("No sequence data for taxon " + (info ? info->GetName() : std::string("(none)")));
    result.push_back(seq);
  }
  return result;
}

// What a character becomes before it is classified: upper-cased, then recoded
// when a recoding scheme is in force.
using TByteTable = std::array<uint8_t, 256>;

struct TRecoding {
  bool Active = false;
  TArrayAtoZofChar Table{};
  char Apply(char Ch) const { return Active ? RecodeNucOrAmino(Ch, Table) : Ch; }
};

// Both the option and a non-empty scheme are needed. Otherwise the recoding stays inactive and
// Apply returns its character unchanged.
TRecoding MakeRecoding(TDataSubsetOptions Options, const std::string& Scheme) {
  TRecoding r;
  if (Options.Contains(dsoRecodeBases) && !Scheme.empty()) {
    ConvertStringToRecodeScheme(Scheme, r.Table, Options.Contains(dsoUseAmino) ? 'X' : 'N');
    r.Active = true;
  }
  return r;
}

// Upper-casing comes first because the recoding table covers the letters A to Z: 'a' becomes 'A'
// and only then takes the recoded letter of 'A'. Ambiguity and stops are later judged on the
// recoded letter, not on the one in the sequence.
TByteTable LetterTable(const TRecoding& Recoding) {
  TByteTable t{};
  for (int b = 0; b < 256; ++b)
    t[static_cast<size_t>(b)] = static_cast<uint8_t>(Recoding.Apply(UpperChar(static_cast<char>(b))));
  return t;
}

// How the entries of a column are judged and coded, indexed by entry.
enum class TEntryKind { Plain, Nuc, Amino, CodonCode };

// Each table has 256 members, so any byte can index it without a range check in the inner loops.
struct TEntryRules {
  TByteTable Ambiguous{};  // 1 for an ambiguous entry
  TByteTable Stop{};       // 1 for a stop
  TByteTable Output{};     // the row code of the entry, after any stop conversion
};

// Ambiguous and Stop are judged on the entry as it came in, and only Output sees the conversion.
// Short of that separation a converted stop could no longer be found and recorded.
TEntryRules MakeRules(TEntryKind Kind, bool ConvertStops, bool DistMap, std::string_view CodeTable) {
  TEntryRules r;
  for (int e = 0; e < 256; ++e) {
    const size_t i = static_cast<size_t>(e);
    const char c = static_cast<char>(e);
    switch (Kind) {
      case TEntryKind::Plain:
        // Ambiguous and Stop stay 0 for this kind, so no column is dropped for its content.
        r.Output[i] = static_cast<uint8_t>(e);
        break;
      case TEntryKind::Nuc:
        r.Ambiguous[i] = IsUnambiguousNucleotide(c) ? 0 : 1;
        r.Output[i] = DistMap ? NucToDistMap(c) : static_cast<uint8_t>(e);
        break;
      case TEntryKind::Amino: {
        r.Ambiguous[i] = IsUnambiguousAminoAcid(c) ? 0 : 1;
        r.Stop[i] = c == '*' ? 1 : 0;
        // The stop is replaced before the distance map is applied, so with both options on a '*'
        // gets the mapped code of '?'.
        const char converted = (ConvertStops && c == '*') ? '?' : c;
        r.Output[i] = DistMap ? AminoToDistMap(converted) : static_cast<uint8_t>(converted);
        break;
      }
      case TEntryKind::CodonCode: {
        // A codon code above MaxUnambiguousCodonCode is ambiguous and is never looked up in the
        // code table. A stop that is converted still counts as unambiguous here, so the conversion
        // does not push a column over the ambiguity limit.
        r.Ambiguous[i] = e > MaxUnambiguousCodonCode ? 1 : 0;
        // The size test comes before the lookup. With a code table shorter than 64 letters no
        // codon is taken for a stop, and the columns are judged by ambiguity alone.
        const bool stop = e <= MaxUnambiguousCodonCode && CodeTable.size() >= 64 && CodeTable[i] == '*';
        r.Stop[i] = stop ? 1 : 0;
        r.Output[i] = (ConvertStops && stop) ? MissingCodonCode : static_cast<uint8_t>(e);
        break;
      }
    }
  }
  return r;
}

// Rules over raw characters: the letter table applied first.
TEntryRules ComposeRules(const TEntryRules& Rules, const TByteTable& Letters) {
  // Folding both steps into one table leaves a single lookup per character in the passes: without
  // recoding, the rules for 'a' are those for 'A', and its output is the code of 'A'. Codon
  // entries cannot use this, as they are built from three characters.
  TEntryRules r;
  for (size_t b = 0; b < 256; ++b) {
    r.Ambiguous[b] = Rules.Ambiguous[Letters[b]];
    r.Stop[b] = Rules.Stop[Letters[b]];
    r.Output[b] = Rules.Output[Letters[b]];
  }
  return r;
}

// The outcome of the first pass: which candidates are kept and which of the
// kept ones held a stop.
struct TColumnChoice {
  // Positions in the candidate list, not sites. With candidates {4, 5, 9}, a Kept of {0, 2} stands
  // for the 0-based sites 4 and 9.
  std::vector<int32_t> Kept;
  // Parallel to Kept: HadStop[j] belongs to Kept[j].
  std::vector<uint8_t> HadStop;
};

// Entry(Seq, k) gives the entry of candidate k in a taxon's row.
template <class TEntryAt>
TColumnChoice ChooseColumns(const std::vector<const char*>& Seqs, int32_t NoOfCandidates, const TEntryAt& Entry,
                            const TEntryRules& Rules, int32_t MaxAmbiguous, bool ConvertStops, TPrepProgress& Progress,
                            int64_t& Done) {
  // The counters are indexed by candidate and summed over the taxa; nothing can be dropped until
  // the last row has been read, since any taxon may still push a column over the limit.
  const size_t m = static_cast<size_t>(NoOfCandidates);
  std::vector<int32_t> ambiguous(m, 0);
  std::vector<uint8_t> stops(m, 0);
  for (const char* seq : Seqs) {
    int32_t* amb = ambiguous.data();
    uint8_t* stop = stops.data();
    for (int32_t k = 0; k < NoOfCandidates; ++k) {
      const uint8_t e = Entry(seq, k);
      amb[k] += Rules.Ambiguous[e];
      stop[k] |= Rules.Stop[e];
    }
    // Done is shared with FillColumns through the reference, so the progress runs on from the
    // first pass into the second instead of starting again.
    Progress.At(++Done);
  }
  TColumnChoice choice;
  for (int32_t k = 0; k < NoOfCandidates; ++k) {
    // The limit itself is still allowed: with MaxAmbiguous 2, a column with two ambiguous entries
    // is kept and one with three is dropped.
    if (ambiguous[static_cast<size_t>(k)] > MaxAmbiguous) continue;
    // Without conversion a single stop in any taxon drops the column, so a nonzero HadStop can
    // occur only when ConvertStops is true.
    if (stops[static_cast<size_t>(k)] && !ConvertStops) continue;
    choice.Kept.push_back(k);
    choice.HadStop.push_back(stops[static_cast<size_t>(k)]);
  }
  return choice;
}

// Writes the kept entries of taxon t to Dest[t].
template <class TEntryAt>
void FillColumns(const std::vector<const char*>& Seqs, const std::vector<int32_t>& Kept, const TEntryAt& Entry,
                 const TEntryRules& Rules, const std::vector<uint8_t*>& Dest, TPrepProgress& Progress, int64_t& Done) {
  // Dest needs one pointer per sequence, each to at least Kept.size() bytes. Just those bytes are
  // written; a terminating zero is the business of whoever allocated the row. Entry and Rules must
  // be the ones the columns were chosen with, or the codes would not match the choice.
  const size_t k = Kept.size();
  const int32_t* kept = Kept.data();
  for (size_t t = 0; t < Seqs.size(); ++t) {
    const char* seq = Seqs[t];
    uint8_t* out = Dest[t];
    for (size_t j = 0; j < k; ++j) out[j] = Rules.Output[Entry(seq, kept[j])];
    Progress.At(++Done);
  }
}

// One prepared block of columns: the kept candidates and the entry codes.
struct TColumnJob {
  // Borrowed, and must stay valid while RunColumns works, because the codon lists and the
  // translation are read through it.
  TD_InputSeqData* Data = nullptr;
  TDataSubsetOptions Options;
  bool CodonMode = false;
  bool ConvertStops = false;
  // The largest number of ambiguous taxa a column may have, worked out for the number of taxa of
  // this preparation.
  int32_t MaxAmbiguous = 0;
  TRecoding Recoding;
  std::string CodeTable;
};

// Runs both passes over the candidates Cand (sites or codon indices) and
// writes the kept columns to Dest (allocated by MakeDest once the kept count
// is known). Returns the kept candidates.
template <class TMakeDest>
TColumnChoice RunColumns(const TColumnJob& Job, const std::vector<const char*>& Seqs, const std::vector<int32_t>& Cand,
                         TMakeDest&& MakeDest, IRuntimeProgress* ProgressWindow) {
  // Each of the two passes reports once per taxon, hence twice the number of sequences. A null
  // window makes the run silent.
  TPrepProgress progress(ProgressWindow, 2 * static_cast<int64_t>(Seqs.size()));
  int64_t done = 0;
  const bool distMap = Job.Options.Contains(dsoDistMap);
  const int32_t nCand = static_cast<int32_t>(Cand.size());
  const int32_t* cand = Cand.data();
  TColumnChoice choice;
  if (Job.CodonMode) {
    const TD_InputSeqData& data = *Job.Data;
    const int32_t* p1 = data.GetCodonPos1()->Values().data();
    const int32_t* p2 = data.GetCodonPos2()->Values().data();
    const int32_t* p3 = data.GetCodonPos3()->Values().data();
    if (Job.Options.Contains(dsoUseAmino)) {
      const TRecoding& recoding = Job.Recoding;
      const auto entry = [&](const char* s, int32_t k) -> uint8_t {
        const int32_t c = cand[k];
        // The three nucleotides are translated first and the recoding is applied to the amino
        // acid, so a scheme works on amino acids here. The translation is done again in the second
        // pass for the kept codons, which saves holding a translated copy of every row.
        const char aa = UpperChar(data.GetAA(UpperChar(s[p1[c]]), UpperChar(s[p2[c]]), UpperChar(s[p3[c]])));
        return static_cast<uint8_t>(recoding.Apply(aa));
      };
      const TEntryRules rules = MakeRules(TEntryKind::Amino, Job.ConvertStops, distMap, Job.CodeTable);
      choice = ChooseColumns(Seqs, nCand, entry, rules, Job.MaxAmbiguous, Job.ConvertStops, progress, done);
      // MakeDest is called after the choice is complete, with the final column count, so rows are
      // allocated once. It is also called when that count is 0, which gives every taxon a row
      // without sites.
      FillColumns(Seqs, choice.Kept, entry, rules, MakeDest(choice.Kept.size()), progress, done);
    } else {
      const auto entry = [&](const char* s, int32_t k) -> uint8_t {
        const int32_t c = cand[k];
        return TCodons::MakeCodonBitMap(s[p1[c]], s[p2[c]], s[p3[c]]);
      };
      // Codon codes take neither the distance map nor the recoding; both work on single letters.
      const TEntryRules rules = MakeRules(TEntryKind::CodonCode, Job.ConvertStops, false, Job.CodeTable);
      choice = ChooseColumns(Seqs, nCand, entry, rules, Job.MaxAmbiguous, Job.ConvertStops, progress, done);
      FillColumns(Seqs, choice.Kept, entry, rules, MakeDest(choice.Kept.size()), progress, done);
    }
  } else {
    // dsoUseNuc wins when both options are set. With neither, the characters pass through with no
    // test for ambiguity or stops, though upper-casing and recoding still apply.
    const TEntryKind kind = Job.Options.Contains(dsoUseNuc)     ? TEntryKind::Nuc
                            : Job.Options.Contains(dsoUseAmino) ? TEntryKind::Amino
                                                                : TEntryKind::Plain;
    const TEntryRules rules =
        ComposeRules(MakeRules(kind, Job.ConvertStops, distMap, Job.CodeTable), LetterTable(Job.Recoding));
    const auto entry = [cand](const char* s, int32_t k) -> uint8_t { return static_cast<uint8_t>(s[cand[k]]); };
    choice = ChooseColumns(Seqs, nCand, entry, rules, Job.MaxAmbiguous, Job.ConvertStops, progress, done);
    FillColumns(Seqs, choice.Kept, entry, rules, MakeDest(choice.Kept.size()), progress, done);
  }
  return choice;
}

// Whether the stops a kept column held are recorded as converted sites: only
// amino acids are recorded (stop codon codes become missing codes silently).
bool RecordsStops(const TColumnJob& Job) { return Job.ConvertStops && Job.Options.Contains(dsoUseAmino); }

// Candidate is a site or codon index, not a position in the kept list, so callers look it up in
// their candidates first. The numbers stored are 1-based. A codon adds three of them: one at the
// 0-based sites 6, 7 and 8 adds 7, 8 and 9.
void AddIncludedSites(TD_InputSeqData& Data, bool CodonMode, int32_t Candidate) {
  if (CodonMode) {
    Data.FIncludedSites.push_back(Data.GetCodonPos1()->Get(Candidate) + 1);
    Data.FIncludedSites.push_back(Data.GetCodonPos2()->Get(Candidate) + 1);
    Data.FIncludedSites.push_back(Data.GetCodonPos3()->Get(Candidate) + 1);
  } else {
    Data.FIncludedSites.push_back(Candidate + 1);
  }
}

TColumnJob MakeJob(TD_InputSeqData& Data, TDataSubsetOptions Options, bool CodonMode, int32_t NoOfTaxa,
                   const std::string& RecodeScheme, int32_t SiteCoverage, bool ConvertStops) {
  TColumnJob job;
  job.Data = &Data;
  job.Options = Options;
  job.CodonMode = CodonMode;
  job.ConvertStops = ConvertStops;
  job.MaxAmbiguous = GetMaxAmbiguousAllowed(Options, NoOfTaxa, SiteCoverage);
  job.Recoding = MakeRecoding(Options, RecodeScheme);
  job.CodeTable = Data.GetCodeTable();
  return job;
}

// Must be called from inside a catch block, because the bare throw needs an exception in flight.
// The order of the handlers counts: an EAbort goes on unchanged, so that a user's stop is not
// reported as an error, and bad_alloc has to come before std::exception, its base class.
[[noreturn]] void RethrowPreparationError(const std::string& Prefix) {
  try {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const std::bad_alloc&) {
    RaiseErrorMessage(HC_Unexpected_Error, Prefix + "Not enough memory to prepare the data for the analysis");
  } catch (const std::exception& E) {
    RaiseErrorMessage(HC_Unexpected_Error, Prefix + UserErrorText(E));
  }
}

// Trimmed of blanks and control characters at both ends.
std::string_view TrimmedView(std::string_view S) {
  // The result is a view into S and is valid only as long as the caller's string. The casts to
  // unsigned char keep bytes above 127 from comparing as negative and being trimmed. A string of
  // blanks gives an empty view.
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

}  // namespace

// ---- Site choice ----

bool GetIsSiteIncluded(TD_InputSeqData& Data, TDataSubsetOptions Options, const TStringList* Labels, int32_t Site,
                       int32_t Site2, int32_t Site3) {
  // The label choice is tested on the first site alone, also for a codon. Without site marks every
  // site counts as used, and the label options have no effect.
  if (const TAllSiteDomainMark* marks = Data.GetDomainMarks()) {
    bool used;
    // Only the presence of a list is passed on, not the list itself; TInstalledLabels is what
    // hands the list to the marks.
    if (Options.Contains(dsoUseOnlyLabelledSites))
      used = marks->IsSiteUsedWithLabel(Site, Labels != nullptr);
    else if (Options.Contains(dsoUseOnlyUnlabelledSites))
      used = marks->IsSiteUsedWithNoLabel(Site);
    else
      used = marks->GetIsSiteUsed(Site);
    if (!used) return false;
  }
  if (!IsCodingNuc(Data)) return true;
  // A site is refused when it carries a position attribute whose option is off: without
  // dsoUse3rdPos, sites marked zov3rdBase are left out. A site with none of the four attributes
  // passes.
  if (Options.Contains(dsoUseNuc)) {
    const TSiteAttr& attr = Data.GetSiteAttr(Site);
    if (attr.Contains(zov1stBase) && !Options.Contains(dsoUse1stPos)) return false;
    if (attr.Contains(zov2ndBase) && !Options.Contains(dsoUse2ndPos)) return false;
    if (attr.Contains(zov3rdBase) && !Options.Contains(dsoUse3rdPos)) return false;
    if (attr.Contains(zov0thBase) && !Options.Contains(dsoUseNonCod)) return false;
    return true;
  }
  // A codon needs all three of its positions. The second and third sites have to be used as well,
  // but they are not tested for labels.
  if (Options.Contains(dsoUseCodon)) {
    const TAllSiteDomainMark* marks = Data.GetDomainMarks();
    if (!marks) return Site2 >= 0 && Site3 >= 0;
    return Site2 >= 0 && Site3 >= 0 && marks->GetIsSiteUsed(Site) && marks->GetIsSiteUsed(Site2) &&
           marks->GetIsSiteUsed(Site3);
  }
  return true;
}

// Counts the candidates before any sequence is read, so it is an upper bound: a preparation may
// still drop columns for ambiguity or stops. In codon mode the number is in codons, not sites.
int32_t GetMaxSitesIncluded(TD_InputSeqData& Data, TDataSubsetOptions Options, const TStringList* Labels) {
  const bool codonMode = IsCodonMode(Data, Options);
  RunPendingSiteJobs(Data, codonMode);
  return static_cast<int32_t>(CandidateSites(Data, Options, Labels, codonMode).size());
}

// Complete deletion takes precedence over partial deletion. For partial deletion with 10 taxa and
// a coverage of 75, 7.5 taxa are needed, rounded up to 8, so 2 may be ambiguous. With neither
// option the limit is the number of taxa, which no column can exceed.
int32_t GetMaxAmbiguousAllowed(TDataSubsetOptions Options, int32_t NoOfTaxa, int32_t SiteCoverage) {
  if (Options.Contains(dsoCompleteDeletion)) return 0;
  if (Options.Contains(dsoPartialDeletion)) {
    // Single precision, as the coverage has always been computed.
    const float fraction = static_cast<float>(SiteCoverage) * 1.0f / 100.0f;
    // The precision matters because of the ceiling that follows: a product that lands just above a
    // whole number instead of on it asks for one more taxon and changes which sites are kept.
    const float needed = static_cast<float>(NoOfTaxa) * fraction;
    // At least one taxon must have an unambiguous entry, even at a coverage of 0, so a column that
    // is ambiguous in every taxon is dropped.
    const int32_t c = std::max(1, static_cast<int32_t>(std::ceil(needed)));
    return NoOfTaxa - c;
  }
  return NoOfTaxa;
}

// ---- Distance preparation ----

TIntArray PrepareDataForDistAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options, TSeqRowList& Rows,
                                     const TOtuInfoList& Taxa, int32_t& NoOfTaxa, int32_t& NoOfSites,
                                     const TStringList* Labels, const std::string& RecodeScheme, int32_t SiteCoverage) {
  // Declared first so that it is destroyed last, after the handler below has run. The returned
  // numbers are 1-based sites, or 1-based codon numbers in codon mode, and match the columns of
  // Rows one to one.
  TClearProgressWhenDone clearProgress(Data);
  TIntArray result;
  Rows.Clear();
  Data.FIncludedSites.clear();
  // The converted sites describe this preparation only; stale ones from an
  // earlier run would be read as this run's.
  Data.FStopCodonSites.Clear();
  NoOfTaxa = 0;
  NoOfSites = 0;
  const bool codonMode = IsCodonMode(Data, Options);
  RunPendingSiteJobs(Data, codonMode);
  try {
    const int32_t n = static_cast<int32_t>(Taxa.size());
    // Has to stand before the candidates are chosen, since the label tests read the installed
    // list. It is taken out again at the end of the try block, also when an exception leaves it.
    TInstalledLabels installed(Data, Labels);
    const std::vector<int32_t> cand = CandidateSites(Data, Options, Labels, codonMode);
    // Without candidates Rows stays empty and NoOfTaxa stays 0. When there are candidates but all
    // columns are dropped, the rows exist and NoOfTaxa is set while NoOfSites is 0; callers can
    // tell the two cases apart.
    if (cand.empty()) return result;
    const std::vector<const char*> seqs = TaxaSequences(Taxa);
    const TColumnJob job =
        MakeJob(Data, Options, codonMode, n, RecodeScheme, SiteCoverage, Data.FConvertStopsToMissing);

    std::vector<uint8_t*> dest;
    const auto makeDest = [&](size_t Kept) -> const std::vector<uint8_t*>& {
      for (int32_t t = 0; t < n; ++t) {
        // The buffer starts uninitialized, which is fine because FillColumns writes each of the
        // Kept bytes and the zero is set here. Row lengths should be taken from NoOfSites and not
        // from that zero, as a codon code may itself be 0.
        auto row = std::make_unique_for_overwrite<uint8_t[]>(Kept + 1);
        row[Kept] = 0;
        // Taken before the move: ownership passes to Rows, but the buffer stays where it is, so
        // the pointer remains valid for the second pass.
        dest.push_back(row.get());
        Rows.Add(std::move(row));
      }
      return dest;
    };
    const TColumnChoice choice = RunColumns(job, seqs, cand, makeDest, Data.GetProgress());

    const bool recordStops = RecordsStops(job);
    result.reserve(choice.Kept.size());
    for (size_t j = 0; j < choice.Kept.size(); ++j) {
      // Two steps of indexing: Kept gives a position in cand, and cand gives the site or codon
      // index.
      const int32_t c = cand[static_cast<size_t>(choice.Kept[j])];
      result.push_back(c + 1);
      AddIncludedSites(Data, codonMode, c);
      if (recordStops && choice.HadStop[j]) Data.FStopCodonSites.Add(c + 1);
    }
    NoOfSites = static_cast<int32_t>(choice.Kept.size());
    NoOfTaxa = n;
  } catch (...) {
    // Rows may have been allocated but not yet filled when the exception came, so they are dropped
    // and the counts reset before the error goes on.
    Rows.Clear();
    NoOfTaxa = 0;
    NoOfSites = 0;
    RethrowPreparationError("");
  }
  return result;
}

// ---- Parsimony preparation ----

TIntArray PrepareDataForParsimAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options, TSeqRowList& Rows,
                                       const TOtuInfoList& Taxa, int32_t& NoOfTaxa, int32_t& NoOfSites,
                                       int32_t& NoOfInfoSites, int32_t& ConstContribute, const TStringList* Labels,
                                       const std::string& RecodeScheme, int32_t SiteCoverage) {
  ConstContribute = 0;
  NoOfInfoSites = 0;
  Rows.Clear();
  // The distance preparation clears the progress window; its second half is shown here.
  IRuntimeProgress* progressWindow = Data.GetProgress();
  TClearProgressWhenDone clearProgress(Data);
  TSeqRowList temp;
  TIntArray result =
      PrepareDataForDistAnalysis(Data, Options, temp, Taxa, NoOfTaxa, NoOfSites, Labels, RecodeScheme, SiteCoverage);
  // Empty means that no site passed the site choice. Rows that exist but hold no sites go on
  // through the code below, whose loops then do nothing.
  if (temp.IsEmpty()) return result;
  try {
    const int32_t n = temp.Count();
    const int32_t k = NoOfSites;
    const bool useNuc = Options.Contains(dsoUseNuc);
    const bool useAmino = !useNuc && Options.Contains(dsoUseAmino);
    const bool parsimMap = Options.Contains(dsoParsimMap);

    // Parsimony-informative sites, counted over blocks of sites so that the
    // state counts of a block stay in the cache. A character is counted under
    // its letter when it is an unambiguous nucleotide (amino acid).
    if (useNuc || useAmino) {
      // The count needs letters, so it runs before the parsimony maps below replace them.
      constexpr int32_t Slots = 27;  // A..Z and a slot for everything else
      TByteTable slotOf{};
      for (int b = 0; b < 256; ++b) {
        const char c = UpperChar(static_cast<char>(b));
        const bool unambiguous = useNuc ? IsUnambiguousNucleotide(c) : IsUnambiguousAminoAcid(c);
        // 'A' takes slot 0 and 'T' slot 19; anything ambiguous takes slot 26, which the totals
        // below leave out. The slot must stay below 27, or the count would land in the next site's
        // slots.
        slotOf[static_cast<size_t>(b)] = static_cast<uint8_t>(unambiguous ? c - 'A' : Slots - 1);
      }
      constexpr int32_t Block = 1024;
      std::vector<int32_t> counts(static_cast<size_t>(Block) * Slots);
      // Rounded up so that a partial last block is included: 2500 sites make 3 blocks of 1024,
      // 1024 and 452 sites.
      const int32_t nBlocks = (k + Block - 1) / Block;
      TPrepProgress progress(progressWindow, nBlocks);
      for (int32_t blk = 0; blk < nBlocks; ++blk) {
        progress.At(blk);
        const int32_t b0 = blk * Block;
        const int32_t len = std::min(Block, k - b0);
        // The counters are reused from block to block, so those of the sites in this block are
        // cleared first; a short last block clears just its own part.
        std::fill(counts.begin(), counts.begin() + static_cast<ptrdiff_t>(len) * Slots, 0);
        for (int32_t t = 0; t < n; ++t) {
          const uint8_t* row = temp[t] + b0;
          int32_t* cnt = counts.data();
          for (int32_t s = 0; s < len; ++s) ++cnt[s * Slots + slotOf[row[s]]];
        }
        for (int32_t s = 0; s < len; ++s) {
          const int32_t* cnt = counts.data() + static_cast<ptrdiff_t>(s) * Slots;
          // A site is informative when at least two states occur at least twice, such as A A G G
          // T. Otherwise every state but the largest occurs once at most, so total - largest is
          // the number of states less one, the changes the site needs on any tree: A A A G T adds
          // 5 - 3 = 2.
          int32_t total = 0, largest = 0, seenTwice = 0;
          for (int32_t x = 0; x < Slots - 1; ++x) {
            total += cnt[x];
            largest = std::max(largest, cnt[x]);
            if (cnt[x] >= 2) ++seenTwice;
          }
          if (seenTwice >= 2)
            ++NoOfInfoSites;
          else
            ConstContribute += total - largest;
        }
      }
    }

    if (parsimMap && useNuc) {
      // One byte a site: the letters are replaced in place.
      for (int32_t t = 0; t < n; ++t) {
        uint8_t* row = temp[t];
        for (int32_t s = 0; s < k; ++s) row[s] = NucToParsimMap(static_cast<char>(row[s]));
      }
      Rows = std::move(temp);
    } else if (parsimMap && useAmino) {
      for (int32_t t = 0; t < n; ++t) {
        // AminoToParsimMap gives values for 32-bit entries, so these rows cannot be rewritten in
        // place like the nucleotide rows. Releasing each letter row right after its conversion
        // keeps the two full sets from existing together.
        auto wide = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(k) + 1);
        const uint8_t* row = temp[t];
        for (int32_t s = 0; s < k; ++s) wide[static_cast<size_t>(s)] = AminoToParsimMap(static_cast<char>(row[s]));
        wide[static_cast<size_t>(k)] = 0;
        Rows.AddWide(std::move(wide));
        temp.ExtractRow(t).reset();  // the letters are not needed any more
      }
    } else {
      Rows = std::move(temp);
    }
  } catch (...) {
    Rows.Clear();
    RethrowPreparationError("");
  }
  return result;
}

// ---- Likelihood preparation ----

TIntArray PrepareDataForMLAnalysis(TD_InputSeqData& Data, IDataSubsetAnalysisInfo* Info) {
  if (!Info)
    RaiseErrorMessage(HC_Unexpected_Error,
                      "Application error: Invalid call to PrepareDataForMLAnalysis. Requires TAnalysisInfo");
  // A local guard, so the flag is cleared on every way out, including the exceptions raised below.
  // It is set to false whatever it was on entry, so a caller has to set it again before each call
  // that is to convert stops.
  struct TEndStopConversion {
    TD_InputSeqData& Data;
    ~TEndStopConversion() { Data.FConvertStopsToMissing = false; }
  } endConversion{Data};

  TStringList& seqStrings = Info->GetSeqStrings();
  seqStrings.Clear();
  // Must happen before the distance preparation, which reads the flag when it sets up its column
  // job.
  if (Info->GetUsrOperation() == dtdoEpML) Data.FConvertStopsToMissing = true;

  TIntArray result;
  int32_t noOfSeqs = 0;
  int32_t noOfSites = 0;
  {
    TSeqRowList temp;
    result =
        PrepareDataForDistAnalysis(Data, Info->GetSubsetOptions(), temp, Info->GetUsedOtuInfos(), noOfSeqs, noOfSites,
                                   Info->GetLabelsUsed(), Info->GetRecodeScheme(), Info->GetSiteCoverage());
    Info->SetNoOfSeqs(noOfSeqs);
    Info->SetNoOfSites(noOfSites);
    seqStrings.Reserve(temp.Count());
    for (int32_t t = 0; t < temp.Count(); ++t) {
      // Built with an explicit length, so a zero byte among the codes would not cut the string
      // short. The byte row is freed right after its copy, which keeps the extra memory to about
      // one row.
      seqStrings.Add(std::string(reinterpret_cast<const char*>(temp[t]), static_cast<size_t>(noOfSites)));
      temp.ExtractRow(t).reset();
    }
  }

  // Without a site every sequence looks empty: say what is wrong rather than
  // offering to drop them all and then asking for more sequences.
  if (noOfSites < 1 && noOfSeqs > 0) RaiseErrorMessage(HC_NoCommonSites, "No common sites found.");
  // May remove taxa, which changes the strings, the names and the sequence count in Info. The
  // steps below therefore take their counts from the strings or from Info, not from noOfSeqs.
  if (!CheckFilterEmptySequences(Info)) throw EAbort("User aborted the analysis");

  std::string msg;
  if (!SeqDataIsValidForLikelihoodAnalysis(seqStrings, msg)) RaiseErrorMessage(HC_Unexpected_Error, msg);

  // Gaps are counted per taxon over the prepared sequences that remain, before
  // any transposition turns taxa into sites.
  if (Data.FCountGaps) {
    const int32_t nSeqs = seqStrings.Count();
    // The array may have been sized for all the taxa in the data set; here it is fitted to the
    // sequences that are left, so that index t means sequence t.
    if (static_cast<int32_t>(Data.FGapCounts.size()) != nSeqs) Data.FGapCounts.resize(static_cast<size_t>(nSeqs));
    std::fill(Data.FGapCounts.begin(), Data.FGapCounts.end(), 0);
    for (int32_t t = 0; t < nSeqs; ++t) {
      const std::string& s = seqStrings[t];
      const size_t len = std::min(s.size(), static_cast<size_t>(std::max(0, Info->GetNoOfSites())));
      Data.FGapCounts[static_cast<size_t>(t)] = static_cast<int32_t>(std::count(s.begin(), s.begin() + len, '-'));
    }
  }

  // Turns 3 sequences of 500 sites into 500 strings of 3 characters named site-1 to site-500. Each
  // sequence must have at least nSites characters, since the column is read by plain indexing.
  if (Info->GetTransposeData()) {
    const int32_t nSeqs = seqStrings.Count();
    const int32_t nSites = Info->GetNoOfSites();
    TStringList transposed;
    transposed.Reserve(nSites);
    for (int32_t p = 0; p < nSites; ++p) {
      std::string column(static_cast<size_t>(nSeqs), ' ');
      for (int32_t t = 0; t < nSeqs; ++t) column[static_cast<size_t>(t)] = seqStrings[t][static_cast<size_t>(p)];
      transposed.Add(column);
    }
    // The order matters: the old sequence count becomes the site count and must be read before the
    // next line overwrites it.
    Info->SetNoOfSites(Info->GetNoOfSeqs());
    Info->SetNoOfSeqs(transposed.Count());
    TStringList& names = Info->GetOtuNames();
    names.Clear();
    for (int32_t p = 0; p < transposed.Count(); ++p) names.Add(fmt::format("site-{}", p + 1));
    seqStrings.Assign(transposed);
  }
  return result;
}

// The choice is kept in the data set, so it stays in force for a later call of the two-argument
// form. The counts start at one per taxon and are fitted to the remaining sequences there.
TIntArray PrepareDataForMLAnalysis(TD_InputSeqData& Data, IDataSubsetAnalysisInfo* Info, bool CountGaps) {
  Data.FCountGaps = CountGaps;
  if (CountGaps) Data.FGapCounts.assign(static_cast<size_t>(std::max(0, Data.GetNoOfTaxa())), 0);
  return PrepareDataForMLAnalysis(Data, Info);
}

// ---- Partitioned preparation ----

TIntArray PrepareDataForPartitionedMLAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options,
                                              TDataPartitionList& Partitions, const TOtuInfoList& Taxa, int32_t& NoOfTaxa,
                                              int32_t& NoOfSites, const TStringList* Labels,
                                              const std::string& RecodeScheme, int32_t SiteCoverage) {
  NoOfTaxa = 0;
  NoOfSites = 0;
  Data.FIncludedSites.clear();
  Data.FStopCodonSites.Clear();
  TIntArray result;
  const bool codonMode = IsCodonMode(Data, Options);
  try {
    RunPendingSiteJobs(Data, codonMode);
    const int32_t n = static_cast<int32_t>(Taxa.size());
    TInstalledLabels installed(Data, Labels);
    const std::vector<int32_t> cand = CandidateSites(Data, Options, Labels, codonMode);
    if (cand.empty()) return result;
    const std::vector<const char*> seqs = TaxaSequences(Taxa);
    // Partitions never convert stops: a column with a stop is left out.
    const TColumnJob job = MakeJob(Data, Options, codonMode, n, RecodeScheme, SiteCoverage, false);

    // One partition is made for each domain returned here, in that order. Without site marks there
    // are no domains, so no partition is made and the site count stays 0.
    TDomainInfoArray domains;
    if (const TAllSiteDomainMark* marks = Data.GetDomainMarks()) marks->GetIncludedDomains(domains);
    int32_t total = 0;
    for (const TDomainInfo* domain : domains) {
      std::vector<int32_t> inRange;
      for (int32_t c : cand) {
        // A codon belongs to a domain only when its first and third positions both lie within the
        // range, ends included: for a domain from 10 to 20, a codon at 9, 10 and 11 is left out. A
        // site covered by two domains goes into both partitions and is counted in each.
        const int32_t first = codonMode ? Data.GetCodonPos1()->Get(c) : c;
        const int32_t last = codonMode ? Data.GetCodonPos3()->Get(c) : c;
        if (first >= domain->FromSite && last <= domain->ToSite) inRange.push_back(c);
      }
      auto partition = std::make_unique<TStringList>();
      std::vector<std::string> rows(static_cast<size_t>(n));
      std::vector<uint8_t*> dest;
      // rows already has its final size, so the strings themselves do not move after their data
      // pointers are taken. That matters for short strings, which may keep their characters inside
      // the string object. Each string gets its full length before its pointer is stored.
      const auto makeDest = [&](size_t Kept) -> const std::vector<uint8_t*>& {
        for (std::string& row : rows) {
          row.assign(Kept, '\0');
          dest.push_back(reinterpret_cast<uint8_t*>(row.data()));
        }
        return dest;
      };
      const TColumnChoice choice = RunColumns(job, seqs, inRange, makeDest, nullptr);
      for (int32_t j : choice.Kept) AddIncludedSites(Data, codonMode, inRange[static_cast<size_t>(j)]);
      partition->Reserve(n);
      for (std::string& row : rows) partition->Add(row);
      // A domain that keeps no column still adds a partition, of n empty strings, so partition
      // numbers keep matching the domains.
      Partitions.Add(std::move(partition));
      total += static_cast<int32_t>(choice.Kept.size());
    }
    NoOfTaxa = n;
    // The total over all partitions: the site count of one partition alone
    // would describe only the last gene or domain.
    NoOfSites = total;
    // These are 1-based sites over all partitions, one after the other. In codon mode each codon
    // gives three entries, unlike the distance preparation, which returns codon numbers.
    result = Data.FIncludedSites;
  } catch (...) {
    NoOfTaxa = 0;
    NoOfSites = 0;
    RethrowPreparationError("An error occurred when preparing the sequence data: ");
  }
  return result;
}

// ---- Codon-selection preparation ----

TIntArray PrepareDataForCodonOmegaAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options, TSeqRowList& Rows,
                                           const TOtuInfoList& Taxa, int32_t& NoOfTaxa, int32_t& NoOfSites,
                                           const TStringList* Labels, int32_t SiteCoverage) {
  TClearProgressWhenDone clearProgress(Data);
  NoOfTaxa = 0;
  NoOfSites = 0;
  Rows.Clear();
  TIntArray result;
  Data.FStopCodonSites.Clear();
  try {
    const int32_t n = static_cast<int32_t>(Taxa.size());
    // The codon lists are requested whatever the options say, because this preparation works on
    // codons only.
    RunPendingSiteJobs(Data, true);
    TInstalledLabels installed(Data, Labels);
    const TAllSiteDomainMark* marks = Data.GetDomainMarks();
    const int32_t nCodons = NoOfCodons(Data);
    if (nCodons == 0) return result;
    const int32_t* p1 = Data.GetCodonPos1()->Values().data();
    const int32_t* p2 = Data.GetCodonPos2()->Values().data();
    const int32_t* p3 = Data.GetCodonPos3()->Values().data();

    // Here the label choice is applied to each of a codon's three sites, which is stricter than
    // GetIsSiteIncluded, where only the first one is tested.
    const auto siteUsed = [&](int32_t Site) {
      if (!marks) return true;
      if (Options.Contains(dsoUseOnlyLabelledSites)) return marks->IsSiteUsedWithLabel(Site, Labels != nullptr);
      if (Options.Contains(dsoUseOnlyUnlabelledSites)) return marks->IsSiteUsedWithNoLabel(Site);
      return marks->GetIsSiteUsed(Site);
    };
    // The codons that pass are marked and counted before anything is allocated, as their number
    // sets the length of the rows.
    std::vector<uint8_t> passes(static_cast<size_t>(nCodons), 0);
    int32_t passing = 0;
    for (int32_t k = 0; k < nCodons; ++k)
      if (siteUsed(p1[k]) && siteUsed(p2[k]) && siteUsed(p3[k])) {
        passes[static_cast<size_t>(k)] = 1;
        ++passing;
      }
    // An upper bound, since codons may still be dropped below. It is computed in 64 bits because
    // three times the codon count may exceed the int32 range.
    const int64_t rowLength = 3 * static_cast<int64_t>(passing);
    if (rowLength == 0) return result;

    int32_t maxAmbiguous;
    if (Options.Contains(dsoCompleteDeletion))
      maxAmbiguous = 0;
    else if (Options.Contains(dsoPartialDeletion))
      maxAmbiguous = GetMaxAmbiguousAllowed(Options, n, SiteCoverage);
    else
      maxAmbiguous = n + 1;

    const std::vector<const char*> seqs = TaxaSequences(Taxa);
    const std::string codeTable = Data.GetCodeTable();
    const bool convertStops = Data.FConvertStopsToMissing;
    const char gap = Data.GetGapSym();
    std::vector<uint8_t*> rows;
    for (int32_t t = 0; t < n; ++t) {
      // Zero-filled on purpose, unlike the rows of the distance preparation: when codons are
      // dropped, the unused tail stays zero and each row ends with a zero right after its last
      // kept codon.
      auto row = std::make_unique<uint8_t[]>(static_cast<size_t>(rowLength) + 1);
      rows.push_back(row.get());
      Rows.Add(std::move(row));
    }
    std::array<std::vector<char>, 3> nucCols;
    for (auto& col : nucCols) col.resize(static_cast<size_t>(n));
    std::vector<uint8_t> codeCol(static_cast<size_t>(n));
    TPrepProgress progress(Data.GetProgress(), nCodons);
    int64_t out = 0;
    for (int32_t k = 0; k < nCodons; ++k) {
      if (!passes[static_cast<size_t>(k)]) continue;
      progress.At(k);
      for (int32_t t = 0; t < n; ++t) {
        const char* s = seqs[static_cast<size_t>(t)];
        const char c1 = UpperChar(s[p1[k]]), c2 = UpperChar(s[p2[k]]), c3 = UpperChar(s[p3[k]]);
        nucCols[0][static_cast<size_t>(t)] = c1;
        nucCols[1][static_cast<size_t>(t)] = c2;
        nucCols[2][static_cast<size_t>(t)] = c3;
        codeCol[static_cast<size_t>(t)] = TCodons::MakeCodonBitMap(c1, c2, c3);
      }
      // Each codon position is judged by itself. With a limit of 1, two taxa that are ambiguous at
      // different positions leave every count at 1 and the codon is kept; two at the same position
      // drop it.
      if (CountAmbiguousInNucCol(nucCols[0].data(), n) > maxAmbiguous ||
          CountAmbiguousInNucCol(nucCols[1].data(), n) > maxAmbiguous ||
          CountAmbiguousInNucCol(nucCols[2].data(), n) > maxAmbiguous)
        continue;
      if (HasStopCodonInCodonMapCol(codeCol.data(), n, codeTable)) {
        if (!convertStops) continue;
        // A stop codon becomes three missing nucleotides in the rows the
        // outside programs read; a stop left as it is would stop them.
        for (int32_t t = 0; t < n; ++t) {
          // The code is compared with the largest unambiguous one before it indexes the table,
          // because codes for ambiguous codons lie beyond it.
          const uint8_t code = codeCol[static_cast<size_t>(t)];
          if (code <= MaxUnambiguousCodonCode && codeTable[code] == '*')
            for (auto& col : nucCols) col[static_cast<size_t>(t)] = '?';
        }
        // Recorded as a 1-based codon number, while the result below holds the nucleotide position
        // 3 * k + 1. For k = 4 these are 5 and 13.
        Data.FStopCodonSites.Add(k + 1);
      }
      bool allGaps = true;
      for (int32_t t = 0; t < n && allGaps; ++t)
        allGaps = nucCols[0][static_cast<size_t>(t)] == gap && nucCols[1][static_cast<size_t>(t)] == gap &&
                  nucCols[2][static_cast<size_t>(t)] == gap;
      if (allGaps) continue;
      // The position counts along the codons strung together, dropped ones included, and not along
      // the alignment, where noncoding sites may lie between codons.
      result.push_back(3 * k + 1);
      for (int32_t t = 0; t < n; ++t) {
        // out is the same for all taxa and grows by 3 only when a codon is kept, so the rows stay
        // aligned and without holes.
        uint8_t* row = rows[static_cast<size_t>(t)] + out;
        row[0] = static_cast<uint8_t>(nucCols[0][static_cast<size_t>(t)]);
        row[1] = static_cast<uint8_t>(nucCols[1][static_cast<size_t>(t)]);
        row[2] = static_cast<uint8_t>(nucCols[2][static_cast<size_t>(t)]);
      }
      out += 3;
    }
    // Counted in nucleotides, three for each kept codon, whereas result has one entry per codon.
    NoOfSites = static_cast<int32_t>(out);
    NoOfTaxa = n;
  } catch (const EAbort&) {
    // An abort goes on as it is, so the caller can tell it from a failure; other exceptions are
    // replaced by the single message below.
    result.clear();
    Rows.Clear();
    throw;
  } catch (...) {
    result.clear();
    Rows.Clear();
    NoOfTaxa = 0;
    NoOfSites = 0;
    RaiseErrorMessage(HC_Unexpected_Error, "Failed to prepare data for codon based test of selection.");
  }
  return result;
}

// ---- Other operations ----

TIntArray GetStopCodonsSitesConvertedToMissingData(const TD_InputSeqData& Data) {
  // Describes the latest preparation that cleared and filled the list. The entries are 1-based
  // sites when it worked by sites and 1-based codon numbers when it worked by codons.
  return Data.FStopCodonSites.ToArray();
}

void PreProcessDataFromVelocronAnalysis(TOtuInfoList& List) {
  List.clear();
  if (const TAllOtuInfo* taxa = CurrentAllOtuInfos()) taxa->UsedOtuInfos(List, false);
}

bool CheckFilterEmptySequences(IDataSubsetAnalysisInfo* Info) {
  if (!Info)
    RaiseErrorMessage(HC_Unexpected_Error, "Application error: CheckFilterEmptySequences requires TAnalysisInfo");
  if (Info->GetUsedOtuInfos().empty()) return true;
  TStringList& seqStrings = Info->GetSeqStrings();
  TIntArray empty;
  for (int32_t i = 0; i < seqStrings.Count(); ++i) {
    const std::string& s = seqStrings[i];
    // Only '-' counts as no data, so a sequence of '?' is kept. An empty string also passes this
    // test, which is why the likelihood preparation deals with a missing site count before it
    // calls this function.
    if (std::all_of(s.begin(), s.end(), [](char c) { return c == '-'; })) empty.push_back(i);
  }
  if (empty.empty()) return true;

  IRuntimeProgress* progress = Info->GetProgress();
  // The progress window is hidden while the question is on screen and shown again for either
  // answer. Nothing in Info has been changed yet at this point, so answering no leaves the
  // sequences and names as they were.
  if (progress) progress->Hide();
  const TModalResult answer =
      Dialogs().MessageDlg(TaxaWithNoDataMsg(empty, Info->GetUsedOtuInfos()), TMsgDlgType::mtConfirmation,
                           {mbYes, mbNo}, 0, "Disable unusable sequences?");
  if (progress) progress->Show();
  if (answer != mrYes) return false;

  Info->SetTaxaRemovedForLackOfData(true);
  TStringList& names = Info->GetOtuNames();
  const auto nameAt = [&names](int32_t i) { return i < names.Count() ? names[i] : std::string(); };

  // The input trees lose the dropped taxa too.
  TTreeList* trees = Info->GetOriTreeList();
  // Owns a tree list parsed from the user's Newick text. It lives to the end of the function
  // because trees may point into it; a list that came from Info is not owned here.
  std::unique_ptr<TTreeList> parsed;
  if (!trees && !Info->GetUserNewickTree().empty()) {
    parsed = std::make_unique<TTreeList>();
    if (parsed->ImportFromNewick(Info->GetUserNewickTree(), &names, true)) trees = parsed.get();
  }
  if (trees && trees->NoOfTrees() > 0) {
    IAnalysisSummarySink* summary = Info->GetAnalysisSummary();
    for (auto it = empty.rbegin(); it != empty.rend(); ++it) {
      // The name is looked up by index, so the trees have to be pruned before the loop further
      // down deletes names.
      const std::string name = nameAt(*it);
      std::string msg;
      trees->RemoveOTU(name, true, msg);
      if (summary) {
        summary->AddMessage(fmt::format(
            "Warning: \"{}\" was removed from the input tree because sequence data is missing for that taxon", name));
        if (!msg.empty()) summary->AddMessage("Warning: " + msg);
      }
    }
    // The first tree is written back as text, so that later steps which read the user tree do not
    // see the dropped taxa.
    Info->SetUserNewickTree(trees->OutputNewickTree(0, trees->isBLen(), trees->isStats(), 0.0));
  }

  // Runs from the highest index down so that the remaining indices stay valid: with {1, 3},
  // deleting 1 first would make 3 point at what had been sequence 4.
  for (auto it = empty.rbegin(); it != empty.rend(); ++it) {
    const int32_t i = *it;
    seqStrings.Delete(i);
    const TOtuInfoList& used = Info->GetUsedOtuInfos();
    if (i < static_cast<int32_t>(used.size())) {
      if (TOtuInfo* taxon = used[static_cast<size_t>(i)]) {
        // Both flags are set before DeleteUsedOtuInfo, while the pointer taken from the list is
        // still known to be good.
        taxon->IsUsed = false;
        // An analysis holds copies of the open data's taxa: the taxon is disabled there too.
        if (TAllOtuInfo* taxa = CurrentAllOtuInfos())
          if (TOtuInfo* record = taxa->GetOtuInfoByName(taxon->GetName())) record->IsUsed = false;
      }
      Info->DeleteUsedOtuInfo(i);
    }
    if (i < names.Count()) names.Delete(i);
  }
  Info->SetNoOfSeqs(seqStrings.Count());
  return true;
}

bool SeqDataIsValidForLikelihoodAnalysis(const TStringList& SeqStrings, std::string& Msg) {
  static constexpr char Insufficient[] =
      "insufficient data available for ML analysis. Please validate your sequence data";
  // Msg is set only when the result is false; on success it keeps whatever the caller had in it.
  if (SeqStrings.Count() < 3) {
    Msg = "at least 3 sequences are needed for ML analysis";
    return false;
  }
  std::vector<std::string_view> seqs;
  seqs.reserve(static_cast<size_t>(SeqStrings.Count()));
  size_t longest = 0;
  for (const std::string& s : SeqStrings) {
    seqs.push_back(TrimmedView(s));
    longest = std::max(longest, seqs.back().size());
  }
  // The data is sufficient as soon as one position has a character other than '-' or '?' in three
  // sequences. "A--", "-C-" and "AC-" reach only two at any position and fail; adding "A-T" gives
  // three at the first position.
  for (size_t p = 0; p < longest; ++p) {
    int32_t count = 0;
    for (std::string_view s : seqs) {
      // One sequence that is empty after trimming makes the whole set insufficient, however good
      // the others are.
      if (s.empty()) {
        Msg = Insufficient;
        return false;
      }
      // Sequences may differ in length, so p is checked first. The count is raised only for a real
      // character, because the increment comes last in the condition.
      if (p < s.size() && s[p] != '-' && s[p] != '?' && ++count >= 3) return true;
    }
  }
  Msg = Insufficient;
  return false;
}

std::string TaxaWithNoDataMsg(const TIntArray& Indices, const TOtuInfoList& Taxa) {
  // An index outside Taxa or a null taxon gives an empty name rather than an error, so the message
  // can still be shown.
  const auto nameOf = [&Taxa](int32_t i) {
    return (i >= 0 && i < static_cast<int32_t>(Taxa.size()) && Taxa[static_cast<size_t>(i)])
               ? Taxa[static_cast<size_t>(i)]->GetName()
               : std::string();
  };
  std::string text = "The following taxa have no data available for the selected analysis:\n";
  // At most nine names are listed and the rest are summed up: 9 taxa are all named, 10 give nine
  // names and "+1 more", and 12 give "+3 more".
  const size_t shown = std::min<size_t>(Indices.size(), 9);
  for (size_t i = 0; i < shown; ++i) text += "\t" + nameOf(Indices[i]) + "\n";
  if (Indices.size() >= 10) text += fmt::format("{}{}+{} more", "\t", "\t", Indices.size() - 9) + "\n";
  text += "Remove these taxa to allow the analysis to continue?";
  return text;
}

}  // namespace zova
