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
  if (Lines.size() % 2 != 0) throw EZovaError("invalid tumivar alignment strings - must be name/value pairs");
  std::vector<std::string> kept;
  for (size_t i = 0; i + 1 < Lines.size(); i += 2) {
    bool seen = false;
    for (const auto& k : kept) seen = seen || SameText(k, Lines[i + 1]);
    if (seen) continue;
    kept.push_back(Lines[i]);
    kept.push_back(Lines[i + 1]);
  }
  Lines = std::move(kept);
  return Lines.size() > 1;
}

std::vector<std::string> TTumivarAlignment::Names() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < FLines.size(); i += 2) names.push_back(FLines[i].substr(FLines[i].empty() ? 0 : 1));
  return names;
}

std::vector<std::string> TTumivarAlignment::Sequences() const {
  std::vector<std::string> seqs;
  for (size_t i = 1; i < FLines.size(); i += 2) seqs.push_back(FLines[i]);
  return seqs;
}

}  // namespace zova
