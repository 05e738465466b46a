/*
 * Turns samples, clones or plain name and sequence pairs into one flat list of alternating "#name"
 * and sequence lines, and gives it back as text lines, a file or separate names and sequences. An
 * initialiser fills the list first; merging duplicates then shrinks that same list, so whatever is
 * read or written afterwards shows the merged state. The merge also notes which sample went into
 * which, and the notice for the user is put together from those notes.
 */
#include "tumour/tumivar_alignment.h"

#include "common/errors.h"
#include "common/string_utils.h"
#include "platform/replace_file.h"
#include "tumour/candidate_clones.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

void TTumivarAlignment::GetZovaFileHeader(std::vector<std::string>& Lines) {
  Lines.push_back("#ZOVA");
  Lines.push_back("!Title SNVs;");
  Lines.push_back("!Format datatype=dna;");
}

// The lines are built in a local list and moved in at the end, so an exception while reading the
// profiles leaves the old alignment as it was.
bool TTumivarAlignment::Initialize(const TTumorSampleProfileList& Profiles) {
  std::vector<std::string> lines{"#Normal", std::string(static_cast<size_t>(Profiles.GetNumReadCounts()), 'A')};
  for (int32_t i = 0; i < Profiles.GetCount(); ++i) {
    const TTumorSampleProfile& p = Profiles.GetTumorSampleProfile(i);
    lines.push_back("#" + p.Name);
    lines.push_back(p.AsAlignmentString());
  }
  FLines = std::move(lines);
  return true;
}

bool TTumivarAlignment::InitializeFromCandidateClones(const TCandidateClones& Clones) {
  FLines = {"#Normal", std::string(static_cast<size_t>(Clones.GetNumSites()), 'A')};
  for (int32_t i = 0; i < Clones.Count(); ++i) {
    FLines.push_back("#" + Clones.GetItems(i)->Name);
    FLines.push_back(Clones.GetItems(i)->Genotype);
  }
  return FLines.size() > 1;
}

bool TTumivarAlignment::InitializeFromNamedSeqs(const std::vector<std::pair<std::string, std::string>>& Seqs) {
  FLines.clear();
  for (const auto& [name, seq] : Seqs) {
    FLines.push_back("#" + name);
    FLines.push_back(seq);
  }
  // One pair already makes two lines, so just an empty Seqs gives false.
  return FLines.size() > 1;
}

std::vector<std::string> TTumivarAlignment::GetAlignmentStrings(bool RemoveDuplicatesFirst) {
  if (RemoveDuplicatesFirst) RemoveDuplicates();
  std::vector<std::string> result;
  GetZovaFileHeader(result);
  result.emplace_back();
  result.insert(result.end(), FLines.begin(), FLines.end());
  return result;
}

bool TTumivarAlignment::WriteAlignmentStringsToFile(const std::string& FileName, bool RemoveDuplicatesFirst) {
  std::string text;
  for (const auto& line : GetAlignmentStrings(RemoveDuplicatesFirst)) text += line + '\n';
  // Checked once it is on disk: a full disk must not pass for an alignment.
  std::string error;
  if (!ReplaceFileText(FileName, text, error)) throw EFileError(error);
  return true;
}

bool TTumivarAlignment::RemoveDuplicateSeqs(std::vector<std::string>& Lines) {
  RemoveDuplicateSeqsNoting(Lines);
  return Lines.size() > 1;
}

std::vector<TMergedSample> TTumivarAlignment::RemoveDuplicateSeqsNoting(std::vector<std::string>& Lines) {
  if (Lines.size() % 2 != 0) throw EZovaError("invalid tumivar alignment strings - must be name/value pairs");
  // Strips the "#" for the merge notes; a name line without it is taken whole.
  const auto name = [](const std::string& Line) { return Line.empty() || Line[0] != '#' ? Line : Line.substr(1); };
  std::vector<std::string> kept;
  std::vector<TMergedSample> merged;
  for (size_t i = 0; i + 1 < Lines.size(); i += 2) {
    // The value kept.size() stands for "no match". A match sits at an odd position with its name
    // one before: if kept is #Normal, AAAA, #S1, ATAA and the next pair is #S2, ATAA, same becomes
    // 3 and S2 is noted as merged into S1.
    size_t same = kept.size();
    for (size_t k = 1; k < kept.size() && same == kept.size(); k += 2)
      if (SameText(kept[k], Lines[i + 1])) same = k;
    if (same != kept.size()) {
      merged.push_back({name(Lines[i]), name(kept[same - 1])});
      continue;
    }
    kept.push_back(Lines[i]);
    kept.push_back(Lines[i + 1]);
  }
  // The caller's list is replaced after the loop, so the odd count check above throws with it
  // untouched.
  Lines = std::move(kept);
  return merged;
}

bool TTumivarAlignment::RemoveDuplicates() {
  FMerged = RemoveDuplicateSeqsNoting(FLines);
  return FLines.size() > 1;
}

std::string MergedSamplesMessage(const std::vector<TMergedSample>& Merged, size_t Remaining) {
  if (Merged.empty()) return {};
  std::string text = "Samples that carry the same variants were merged into one sequence:";
  for (const TMergedSample& m : Merged) {
    text += "\n  \"" + m.Dropped + "\" into \"" + m.KeptAs + "\"";
    if (m.KeptAs == "Normal") text += " (no variants)";
  }
  text += "\n" + std::to_string(Remaining) + (Remaining == 1 ? " sequence remains" : " sequences remain") +
          ", the normal sample included.";
  return text;
}

std::vector<std::string> TTumivarAlignment::Names() const {
  std::vector<std::string> names;
  // An empty line must start at 0, because substr(1) on an empty string throws.
  for (size_t i = 0; i < FLines.size(); i += 2) names.push_back(FLines[i].substr(FLines[i].empty() ? 0 : 1));
  return names;
}

std::vector<std::string> TTumivarAlignment::Sequences() const {
  std::vector<std::string> seqs;
  for (size_t i = 1; i < FLines.size(); i += 2) seqs.push_back(FLines[i]);
  return seqs;
}

}  // namespace zova
