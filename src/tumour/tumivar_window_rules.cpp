/*
 * Computes what the tumour window shows and saves, from data passed in, with no state between
 * calls. The grid functions share one column scheme, so size, cell text and bar position must
 * change together. The save functions all draw on TumivarResultTexts, which fixes the file names,
 * their order and their content in one place. Lookups of read counts raise on a bad index, while
 * those of copy numbers give blank text.
 */
#include "tumour/tumivar_window_rules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "platform/replace_file.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/tumivar_inference.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

TGridSize ReadCountsGridSize(const TTumorSampleProfileList* Profiles, bool ShowCounts) {
  if (!Profiles || Profiles->GetCount() == 0) return {};
  // The extra one is the header: 4 samples with 12 read counts in counts mode give 2 x 4 + 1 = 9
  // columns and 13 rows.
  return {(ShowCounts ? 2 : 1) * Profiles->GetCount() + 1, Profiles->GetNumReadCounts() + 1};
}

std::string ReadCountsStatusText(const TTumorSampleProfileList* Profiles, bool ShowCounts) {
  const TGridSize size = ReadCountsGridSize(Profiles, ShowCounts);
  // An empty grid has size 0 by 0 without headers, so the subtraction would show -1 if it were not
  // held at 0.
  return fmt::format("Columns: {}, Rows: {}, ShowCounts: {}", std::max(size.Cols - 1, 0), std::max(size.Rows - 1, 0),
                     ShowCounts ? "True" : "False");
}

TGridSize CnvGridSize(const TCnvProfileList* Profiles) {
  if (!Profiles || Profiles->GetCount() == 0) return {};
  return {Profiles->GetCount() + 1, Profiles->NumCnvData() + 1};
}

std::string ReadCountsCellText(const TTumorSampleProfileList& Profiles, bool ShowCounts, int32_t Col, int32_t Row) {
  if (Col == 0) return Row == 0 ? std::string() : std::to_string(Row);
  // In counts mode columns 1 and 2 belong to profile 0, columns 3 and 4 to profile 1; the odd
  // column of a pair is the reference. Column 4 gives (4 - 1) / 2 = 1 and is even, so it shows the
  // alternative count of profile 1.
  const int32_t profile = ShowCounts ? (Col - 1) / 2 : Col - 1;
  const bool ref = ShowCounts && Col % 2 == 1;
  const TTumorSampleProfile& p = Profiles.GetTumorSampleProfile(profile);
  if (Row == 0) return ShowCounts ? p.Name + (ref ? ":ref" : ":alt") : p.Name;
  const TReadCount& rc = p.GetReadCount(Row - 1);
  if (ShowCounts) return fmt::format("{:4d}", ref ? rc.RefCount : rc.AltCount);
  return fmt::format("{:.2f}%", rc.AltFrequency() * 100.0);
}

std::string CnvCellText(const TCnvProfileList& Profiles, int32_t Col, int32_t Row) {
  if (Col == 0) return Row == 0 ? std::string() : std::to_string(Row);
  const TCnvProfile* p = Profiles.GetCnvProfile(Col - 1);
  // Copy-number lookups answer null outside their range, which leaves the cell blank here.
  if (!p) return {};
  if (Row == 0) return p->Name;
  const TCnvData* d = p->GetCnvData(Row - 1);
  return d ? d->Value : std::string();
}

std::optional<int32_t> ReadCountsBarPercent(const TTumorSampleProfileList& Profiles, bool ShowCounts, int32_t Col,
                                            int32_t Row) {
  if (Col == 0 || Row == 0 || (ShowCounts && Col % 2 == 1)) return std::nullopt;
  const int32_t profile = ShowCounts ? (Col - 1) / 2 : Col - 1;
  const double value = Profiles.GetTumorSampleProfile(profile).GetAltFrequency(Row - 1);
  // Written as a negated comparison so that NaN also gets no bar. A frequency of exactly 0.01 gets
  // none either; 0.125 gives 12.5, which rounds to the even 12.
  if (!(value > 0.01)) return std::nullopt;
  return static_cast<int32_t>(RoundEven(value * 100.0));
}

TCellRect GetProgressRect(const TCellRect& Rect, int32_t Percent) {
  // In a cell from 0 to 80, 50 percent gives w = 40 and a bar from 3 to 37; 10 percent gives w = 8
  // and a bar from 3 to 8.
  const auto w = static_cast<int32_t>(RoundEven(Percent * static_cast<double>(Rect.Right - Rect.Left) / 100.0));
  return {Rect.Left + 3, Rect.Top + 4, w <= 10 ? Rect.Left + w : Rect.Left + w - 3, Rect.Bottom - 4};
}

TTumivarTreeState EnableDisableTreeNodes(const TTumivarDataState& State) {
  TTumivarTreeState s;
  // Either kind of input opens both branches. The read coverage leaf follows HasCcf, not the row
  // count.
  s.Clones = State.Samples > 0 || State.CcfRows > 0;
  s.TumorProfiles = s.Clones;
  s.CloneAlignment = State.CloneSequenceLines > 0;
  s.ClonalComposition = State.FrequencyTumours > 0;
  s.CloneTree = State.HasCloneTree;
  s.ReadCoverage = State.HasCcf;
  return s;
}

std::optional<double> ParseReadCoverage(const std::string& Text) {
  double value = 0.0;
  // The range is checked before the fraction is dropped, so 0.5 is refused and 12.9 becomes 12.
  // The negated test refuses NaN as well.
  if (!TryStrToFloat(Trim(Text), value) || !(value >= 1.0) || value > 2147483647.0) return std::nullopt;
  return std::floor(value);
}

std::string ReadCoverageRangeMessage() {
  return fmt::format("Read coverage must be a numeric value between 1 and {}", 2147483647);
}

TTumivarDialogState TumivarDialogStateOnShow(bool Prototyper, bool HasCnv, bool HasCcf, int32_t CurrentSelection) {
  TTumivarDialogState s;
  s.CnvEnabled = s.SnvEnabled = Prototyper || HasCnv;
  s.CcfEnabled = Prototyper || HasCcf;
  if (Prototyper)
    s.Selected = CurrentSelection;
  else
    s.Selected = HasCcf ? 2 : HasCnv ? 0 : 1;
  s.ReadCoverageEnabled = s.Selected == 2;
  return s;
}

// The switch comes last here but first in OptionCDText: 5, 3 and true give "5,3,On", while true
// and 5 give "On,5" there.
std::string OptionBText(int32_t MaxClusters, int32_t MinSnvs, bool On) {
  return fmt::format("{},{},{}", MaxClusters, MinSnvs, On ? "On" : "Off");
}

std::string OptionCDText(bool On, int32_t Snvs) { return fmt::format("{},{}", On ? "On" : "Off", Snvs); }

namespace {

// Each result file by name with its text; only the results that exist.
std::vector<std::pair<std::string, std::string>> TumivarResultTexts(const std::string& BaseName,
                                                                    const TTumivarResult& Result) {
  // Only the last extension is dropped: "out/run.a.txt" leads to "out/run.a-clones.fas".
  const std::string stem = (std::filesystem::path(BaseName).parent_path() /
                            std::filesystem::path(BaseName).stem()).string();
  const auto text = [](const std::vector<std::string>& Lines) {
    std::string all;
    for (const auto& line : Lines) all += line + '\n';
    return all;
  };
  std::vector<std::pair<std::string, std::string>> files;
  if (Result.Frequencies) files.emplace_back(stem + "-frequencies.txt", text(Result.Frequencies->AsStringList()));
  if (Result.Clones.Count() > 0) {
    std::vector<std::string> fasta;
    for (int32_t c = 0; c < Result.Clones.Count(); ++c) {
      fasta.push_back(">" + Result.Clones.GetItems(c)->Name + " inferred clone sequences");
      const std::string& g = Result.Clones.GetItems(c)->Genotype;
      // Sequences are wrapped at 60 characters, so a genotype of 130 gives lines of 60, 60 and 10;
      // an empty one leaves just its heading.
      for (size_t i = 0; i < g.size(); i += 60) fasta.push_back(g.substr(i, 60));
    }
    files.emplace_back(stem + "-clones.fas", text(fasta));
  }
  if (Result.CloneTree.Tree)
    files.emplace_back(stem + "-clone-tree.nwk",
                       text({CloneTreeList(Result.CloneTree)->OutputNewickTree(0, false, false, 0.0)}));
  return files;
}

}  // namespace

// Builds the full texts only to take their names, which keeps the list in step with what a save
// writes.
std::vector<std::string> TumivarResultFileNames(const std::string& BaseName, const TTumivarResult& Result) {
  std::vector<std::string> names;
  for (const auto& [name, text] : TumivarResultTexts(BaseName, Result)) names.push_back(name);
  return names;
}

std::vector<std::string> ExistingTumivarResultFiles(const std::string& BaseName, const TTumivarResult& Result) {
  std::vector<std::string> existing;
  std::error_code ec;
  // With the error code form a path that cannot be examined counts as not existing instead of
  // raising.
  for (const std::string& name : TumivarResultFileNames(BaseName, Result))
    if (std::filesystem::exists(name, ec)) existing.push_back(name);
  return existing;
}

std::vector<std::string> SaveTumivarResults(const std::string& BaseName, const TTumivarResult& Result) {
  std::vector<std::string> written;
  // All texts are ready before the first write, so a failure in making one touches no file. If a
  // later write fails, the files already replaced stay replaced and the caller gets the exception,
  // not the list.
  for (const auto& [name, text] : TumivarResultTexts(BaseName, Result)) {
    std::string error;
    // A full disk must neither cut an earlier file of that name nor pass
    // for a save: the writer keeps the old file and says why.
    if (!ReplaceFileText(name, text, error)) throw EFileError(error);
    written.push_back(name);
  }
  return written;
}

std::string CloneFrequencyCellText(const TTumorCloneFrequencies& Tumor, int32_t Clone) {
  const TCloneFrequencyEntry& e = Tumor.GetCloneFrequency(Clone);
  std::string text = fmt::format("{:.5f}", e.Frequency);
  // The p-value is kept as text and empty means none: 0.25 with "0.03" shows "0.25000 (p = 0.03)".
  if (!e.PValue.empty()) text += " (p = " + e.PValue + ")";
  return text;
}

}  // namespace zova
