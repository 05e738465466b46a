/*
 * Stores candidate trees in a source by sample by target grid, ranks them by log likelihood and
 * writes them out as text. Add fills a cell with its own clone of a tree, UpdateInfo later
 * refreshes a replicate's own entry, and the queries hand out plain pointers into the grid. Those
 * pointers stay valid until the entry is cleared or resized away, so lists built from them must be
 * used before that. Text is built completely in memory before a file is touched.
 */
#include "mlanalysis/lbs_optimal_tree_test.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/file_utils.h"

namespace zova {

namespace {

// A later candidate replaces the current best only when its log likelihood is higher by more than
// this, so rounding noise cannot change which tree wins.
constexpr long double LbsOptEps = 1e-12L;

void AppendLines(const TLbsCandidateTreeInfoList& List, std::string& Text) {
  for (const TLbsCandidateTreeInfo* I : List) Text += I->GetInfoString() + '\n';
}

// An Error of 0 means the system gave no reason, so the message names the file alone.
std::string WriteFailure(const std::string& FileName, int Error) {
  return Error != 0 ? fmt::format("Unable to write {}: {}", FileName, std::strerror(Error))
                    : "Unable to write " + FileName;
}

// Text written into FileName as it stands (appended with Append); a full
// disk or any other write error raises, also when it shows only as the file
// is closed.
void WriteInPlace(const std::string& FileName, const std::string& Text, bool Append) {
  // Cleared first so that a code left by an earlier call is not reported as the reason for this
  // failure.
  errno = 0;
  std::ofstream Out(FileName, std::ios::binary | (Append ? std::ios::app : std::ios::trunc));
  if (!Out) throw EFileError(WriteFailure(FileName, errno));
  Out << Text;
  Out.flush();
  // Read before the close, which may set errno itself. The close supplies the reason only when the
  // flush had none.
  int Error = Out ? 0 : errno;
  Out.close();
  if (!Out && Error == 0) Error = errno;
  if (!Out) throw EFileError(WriteFailure(FileName, Error));
}

// Links are followed, so a link to a regular file counts as a file. A missing path or a failed
// status query gives false, which sends the caller to the replacing route; a directory gives true.
bool IsExistingNonFile(const std::string& FileName) {
  std::error_code Ec;
  const std::filesystem::file_status St = std::filesystem::status(FileName, Ec);
  return !Ec && std::filesystem::exists(St) && !std::filesystem::is_regular_file(St);
}

// Text as the whole file. A file is replaced only once the new text is
// complete; a device or a pipe, which cannot be replaced, is written to.
void WriteTable(const std::string& FileName, const std::string& Text) {
  if (IsExistingNonFile(FileName))
    WriteInPlace(FileName, Text, false);
  else
    SaveFileReplacing(FileName, Text);
}

// Text after the file's contents (a new file when there is none).
void AppendTable(const std::string& FileName, const std::string& Text) {
  if (IsExistingNonFile(FileName)) return WriteInPlace(FileName, Text, true);
  std::string Old;
  if (std::filesystem::exists(FileName)) {
    std::ifstream In(FileName, std::ios::binary);
    std::ostringstream Buffer;
    if (In) Buffer << In.rdbuf();
    // Stopping here matters because the replacement below would otherwise lose the old contents.
    // An empty file passes: copying nothing sets the fail state of Buffer, not of In.
    if (!In || In.bad()) throw EFileError("Unable to read " + FileName + " to add to it");
    Old = Buffer.str();
  }
  SaveFileReplacing(FileName, Old + Text);
}

}  // namespace

// The tree is cloned, so later changes to the caller's tree do not reach this entry.
TLbsCandidateTreeInfo::TLbsCandidateTreeInfo(const TTreeData& ATree, int32_t ASourceRep, int32_t ASample,
                                             int32_t ATargetRep, long double ALogLikelihood, int32_t AUpsampleNumber)
    : LogLikelihood(ALogLikelihood),
      SourceRep(ASourceRep),
      Sample(ASample),
      TargetRep(ATargetRep),
      Tree(ATree.Clone()),
      UpsampleNumber(AUpsampleNumber) {}

std::string TLbsCandidateTreeInfo::InfoHeaderString() {
  return fmt::format("{:<15} {:>12} {:>8} {:>12} {:>8} {:>8}", "log(L)", "sourceRep", "sample", "targetRep", "upsample",
                     "isCopy");
}

// Indices are held from 0 and printed from 1: source 0, sample 2, target 4 show as 1, 3, 5.
// UpsampleNumber is printed as stored. The widths must match those of InfoHeaderString or the
// columns no longer line up. Likelihoods are rounded to two decimals here, so entries that rank
// differently can print alike.
std::string TLbsCandidateTreeInfo::GetInfoString() const {
  return fmt::format("{:<15.2f} {:>12} {:>8} {:>12} {:>8} {:>8}", static_cast<double>(LogLikelihood), SourceRep + 1,
                     Sample + 1, TargetRep + 1, UpsampleNumber, IsCopy ? "True" : "False");
}

TLbsOptimalTreeTest::TLbsOptimalTreeTest(int32_t NumSamples, int32_t NumReps)
    : FNumReps(NumReps), FNumSamples(NumSamples) {
  UpdateDimensions();
}

// Resizing keeps the entries inside the new bounds and destroys those outside. Shrinking from 5 to
// 3 replicates drops every entry whose source or target is 3 or 4. Negative counts give an empty
// grid.
void TLbsOptimalTreeTest::UpdateDimensions() {
  FCells.resize(static_cast<size_t>(std::max(0, FNumReps)));
  for (auto& BySample : FCells) {
    BySample.resize(static_cast<size_t>(std::max(0, FNumSamples)));
    for (auto& ByTarget : BySample) ByTarget.resize(static_cast<size_t>(std::max(0, FNumReps)));
  }
}

void TLbsOptimalTreeTest::SetNumReps(int32_t Value) {
  if (Value == FNumReps) return;
  FNumReps = Value;
  UpdateDimensions();
}

void TLbsOptimalTreeTest::SetNumSamples(int32_t Value) {
  if (Value == FNumSamples) return;
  FNumSamples = Value;
  UpdateDimensions();
}

void TLbsOptimalTreeTest::Clear() {
  for (auto& BySample : FCells)
    for (auto& ByTarget : BySample)
      for (auto& C : ByTarget) C.reset();
}

// Clearing comes first because resizing alone would keep old entries within the new bounds, and
// Add would then refuse those cells as duplicates.
void TLbsOptimalTreeTest::Reset(int32_t NumSamples, int32_t NumReps) {
  Clear();
  FNumSamples = NumSamples;
  FNumReps = NumReps;
  UpdateDimensions();
}

// The one bounds check for all access by index. Source and target both run over the replicates;
// nullptr means out of range, while a valid but empty cell gives a pointer to an empty unique_ptr.
std::unique_ptr<TLbsCandidateTreeInfo>* TLbsOptimalTreeTest::Cell(int32_t Source, int32_t Sample, int32_t Target) {
  if (Source < 0 || Source >= FNumReps || Sample < 0 || Sample >= FNumSamples || Target < 0 || Target >= FNumReps)
    return nullptr;
  return &FCells[static_cast<size_t>(Source)][static_cast<size_t>(Sample)][static_cast<size_t>(Target)];
}

const std::unique_ptr<TLbsCandidateTreeInfo>* TLbsOptimalTreeTest::Cell(int32_t Source, int32_t Sample,
                                                                        int32_t Target) const {
  return const_cast<TLbsOptimalTreeTest*>(this)->Cell(Source, Sample, Target);
}

TLbsCandidateTreeInfo* TLbsOptimalTreeTest::Add(const TTreeData& Tree, int32_t SourceRep, int32_t Sample,
                                                int32_t TargetRep, bool IsCopy, long double LogLikelihood) {
  auto* C = Cell(SourceRep, Sample, TargetRep);
  if (!C) throw EZovaError("TLbsCandidateTreeInfo index out of range");
  if (*C) throw EZovaError("duplicate TLbsCandidateTreeInfo");
  *C = std::make_unique<TLbsCandidateTreeInfo>(Tree, SourceRep, Sample, TargetRep, LogLikelihood,
                                               TargetRep + Sample * FNumSamples);
  (*C)->IsCopy = IsCopy;
  return C->get();
}

// Out of range and empty both give nullptr, so callers cannot tell them apart.
TLbsCandidateTreeInfo* TLbsOptimalTreeTest::GetInfo(int32_t Source, int32_t Sample, int32_t Target) const {
  const auto* C = Cell(Source, Sample, Target);
  return C ? C->get() : nullptr;
}

// An absent entry gives 0, which would outrank any negative log likelihood; HasTreeInfo tells the
// two cases apart.
long double TLbsOptimalTreeTest::LogLikelihood(int32_t Source, int32_t Sample, int32_t Target) const {
  const TLbsCandidateTreeInfo* I = GetInfo(Source, Sample, Target);
  return I ? I->LogLikelihood : 0.0L;
}

// Only the replicate's own cell changes. Entries where this tree was scored on other targets keep
// their earlier clones and likelihoods. The entry must already exist.
void TLbsOptimalTreeTest::UpdateInfo(int32_t Rep, int32_t Sample, const TTreeData& Tree, long double LogLikelihood) {
  TLbsCandidateTreeInfo* I = GetInfo(Rep, Sample, Rep);
  if (!I) throw EZovaError("TLbsCandidateTreeInfo index out of range");
  I->LogLikelihood = LogLikelihood;
  I->Tree->Assign(Tree);
}

TLbsCandidateTreeInfo* TLbsOptimalTreeTest::BestTreeForReplicate(int32_t Sample, int32_t Rep) const {
  // Starting from the replicate's own tree is what lets it win ties. With its own at -1000.0,
  // another at -1000.0 leaves it in place and one at -999.5 replaces it. If the own cell is empty,
  // the first candidate found starts the comparison; with none at all the result is nullptr.
  TLbsCandidateTreeInfo* Best = GetInfo(Rep, Sample, Rep);
  for (int32_t i = 0; i < FNumReps; ++i) {
    TLbsCandidateTreeInfo* I = GetInfo(i, Sample, Rep);
    if (!I) continue;
    if (!Best || I->LogLikelihood > Best->LogLikelihood + LbsOptEps) Best = I;
  }
  return Best;
}

// The target is not compared, so one source tree scored on two targets counts as the same
// candidate.
bool TLbsOptimalTreeTest::HasCandidateTreeInfo(const TLbsCandidateTreeInfo& Info,
                                               const TLbsCandidateTreeInfoList& List) {
  for (const TLbsCandidateTreeInfo* I : List)
    if (I->IsSameSourceReplicate(Info)) return true;
  return false;
}

bool TLbsOptimalTreeTest::InfoToFile(const std::string& FileName) const {
  if (FNumReps * FNumSamples == 0) return false;
  std::string Text = TLbsCandidateTreeInfo::InfoHeaderString() + '\n';
  for (const auto& BySample : FCells)
    for (const auto& ByTarget : BySample)
      for (const auto& C : ByTarget)
        if (C) Text += C->GetInfoString() + '\n';
  WriteTable(FileName, Text);
  return std::filesystem::exists(FileName);
}

const TLbsCandidateTreeInfo* BestTreeInList(const TLbsCandidateTreeInfoList& List) {
  const TLbsCandidateTreeInfo* Best = nullptr;
  for (const TLbsCandidateTreeInfo* I : List)
    if (!Best || I->LogLikelihood > Best->LogLikelihood + LbsOptEps) Best = I;
  return Best;
}

// Each call adds its own header line, so a file written by several calls holds one block per call.
bool BestTreesToFile(const TLbsCandidateTreeInfoList& List, const std::string& FileName) {
  std::string Text = TLbsCandidateTreeInfo::InfoHeaderString() + '\n';
  AppendLines(List, Text);
  AppendTable(FileName, Text);
  return std::filesystem::exists(FileName);
}

bool ArrayOfInfoListToFile(const std::vector<TLbsCandidateTreeInfoList>& Lists, const std::string& FileName) {
  std::string Text = TLbsCandidateTreeInfo::InfoHeaderString() + '\n';
  for (const TLbsCandidateTreeInfoList& L : Lists) AppendLines(L, Text);
  WriteTable(FileName, Text);
  return std::filesystem::exists(FileName);
}

}  // namespace zova
