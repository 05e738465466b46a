/*
 * Counts nucleotides, amino acids, codons and nucleotide pairs over the used taxa of a sequence
 * set, and writes each report both as text lines and as spreadsheet cells. A public Stat function
 * settles on a view (the caller's or the current one) and hands it to its DoStat worker, which
 * first counts and then prints. Counting walks the sites or codons once and sorts them into one
 * group per gene or domain record; printing takes the groups in the order they were first met and
 * only then turns raw counts into percentages, averages or RSCU. Both phases report progress
 * through an object that can end the report by throwing. The set's derived data must be up to date
 * before counting: the worker sees to that itself unless the view is marked Prepared.
 */
#include "data/composition_stats.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/codons.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// Worksheet index for the descriptive lines (file name, title, sites used, sequences used); the
// tables themselves are written without it.
constexpr int32_t InfoSheet = 1;
// Column order of the amino-acid tables. Header and value rows both loop over this string, so they
// stay aligned, while the count slots are indexed by letter ('A' is 0) and do not depend on it.
constexpr char AminoOrder[] = "ACDEFGHIKLMNPQRSTVWY";

// T and U 0, C 1, A 2, G 3 of an upper-case letter; -1 for anything else.
int BaseNo(char Ch) {
  // These numbers serve as slot offsets and as column order, and AddPairValues relies on T/C and
  // A/G differing in the lowest bit alone, so the numbering cannot be changed here by itself.
  // Lower case gives -1, which is why callers pass the letter through UpperChar first.
  switch (Ch) {
    case 'T':
    case 'U':
      return 0;
    case 'C':
      return 1;
    case 'A':
      return 2;
    case 'G':
      return 3;
    default:
      return -1;
  }
}

// Length of the printed number, used to size columns: 0 gives 1, 1200 gives 4. A minus sign would
// count as a digit; callers pass counts of zero or more.
int32_t DecimalDigits(int64_t Value) { return static_cast<int32_t>(fmt::format("{}", Value).size()); }

// Decides whether a total is printed as an integer or with one decimal. A single taxon's counts
// are whole, while averages over taxa often are not.
bool IsWhole(double Value) { return std::floor(Value) == Value; }

using TStatsView = TCompositionStatsView;

// Without a view from the caller the state is read from the globals at the moment of the call. The
// result is a copy, so later changes in the explorer do not reach a running report.
TStatsView ViewOrCurrent(const TStatsView* View) { return View ? *View : CurrentCompositionStatsView(); }

// Progress of one phase: Total units, a report each time the count passes a
// multiple of Total / 100. A stop asked for ends the report with an abort.
class TPhaseProgress {
 public:
  // The step is a whole-number division, so below 100 units it is 0 and Add never reports. With a
  // Total of 1000 the step is 10.
  TPhaseProgress(TD_InputSeqData& Data, const TStatsView& View, int64_t Total, std::string Status)
      : FData(Data), FCheckCancel(View.CheckCancel), FStep(Total / 100), FStatus(std::move(Status)) {}
  // The opening report: when the step is above 0, or always when asked.
  void Start(bool Always) {
    // Passing true guarantees one report, and with it one chance to cancel, even when the phase is
    // too small for a step.
    if (Always || FStep > 0) Check(0);
  }
  void Add(int64_t Units) {
    // Also keeps the divisions below from dividing by zero.
    if (FStep <= 0) return;
    const int64_t before = FCount / FStep;
    FCount += Units;
    // Compares whole steps before and after, so a large addition gives one report rather than
    // several: with a step of 10, going from 5 to 30 units moves from 0 to 3 and reports 3 once.
    const int64_t after = FCount / FStep;
    if (after != before) Check(static_cast<int32_t>(after));
  }

 private:
  // Asks the view's callback when there is one, else the data set's own progress check; either one
  // returning true means stop. The throw leaves the worker from the middle of its loop, so
  // whatever was already written to the text and the cells stays there.
  void Check(int32_t Percent) {
    const bool stop = FCheckCancel ? FCheckCancel(Percent, FStatus) : FData.DoProgressCheckCancel(Percent, FStatus);
    if (stop) throw EAbort("user cancelled");
  }
  TD_InputSeqData& FData;
  // Held by reference: the view passed to the constructor must outlive this object. The workers
  // satisfy this by keeping the progress object local and the view as their parameter.
  const TCheckCancelFunc& FCheckCancel;
  int64_t FStep;
  std::string FStatus;
  int64_t FCount = 0;
};

// The pointers are borrowed from the data set and are valid only while its taxa stay in place.
// Their order is the set's order, and a position in this list is also the index of the taxon's
// count table. Empty when the set has no taxa or none is used.
std::vector<const TOtuInfo*> UsedTaxa(const TD_InputSeqData& Data) {
  std::vector<const TOtuInfo*> used;
  if (const TAllOtuInfo* taxa = Data.GetOtuInfos())
    for (const auto& info : taxa->Items())
      if (info && info->IsUsed) used.push_back(info.get());
  return used;
}

// A gene or domain record's group (or the group of sites without one) with its count tables.
struct TGroup {
  // Identity of the group; null stands for the sites that belong to no record. Borrowed from the
  // data set.
  const TDomainInfo* Record = nullptr;
  // Chosen once, when the group is made, because it fixes the table size: a coding group may have
  // a block of slots for each codon position.
  bool Coding = false;
  std::vector<std::vector<double>> Tables;  // per used taxon, or one for all
};

// Groups in the order their first counted site was met, found again by record address. Sites of
// one record need not be adjacent: a later stretch lands in the same group.
class TGroupList {
 public:
  // The group of Record, made with Tables tables of SlotsOf(coding) slots when first met.
  template <class TSlotsOf>
  TGroup& Find(const TDomainInfo* Record, size_t Tables, const TSlotsOf& SlotsOf) {
    // Neighbouring sites mostly share a record, so the last group found is tried before the
    // search. It is kept as an index because growing the vector moves its elements. For the same
    // reason a returned reference holds only until the next Find that adds a group.
    if (FLast >= 0 && FGroups[static_cast<size_t>(FLast)].Record == Record) return FGroups[static_cast<size_t>(FLast)];
    for (size_t i = 0; i < FGroups.size(); ++i)
      if (FGroups[i].Record == Record) {
        FLast = static_cast<int32_t>(i);
        return FGroups[i];
      }
    // Reached only for a record not seen before, so a group exists only if at least one of its
    // sites passed the filters. That is why Count() can be 0 for a set with sites.
    TGroup g;
    g.Record = Record;
    g.Coding = Record && Record->IsCoding;
    g.Tables.assign(Tables, std::vector<double>(SlotsOf(g.Coding), 0.0));
    FGroups.push_back(std::move(g));
    FLast = static_cast<int32_t>(FGroups.size()) - 1;
    return FGroups.back();
  }
  std::vector<TGroup>& Groups() { return FGroups; }
  size_t Count() const { return FGroups.size(); }

 private:
  std::vector<TGroup> FGroups;
  // -1 until the first group is made.
  int32_t FLast = -1;
};

// The codon position of a site of a coding group: 0, 1, 2, or -1 for none.
int CodonPosition(const TD_InputSeqData& Data, int32_t Site) {
  // The first attribute that matches wins. Callers skip a site with -1, so a site of a coding
  // record without a codon position enters no count at all, not even the group's total.
  if (Data.HasAttribute(Site, zov1stBase)) return 0;
  if (Data.HasAttribute(Site, zov2ndBase)) return 1;
  if (Data.HasAttribute(Site, zov3rdBase)) return 2;
  return -1;
}

bool SiteLeftOut(const TD_InputSeqData& Data, const TDomainInfo* Record, int32_t Site, const TStatsView& View) {
  // An unused record drops its sites whatever the highlighting; sites with no record can be
  // dropped by the highlight filter alone.
  if (Record && !Record->IsUsed) return true;
  return View.HighlightFilter && !Data.HasAttribute(Site, View.Attr);
}

// "Domain: name (Gene: gene)" or the name of the sites without a record.
std::string DomainGroupName(const TDomainInfo* Record, const char* NoRecord) {
  if (!Record) return NoRecord;
  std::string name = "Domain: " + Record->Name;
  if (!Record->GeneName.empty()) name += " (Gene: " + Record->GeneName + ")";
  return name;
}

// The header of the composition and pair reports.
void WriteReportHeader(TStringList& Results, TExcelWrite& XL, const std::string& Title, const TStatsView& View,
                       bool Composition) {
  // The same facts go to the text and to the info sheet, and only the file name without its folder
  // is shown.
  const std::string fileName = ExtractFileName(View.DataFileName);
  const std::string& dataTitle = View.DataTitle;
  Results.Add("");
  Results.Add("Data Filename: " + fileName);
  Results.Add("Data Title: " + dataTitle);
  Results.Add(Title);
  Results.Add(View.HighlightFilter ? "Sites Used: " + View.HighlightText : std::string("Sites Used: All selected"));
  if (Composition) Results.Add("All frequencies are given in percent.");

  XL.WriteKeyPair("Data Filename:", fileName, InfoSheet);
  XL.WriteKeyPair("Data Title:", dataTitle, InfoSheet);
  XL.WriteLine(TCellValue(Title), InfoSheet);
  if (View.HighlightFilter)
    XL.WriteKeyPair("Sites Used:", View.HighlightText, InfoSheet);
  else
    XL.WriteKeyPair(Composition ? "Sites Used:" : "Sites Used", "All selected", InfoSheet);
}

// ---- Nucleotide composition ----

// Four counts as percentages of their total, then the total; cells only when XL is given.
void AddNucValueGroup(std::string& Line, TExcelWrite* XL, const double* Counts, int32_t N) {
  // Percentages refer to the four bases counted, not to the number of sites, so gaps and ambiguous
  // letters do not lower them. Counts 2, 1, 1, 0 give 50.0, 25.0, 25.0, 0.0 and a total of 4. A
  // group with no bases prints zeros instead of dividing by zero.
  const double total = Counts[0] + Counts[1] + Counts[2] + Counts[3];
  for (int b = 0; b < 4; ++b) {
    const double pct = total == 0 ? 0.0 : 100.0 * Counts[b] / total;
    Line += FloatToStrWidth(pct, 5, 1) + " ";
    // The cell keeps the whole value and shows the digits the text shows.
    if (XL) XL->AddFixed(pct, 1);
  }
  // The fractional form is two characters wider to make room for the point and one decimal.
  if (IsWhole(total)) {
    Line += IntToStrWidth(static_cast<int64_t>(total), N) + " ";
    if (XL) XL->Add(static_cast<int64_t>(total));
  } else {
    Line += FloatToStrWidth(total, N + 2, 1);
    if (XL) XL->AddFixed(total, 1);
  }
}

// A taxon's (or an average's) row: the totals over the positions, then each position.
void AddNucRowValues(std::string& Line, TExcelWrite& XL, const std::vector<double>& Counts, bool Coding, int32_t N) {
  // A non-coding table has just 4 slots; the code after this return reads 12 and must not be
  // reached with it.
  if (!Coding) {
    AddNucValueGroup(Line, &XL, Counts.data(), N);
    return;
  }
  // Slots are laid out as 4 * position + base, so slot 9 is C at the third position. Adding the
  // three blocks gives the leading total group, and each block then gets its own percentages.
  std::array<double, 4> sum{};
  for (int p = 0; p < 3; ++p)
    for (int b = 0; b < 4; ++b) sum[static_cast<size_t>(b)] += Counts[static_cast<size_t>(4 * p + b)];
  AddNucValueGroup(Line, &XL, sum.data(), N);
  for (int p = 0; p < 3; ++p) AddNucValueGroup(Line, &XL, Counts.data() + 4 * p, N);
}

std::string NucHeaderText(int32_t NameWidth, bool Coding) {
  std::string line = BlankString(NameWidth) + "  " + " T(U)   C     A     G    Total ";
  if (Coding) line += " T-1   C-1   A-1   G-1  Pos #1  T-2   C-2   A-2   G-2  Pos #2  T-3   C-3   A-3   G-3  Pos #3 ";
  return line;
}

// Must produce as many cells as AddNucRowValues writes for the same Coding value: one for the
// name, five for the totals and five more for each position.
void AddNucHeaderCells(TExcelWrite& XL, bool Coding) {
  XL.AddBlankCell();
  for (const char* s : {"T(U)", "C", "A", "G", "Total"}) XL.Add(s);
  if (Coding)
    for (int p = 1; p <= 3; ++p) {
      for (const char* b : {"T", "C", "A", "G"}) XL.Add(fmt::format("{}-{}", b, p));
      XL.Add(fmt::format("Pos #{}", p));
    }
}

void DoStatNucComposition(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const TStatsView& view) {
  // A Prepared view promises that this was already done. Otherwise it has to happen before the
  // lines below, which read the name width and the site attributes.
  if (!view.Prepared) {
    Data.UpdateSiteAttrArray(false);
    CalculateMaxTaxaNameLen(Data);
  }
  const int32_t nameWidth = std::max(7, Data.FMaxTaxaNameLen);
  const int32_t nSites = std::max(0, Data.GetNoOfSites());
  // Wide enough for the site count plus a space, and never below 5: 1200 sites give 5, 120000 give
  // 7.
  const int32_t N = std::max(5, DecimalDigits(nSites) + 1);
  const std::vector<const TOtuInfo*> used = UsedTaxa(Data);
  const size_t u = used.size();

  WriteReportHeader(Results, XL, "Nucleotide Frequencies", view, true);
  XL.WriteLine(TCellValue("All frequencies are given in percent."), InfoSheet);

  TPhaseProgress counting(Data, view, static_cast<int64_t>(nSites) * static_cast<int64_t>(u),
                          "Computing Base Frequencies...");
  counting.Start(true);
  TGroupList groups;
  const auto slotsOf = [](bool Coding) -> size_t { return Coding ? 12 : 4; };
  // One pass over the sites, with the taxa in the inner loop. Each used sequence must have a
  // letter for every site index, as the characters are read without a length check.
  for (int32_t site = 0; site < nSites; ++site) {
    const TDomainInfo* record = Data.GetDomainMark(site);
    if (!SiteLeftOut(Data, record, site, view)) {
      TGroup& g = groups.Find(record, u, slotsOf);
      const int p = g.Coding ? CodonPosition(Data, site) : 0;
      if (p >= 0)
        for (size_t t = 0; t < u; ++t) {
          const int b = BaseNo(UpperChar(used[t]->GetSequence()[site]));
          if (b >= 0) g.Tables[t][static_cast<size_t>(4 * p + b)] += 1.0;
        }
    }
    // Added for left-out sites too, since the total was computed from all sites; otherwise a
    // filtered report would stop short of its full progress.
    counting.Add(static_cast<int64_t>(u));
  }

  TPhaseProgress writing(Data, view, static_cast<int64_t>(groups.Count() * u), "Preparing Output...");
  writing.Start(false);
  std::array<double, 4> allTotal{};
  // Filled by coding groups alone, while allTotal takes every group. With independent sites
  // present, the three position totals therefore add up to less than the overall total.
  std::array<double, 12> allPos{};
  for (TGroup& g : groups.Groups()) {
    Results.Add(DomainGroupName(g.Record, "Independent Sites"));
    if (g.Record) {
      XL.Add("Domain: " + g.Record->Name);
      if (!g.Record->GeneName.empty()) XL.Add("Gene: " + g.Record->GeneName);
    } else {
      XL.Add("Independent Sites");
    }
    XL.WriteLine();
    Results.Add(NucHeaderText(nameWidth, g.Coding));
    AddNucHeaderCells(XL, g.Coding);
    XL.WriteLine();

    // With no used taxon there are no tables, so the sum is empty and the loops over it do
    // nothing.
    std::vector<double> sum(g.Tables.empty() ? 0 : g.Tables[0].size(), 0.0);
    for (size_t t = 0; t < u; ++t) {
      std::string line = StrToStrWidth(used[t]->GetName(), nameWidth) + "  ";
      XL.Add(used[t]->GetName());
      AddNucRowValues(line, XL, g.Tables[t], g.Coding, N);
      Results.Add(line);
      XL.WriteLine();
      for (size_t s = 0; s < sum.size(); ++s) sum[s] += g.Tables[t][s];
      writing.Add(1);
    }
    // Needed even for a single taxon, where no average row is printed, because the all-groups
    // counts below are built from the averages.
    std::vector<double> avg = sum;
    if (u > 0)
      for (double& v : avg) v /= static_cast<double>(u);
    if (u > 1) {
      std::string line = StrToStrWidth("Avg.", nameWidth) + "  ";
      XL.Add("Avg.");
      AddNucRowValues(line, XL, avg, g.Coding, N);
      Results.Add(line);
      XL.WriteLine();
    }
    // The all-groups counts: every group adds its averages to the totals, and
    // coding groups their positions to the positions.
    for (size_t s = 0; s < avg.size(); ++s) {
      // The remainder by 4 folds the three position blocks onto the four bases: slot 9 (third
      // position, C) goes to 1, which is C. For a non-coding group the slot is already the base.
      allTotal[s % 4] += avg[s];
      if (g.Coding) allPos[s] += avg[s];
    }
  }

  if (groups.Count() >= 2) {
    // Asked of the domain marks, not of the groups met, so the position columns can appear with
    // zeros when every coding site was left out.
    const bool anyCoding = Data.GetDomainMarks() && Data.GetDomainMarks()->IsCoding();
    Results.Add(NucHeaderText(nameWidth, anyCoding));
    // Text only: the table has no cells.
    std::string line = StrToStrWidth("All", nameWidth) + "  ";
    AddNucValueGroup(line, nullptr, allTotal.data(), N);
    if (anyCoding)
      for (int p = 0; p < 3; ++p) AddNucValueGroup(line, nullptr, allPos.data() + 4 * p, N);
    Results.Add(line);
  }
  Results.Add("");
  Results.Add("");
}

// ---- Amino-acid composition ----

void AddAminoValues(std::string& Line, TExcelWrite& XL, const std::vector<double>& Counts, int32_t N) {
  double total = 0;
  // Sums the letters of the display order alone, so a slot for any other letter would affect
  // neither the total nor the percentages.
  for (const char* a = AminoOrder; *a; ++a) total += Counts[static_cast<size_t>(*a - 'A')];
  for (const char* a = AminoOrder; *a; ++a) {
    const double c = Counts[static_cast<size_t>(*a - 'A')];
    const double pct = total == 0 ? 0.0 : 100.0 * c / total;
    Line += FloatToStrWidth(pct, 5, 2) + " ";
    XL.AddFixed(pct, 2);
  }
  if (IsWhole(total)) {
    Line += IntToStrWidth(static_cast<int64_t>(total), N) + " ";
    XL.Add(static_cast<int64_t>(total));
  } else {
    Line += FloatToStrWidth(total, N + 2, 1) + " ";
    XL.AddFixed(total, 1);
  }
}

// Written anew above every group's rows. The leading blank, as text and as an empty cell, stands
// over the taxon names.
void AddAminoHeader(TStringList& Results, TExcelWrite& XL, int32_t NameWidth, int32_t N) {
  std::string line = BlankString(NameWidth) + "  ";
  XL.AddBlankCell();
  for (const char* a = AminoOrder; *a; ++a) {
    const std::string code = GetThreeLetterCode(*a);
    line += StrToStrWidth(code, 5) + " ";
    XL.Add(code);
  }
  line += StrToStrWidth("Total", N);
  XL.Add("Total");
  Results.Add(line);
  XL.WriteLine();
}

void DoStatAminoAcidComposition(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const TStatsView& view) {
  if (!view.Prepared) {
    Data.UpdateSiteAttrArray(false);
    CalculateMaxTaxaNameLen(Data);
  }
  const int32_t nameWidth = std::max(7, Data.FMaxTaxaNameLen);
  const int32_t nSites = std::max(0, Data.GetNoOfSites());
  const int32_t N = std::max(5, DecimalDigits(nSites) + 1);
  const std::vector<const TOtuInfo*> used = UsedTaxa(Data);
  const size_t u = used.size();
  // A nucleotide set shown as protein is counted from its translated sequences; any other set is
  // read directly.
  const bool translated = Data.GetIsNuc() && Data.IsShowingTranslation();

  WriteReportHeader(Results, XL, "Amino acid Frequencies", view, true);
  XL.WriteLine(TCellValue("All frequencies are given in percent."));

  const char* status = "Computing amino acid frequencies...";
  TPhaseProgress counting(Data, view, static_cast<int64_t>(nSites) * static_cast<int64_t>(u), status);
  counting.Start(false);
  TGroupList groups;
  const auto slotsOf = [](bool) -> size_t { return 26; };
  for (int32_t site = 0; site < nSites; ++site) {
    const TDomainInfo* record = Data.GetDomainMark(site);
    if (!SiteLeftOut(Data, record, site, view)) {
      TGroup& g = groups.Find(record, u, slotsOf);
      for (size_t t = 0; t < u; ++t) {
        const char* seq = translated ? used[t]->TranslatedData : used[t]->GetSequence();
        // A taxon without a translation keeps its zero table and still gets a row, which also
        // means it counts in the divisor of the average.
        if (!seq) continue;
        const char c = UpperChar(seq[site]);
        // The letter range is tested as well because the letter becomes an index into 26 slots.
        if (IsUnambiguousAminoAcid(c) && c >= 'A' && c <= 'Z') g.Tables[t][static_cast<size_t>(c - 'A')] += 1.0;
      }
    }
    counting.Add(static_cast<int64_t>(u));
  }

  TPhaseProgress writing(Data, view, static_cast<int64_t>(groups.Count() * u), status);
  writing.Start(false);
  // Sum of the group averages. Every group is divided by the same number of taxa, so this equals
  // the average count per taxon over all groups, and the percentages of the final row are weighted
  // by group size.
  std::vector<double> all(26, 0.0);
  for (TGroup& g : groups.Groups()) {
    Results.Add(DomainGroupName(g.Record, "Independent Sites"));
    if (g.Record) {
      XL.Add("Domain: " + g.Record->Name);
      if (!g.Record->GeneName.empty()) XL.Add(" (Gene: " + g.Record->GeneName + ")");
    } else {
      XL.Add("Independent Sites");
    }
    XL.WriteLine();
    AddAminoHeader(Results, XL, nameWidth, N);
    std::vector<double> sum(26, 0.0);
    for (size_t t = 0; t < u; ++t) {
      std::string line = StrToStrWidth(used[t]->GetName(), nameWidth) + "  ";
      XL.Add(used[t]->GetName());
      AddAminoValues(line, XL, g.Tables[t], N);
      Results.Add(line);
      XL.WriteLine();
      for (size_t s = 0; s < 26; ++s) sum[s] += g.Tables[t][s];
      writing.Add(1);
    }
    std::vector<double> avg = sum;
    if (u > 0)
      for (double& v : avg) v /= static_cast<double>(u);
    if (u > 1) {
      std::string line = StrToStrWidth("Avg", nameWidth) + "  ";
      XL.Add("Avg.");
      AddAminoValues(line, XL, avg, N);
      Results.Add(line);
      XL.WriteLine();
    }
    for (size_t s = 0; s < 26; ++s) all[s] += avg[s];
  }
  // With a single group this row would repeat its average.
  if (groups.Count() >= 2) {
    AddAminoHeader(Results, XL, nameWidth, N);
    std::string line = StrToStrWidth("All", nameWidth) + "  ";
    XL.Add("All");
    AddAminoValues(line, XL, all, N);
    Results.Add(line);
    XL.WriteLine();
  }
  Results.Add("");
  Results.Add("");
}

// ---- Codon usage ----

void MergeLastRow(TExcelWrite& XL, int32_t FromCol, int32_t ToCol) {
  // Works on the row written last on sheet 0, so it must directly follow the write of the line it
  // merges; another write in between would make it merge the wrong row.
  TCellRect r = XL.LastCellWriteXY(0);
  r.Left = FromCol;
  r.Right = ToCol;
  XL.MergeCells(r, aLeft, aCenter);
}

// The table of one group's (or all groups') 64 average counts with RSCU.
void WriteCodonTable(TStringList& Results, TExcelWrite& XL, const std::vector<double>& Counts,
                     const std::string& CodeTable, int32_t N) {
  // Synonymous codons share their letter in the code table; the stops form one family.
  std::array<double, 64> rscu{};
  // RSCU is the count divided by the mean count of its synonymous family: d * count / s, with d
  // codons in the family and s their sum. A two-codon family counted 30 and 10 gives 2 * 30 / 40 =
  // 1.5 and 2 * 10 / 40 = 0.5. A family's values add up to d, a one-codon family that occurs gives
  // 1, and one that never occurs gives 0. CodeTable must hold 64 letters.
  for (int c = 0; c < 64; ++c) {
    int32_t d = 0;
    double s = 0;
    for (int o = 0; o < 64; ++o)
      if (CodeTable[static_cast<size_t>(o)] == CodeTable[static_cast<size_t>(c)]) {
        ++d;
        s += Counts[static_cast<size_t>(o)];
      }
    rscu[static_cast<size_t>(c)] = s == 0 ? 0.0 : d * Counts[static_cast<size_t>(c)] / s;
  }
  // Four blocks of three cells make the table 12 columns wide, which is the span 0 to 11 used when
  // lines are merged.
  for (int k = 0; k < 4; ++k)
    for (const char* h : {"Codon", "Count", "RSCU"}) XL.Add(h);
  XL.WriteLine();
  double total = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      std::string line;
      for (int k = 0; k < 4; ++k) {
        // The first base changes by block of rows, the second across the row and the third down
        // the block. For i = 0, k = 1, j = 2 the index is 6, which is UCA.
        const int codon = 16 * i + 4 * k + j;
        const double n = Counts[static_cast<size_t>(codon)];
        const double r = rscu[static_cast<size_t>(codon)];
        const std::string label =
            TCodons::MakeCodonString(static_cast<uint8_t>(codon)) + "(" + CodeTable[static_cast<size_t>(codon)] + ")";
        line += label + FloatToStrWidth(n, N + 2, 1) + "(" + FloatToStrWidth(r, 4, 2) + ")" + " | ";
        XL.Add(label);
        // Going through the formatted text gives a numeric cell with the rounded value: 12.34 is
        // stored as 12.3. The line below does the same with two decimals.
        XL.Add(std::stod(fmt::format("{:.1f}", n)));
        XL.Add(std::stod(fmt::format("{:.2f}", r)));
      }
      Results.Add(line);
      XL.WriteLine();
    }
    Results.Add("");
  }
  // The total includes the stop codons, since all 64 slots are summed.
  for (double c : Counts) total += c;
  const int64_t rounded = RoundEven(total);
  Results.Add("Average# codons=" + IntToStrWidth(rounded, 6) + " ");
  XL.WriteLine(TCellValue(fmt::format("Average# codons={}", rounded)));
  MergeLastRow(XL, 0, 11);
  XL.NewLine();
}

void DoStatCodonUsage(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const TStatsView& view) {
  // Codon starts are refreshed here because the three position lists are read just below; the name
  // width is not needed by this report.
  if (!view.Prepared) {
    Data.UpdateSiteAttrArray(false);
    Data.UpdateAACodonStarts();
  }
  const std::vector<const TOtuInfo*> used = UsedTaxa(Data);
  const size_t u = used.size();
  const TLongintList* p1 = Data.GetCodonPos1();
  const TLongintList* p2 = Data.GetCodonPos2();
  const TLongintList* p3 = Data.GetCodonPos3();
  // Limits the loop to codons that have all three positions. When a list is absent the count is 0,
  // so the null pointers are never read in the loop.
  const int32_t nCodons = (p1 && p2 && p3) ? std::min({p1->Count(), p2->Count(), p3->Count()}) : 0;
  const int32_t N = DecimalDigits(nCodons) + 1;
  const TAllSiteDomainMark* marks = Data.GetDomainMarks();
  const std::string codeTable = Data.GetCodeTable();

  const char* status = "Calculating codon usage...";
  TPhaseProgress counting(Data, view, static_cast<int64_t>(nCodons) * static_cast<int64_t>(u), status);
  counting.Start(false);
  TGroupList groups;
  const auto slotsOf = [](bool) -> size_t { return 64; };
  for (int32_t k = 0; k < nCodons; ++k) {
    const int32_t s1 = p1->Get(k), s2 = p2->Get(k), s3 = p3->Get(k);
    // A codon belongs to the record of its first base, even when its other two bases lie in
    // another one.
    const TDomainInfo* record = marks ? marks->GetDomainMark(s1) : nullptr;
    // The highlight filter keeps a codon if any of its three sites is highlighted; it is dropped
    // only when none is.
    const bool leftOut =
        (record && !record->IsUsed) || (view.HighlightFilter && !Data.HasAttribute(s1, view.Attr) &&
                                        !Data.HasAttribute(s2, view.Attr) && !Data.HasAttribute(s3, view.Attr));
    if (!leftOut) {
      // One table for all taxa together, unlike the composition reports, because only the average
      // over taxa is printed.
      std::vector<double>& table = groups.Find(record, 1, slotsOf).Tables[0];
      for (const TOtuInfo* info : used) {
        const char* seq = info->GetSequence();
        const uint8_t codon = TCodons::MakeCodonBitMap(UpperChar(seq[s1]), UpperChar(seq[s2]), UpperChar(seq[s3]));
        // A codon with a gap or an ambiguous letter has a code above 63 and is skipped, which also
        // keeps the index within the table. ATG, for example, is 2 * 16 + 0 * 4 + 3 = 35.
        if (codon <= 63) table[codon] += 1.0;
      }
    }
    counting.Add(static_cast<int64_t>(u));
  }

  // This report starts by emptying the caller's list, whereas the other three append to what is
  // there. It happens after counting, so a cancel during counting leaves the earlier text alone.
  Results.Clear();
  Results.Add("");
  Results.Add("Codon Usage");
  Results.Add("Code Table: " + Data.GetCodeName());
  Results.Add("Codons Used: All selected");
  Results.Add(fmt::format("No. of sequences used: {}", u));
  Results.Add("Sequences used");
  for (const TOtuInfo* info : used) Results.Add("  " + info->GetName());
  if (u > 1) Results.Add("All frequencies are averages over all taxa.");
  Results.Add("Relative synonymous codon usage is given in parentheses");
  Results.Add("following the codon frequency");

  XL.WriteLine(TCellValue("Codon Usage"), InfoSheet);
  XL.WriteLine(TCellValue("Codon Table"), InfoSheet);
  XL.WriteKeyPair("Codons Used", "All Selected", InfoSheet);
  XL.WriteKeyPair("No. of sequences used", static_cast<int32_t>(u), InfoSheet);
  XL.WriteLine(TCellValue("Sequences used"), InfoSheet);
  for (const TOtuInfo* info : used) XL.WriteLine(TCellValue("  " + info->GetName()), InfoSheet);
  if (u > 1) {
    // The line is longer than one cell, so it is merged over the 12 columns of the codon tables
    // that follow on the same sheet.
    XL.WriteLine(TCellValue("All frequencies are averages over all taxa."));
    MergeLastRow(XL, 0, 11);
  }
  XL.WriteLine(TCellValue("Relative synonymous codon usage is given in parentheses following the codon frequency"));
  MergeLastRow(XL, 0, 11);
  XL.NewLine();

  TPhaseProgress writing(Data, view, static_cast<int64_t>(groups.Count()), status);
  writing.Start(false);
  std::vector<double> all(64, 0.0);
  for (TGroup& g : groups.Groups()) {
    std::vector<double> avg = g.Tables[0];
    // With no used taxon there is nothing to average: the counts stay 0.
    if (u > 0)
      for (double& v : avg) v /= static_cast<double>(u);
    const std::string name = DomainGroupName(g.Record, "Sites with no domain definition");
    Results.Add("");
    Results.Add(name);
    XL.WriteLine(TCellValue(name));
    WriteCodonTable(Results, XL, avg, codeTable, N);
    // Averages are added, not RSCU values: RSCU is a ratio and has to be worked out again from the
    // summed counts.
    for (size_t s = 0; s < 64; ++s) all[s] += avg[s];
    writing.Add(1);
  }
  if (groups.Count() >= 2) {
    Results.Add("");
    XL.NewLine();
    Results.Add("Codon Usage over all Domains");
    XL.Add("Codon Usage over all domains");
    XL.WriteLine(0, 'A', "", true);
    WriteCodonTable(Results, XL, all, codeTable, N);
  }
  Results.Add("");
  Results.Add("");
  XL.NewLine();
}

// ---- Pair frequencies ----

constexpr char TCAG[] = "TCAG";

// V[x][y] is the mean number of pairs per comparison of two taxa. The number of cells written has
// to match the header in DoStatPairFreq: ii, si, sv, R, then 16 pairs when directional or 10 when
// not, then the total.
void AddPairValues(std::string& Line, TExcelWrite& XL, const double (&V)[4][4], bool Directional, int32_t N) {
  double ii = 0, si = 0, sv = 0;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) {
      if (x == y)
        ii += V[x][y];
      else if ((x ^ y) == 1)  // T<->C and A<->G: transitions
        si += V[x][y];
      else
        sv += V[x][y];
    }
  // Summed before rounding, so the rounded columns beside it may not add up to it exactly.
  const double total = ii + si + sv;
  for (double v : {ii, si, sv}) {
    const int64_t r = RoundEven(v);
    Line += IntToStrWidth(r, N);
    XL.Add(r);
  }
  // Without transversions the ratio is undefined and "nc" is printed in the same width. The test
  // uses the unrounded value, so R can appear beside an sv shown as 0.
  if (sv > 0) {
    const double R = si / sv;
    Line += FloatToStrWidth(R, N, 1);
    XL.Add(R);
  } else {
    Line += StrToStrWidth("", N - 2) + "nc";
    XL.Add("nc");
  }
  for (int x = 0; x < 4; ++x)
    for (int y = Directional ? 0 : x; y < 4; ++y) {
      // Undirected output folds the two orders of a pair into one column, so TC also holds CT.
      // Identical pairs have a single cell and must not be added twice.
      const double v = (Directional || x == y) ? V[x][y] : V[x][y] + V[y][x];
      const int64_t r = RoundEven(v);
      Line += IntToStrWidth(r, N);
      XL.Add(r);
    }
  Line += " " + FloatToStrWidth(total, N + 1, 1);
  XL.Add(total);
}

std::string PairGroupName(const TDomainInfo* Record) {
  if (!Record) return "Sites with no domain definition";
  std::string name = Record->Name;
  if (!Record->GeneName.empty()) name += " (" + Record->GeneName + ")";
  return name;
}

void DoStatPairFreq(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, bool IsDirectional,
                    const TStatsView& view) {
  if (!view.Prepared) Data.UpdateSiteAttrArray(false);
  const int32_t nSites = std::max(0, Data.GetNoOfSites());
  const int32_t N = std::max(5, DecimalDigits(nSites) + 1);
  const std::vector<const TOtuInfo*> used = UsedTaxa(Data);
  const size_t u = used.size();
  // The check stands before any counting because the factor per pair further down divides by u *
  // (u - 1), which is 0 for fewer than two taxa.
  if (u < 2) RaiseErrorMessage(HC_Unexpected_Error, "You need to select at least two sequences.", TMsgDlgType::mtError);

  WriteReportHeader(Results, XL, "Nucleotide Pair Frequencies", view, false);

  TPhaseProgress counting(Data, view, static_cast<int64_t>(nSites) * static_cast<int64_t>(u),
                          "Computing nucleotide pair frequencies...");
  counting.Start(true);
  TGroupList groups;
  // 16 ordered pairs for a plain group, or three such blocks, one per codon position, for a coding
  // one.
  const auto slotsOf = [](bool Coding) -> size_t { return Coding ? 48 : 16; };
  for (int32_t site = 0; site < nSites; ++site) {
    const TDomainInfo* record = Data.GetDomainMark(site);
    if (!SiteLeftOut(Data, record, site, view)) {
      TGroup& g = groups.Find(record, 1, slotsOf);
      const int p = g.Coding ? CodonPosition(Data, site) : 0;
      if (p >= 0) {
        // Pairs (i, j) with j before i: taxon i meets the bases counted so far.
        double* slots = g.Tables[0].data() + 16 * p;
        // Holds how many earlier taxa had each base at this site, so a site costs one pass over
        // the taxa instead of one per pair. For bases T, T, C the second taxon adds 1 to TT and
        // the third adds 2 to CT: three pairs, as expected from three taxa. The first letter is
        // the later taxon's, so directional counts depend on the order of the taxa.
        std::array<double, 4> before{};
        for (const TOtuInfo* info : used) {
          const int x = BaseNo(UpperChar(info->GetSequence()[site]));
          // A taxon without a base here forms no pair and is not recorded for those after it, so
          // such a site adds less to the total than a complete one.
          if (x < 0) continue;
          for (int y = 0; y < 4; ++y) slots[4 * x + y] += before[static_cast<size_t>(y)];
          before[static_cast<size_t>(x)] += 1.0;
        }
      }
    }
    counting.Add(static_cast<int64_t>(u));
  }

  TPhaseProgress writing(Data, view, static_cast<int64_t>(groups.Count()), "Preparing to display results");
  writing.Start(true);
  Results.Add(fmt::format("No. of sequences used: {}", u));
  Results.Add("Sequences used");
  for (const TOtuInfo* info : used) Results.Add("  " + info->GetName());
  XL.WriteKeyPair("No. of sequences used:", static_cast<int32_t>(u), InfoSheet);
  XL.WriteLine(TCellValue("Sequences used"), InfoSheet);
  for (const TOtuInfo* info : used) XL.WriteLine(TCellValue("  " + info->GetName()), InfoSheet);
  std::vector<std::string> notes;
  if (u > 1) notes.push_back("All frequencies are averages (rounded) over all taxa.");
  for (const char* s : {"ii = Identical Pairs", "si = Transitionsal Pairs", "sv = Transversional Pairs", "R  = si/sv"})
    notes.push_back(s);
  for (const std::string& note : notes) {
    Results.Add(note);
    XL.Add(note);
    XL.WriteLine(0, 'A', "", true);
  }

  std::vector<std::string> pairNames;
  // Uses the same loop bounds as AddPairValues, which keeps each name above its value; change both
  // together.
  for (int x = 0; x < 4; ++x)
    for (int y = IsDirectional ? 0 : x; y < 4; ++y) pairNames.push_back(std::string{TCAG[x], TCAG[y]});
  std::string header = "Domain   ";
  XL.Add("Domain");
  XL.AddBlankCell();
  for (const char* s : {"ii", "si", "sv", "R "}) {
    header += BlankString(N - 2) + s;
    XL.Add(Trim(s));
  }
  for (const std::string& s : pairNames) {
    header += BlankString(N - 2) + s;
    XL.Add(s);
  }
  header += " Total  Domain Info";
  XL.Add("Total");
  XL.Add("Domain Info");
  Results.Add(header);
  XL.WriteLine();

  // One over the number of taxon pairs, u * (u - 1) / 2. With three taxa it is 1/3, so the 1 TT
  // and 2 CT of a site become 0.33 and 0.67, and a complete site adds 1 in all.
  const double perPair = 2.0 / (static_cast<double>(u) * static_cast<double>(u - 1));
  int32_t number = 0;
  for (TGroup& g : groups.Groups()) {
    ++number;
    const std::string name = PairGroupName(g.Record);
    const std::vector<double>& slots = g.Tables[0];
    double avg[4][4] = {};
    // The first line of a coding group sums its three position blocks; the lines per position
    // follow it.
    const int positions = g.Coding ? 3 : 1;
    for (int p = 0; p < positions; ++p)
      for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) avg[x][y] += slots[static_cast<size_t>(16 * p + 4 * x + y)] * perPair;
    std::string line = IntToStrWidth(number, 4) + ". Avg";
    XL.Add(std::to_string(number));
    XL.Add("Avg");
    AddPairValues(line, XL, avg, IsDirectional, N);
    line += "  " + name;
    XL.Add(name);
    Results.Add(line);
    XL.WriteLine();
    if (g.Coding) {
      static constexpr const char* Ordinal[3] = {"1st", "2nd", "3rd"};
      for (int p = 0; p < 3; ++p) {
        double v[4][4] = {};
        for (int x = 0; x < 4; ++x)
          for (int y = 0; y < 4; ++y) v[x][y] = slots[static_cast<size_t>(16 * p + 4 * x + y)] * perPair;
        std::string posLine = std::string("    . ") + Ordinal[p];
        XL.AddBlankCell();
        XL.Add(Ordinal[p]);
        AddPairValues(posLine, XL, v, IsDirectional, N);
        const std::string posName = std::string(Ordinal[p]) + " Pos " + name;
        posLine += "  " + posName;
        XL.Add(posName);
        Results.Add(posLine);
        XL.WriteLine();
      }
    }
    writing.Add(1);
  }
  Results.Add("");
  Results.Add("");
}

}  // namespace

TCompositionStatsView CurrentCompositionStatsView() {
  TCompositionStatsView view;
  view.DataFileName = DataHost().GetDataFileName();
  view.DataTitle = DataHost().GetDataTitle();
  // The explorer is optional: a cast from null, or from an explorer without this interface, gives
  // null, and the view then keeps its defaults apart from the file name and title.
  const auto* extra = dynamic_cast<const ICompositionStatsExplorerState*>(VS_SeqDataExplorer);
  if (!extra) return view;
  view.IsXLS = extra->IsXLS();
  view.Attr = VS_SeqDataExplorer->CurAttrDisp;
  // With no attribute on display there is nothing to filter by, so the request for highlighted
  // sites alone is ignored.
  view.HighlightFilter = view.Attr != zovNone && extra->GetUseOnlyHighlightedSites();
  view.HighlightText = extra->GetHighlightCountText();
  return view;
}

void CalculateMaxTaxaNameLen(TD_InputSeqData& Data) {
  const TAllOtuInfo* taxa = Data.GetOtuInfos();
  if (!taxa) return;
  // Looks at all taxa, used or not, and only ever raises the stored width, so it does not shrink
  // after a long name is gone. Lengths are in bytes.
  for (const auto& info : taxa->Items())
    if (info)
      Data.FMaxTaxaNameLen = std::max<int32_t>(Data.FMaxTaxaNameLen, static_cast<int32_t>(info->GetName().size()));
}

// Does all the updates the four workers would do for themselves. A caller that runs it first can
// pass a view marked Prepared, and the workers then go straight to reading. It changes the data
// set, so it must finish before any report on that set begins.
void PrepareCompositionStats(TD_InputSeqData& Data) {
  Data.UpdateSiteAttrArray(false);
  Data.UpdateAACodonStarts();
  CalculateMaxTaxaNameLen(Data);
}

void StatNucComposition(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const std::string& /*Unused*/,
                        const TCompositionStatsView* View) {
  // EAbort has a handler of its own, placed first, so that a cancel returns normally instead of
  // reaching the caller as an error.
  try {
    DoStatNucComposition(Data, Results, XL, ViewOrCurrent(View));
  } catch (const EAbort&) {
    // A cancelled report keeps the text written so far and no workbook.
    XL.HadError();
  } catch (const std::exception& E) {
    // The writer is marked before the rethrow; the caller then gets an EZovaError with the text
    // meant for users in place of the original exception.
    XL.HadError();
    throw EZovaError(UserErrorText(E));
  }
}

void StatAminoAcidComposition(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL,
                              const std::string& /*Unused*/, const TCompositionStatsView* View) {
  try {
    DoStatAminoAcidComposition(Data, Results, XL, ViewOrCurrent(View));
  } catch (const std::exception& E) {
    XL.HadError();
    throw EZovaError(UserErrorText(E));
  }
}

void StatPairFreq(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const std::string& /*Unused*/,
                  bool IsDirectional, const TCompositionStatsView* View) {
  try {
    DoStatPairFreq(Data, Results, XL, IsDirectional, ViewOrCurrent(View));
  } catch (const std::exception& E) {
    XL.HadError();
    throw EZovaError(UserErrorText(E));
  }
}

void StatCodonUsage(TD_InputSeqData& Data, TStringList& Results, std::unique_ptr<TExcelWrite>& XL,
                    const std::string& /*Unused*/, const TCompositionStatsView* View) {
  // Unlike the other reports this one makes its own writer and replaces whatever the caller's
  // pointer held. It is assigned before any work, so the caller owns a writer even if the report
  // throws.
  XL = std::make_unique<TExcelWrite>("Codon Usage");
  const TStatsView view = ViewOrCurrent(View);
  XL->SetIsExcelOutput(view.IsXLS);
  // Has to come before the worker runs, because the worker writes its descriptive lines to the
  // sheet at InfoSheet.
  XL->AddWorksheet("Info");
  DoStatCodonUsage(Data, Results, *XL, view);
}

}  // namespace zova
