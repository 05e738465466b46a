#pragma once
// The settings of one clone inference: input kind, read-count and frequency
// cut-offs, binomial replicate settings and the eight decomposition switches,
// and the options file "tumivar_options.ini" that the prototyper writes.
//
// Setters that check raise EZovaError and leave the field unchanged.
// LoadFromFile never raises: a missing file, a missing value or one that
// does not convert answers false. Copyable; no window pointers.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class TTumivarOptions {
 public:
  double BinomialCutoff = 0.95;
  double CcfReadCoverage = 100.0;
  std::string Command;
  double ErrorRate = 0.01;
  double FrequencyCutoff = 0.02;
  double TotalReadCountCutoff = 50.0;
  double MutantReadCountCutoff = 2.0;
  int32_t NumBinomialReps = 50;
  std::string OptionA = "On";
  std::string OptionB = "5,3,On";
  std::string OptionC = "On,5";
  std::string OptionD = "On,3";
  std::string OptionE = "On";
  std::string OptionF = "On";
  std::string OptionG = "On";
  std::string OptionH = "On";

  // Raises "Binomial cutoff must be a value between 0.0 and 1.0".
  void SetBinomialCutoff(double Value);
  void SetCcfReadCoverage(double Value) { CcfReadCoverage = Value; }
  // snv, cnv or ccf in any letter case (kept as given); else raises
  // "Invalid command. Must be one of (snv, cnv, ccf)".
  void SetCommand(const std::string& Value);
  // Raises "Invalid error rate. Must be a value between 0.0 and 1.0".
  void SetErrorRate(double Value);
  void SetFrequencyCutoff(double Value) { FrequencyCutoff = Value; }
  void SetTotalReadCountCutoff(double Value) { TotalReadCountCutoff = Value; }
  void SetMutantReadCountCutoff(double Value) { MutantReadCountCutoff = Value; }
  void SetNumBinomialReps(int32_t Value) { NumBinomialReps = Value; }
  void SetOptionA(const std::string& V) { OptionA = V; }
  void SetOptionB(const std::string& V) { OptionB = V; }
  void SetOptionC(const std::string& V) { OptionC = V; }
  void SetOptionD(const std::string& V) { OptionD = V; }
  void SetOptionE(const std::string& V) { OptionE = V; }
  void SetOptionF(const std::string& V) { OptionF = V; }
  void SetOptionG(const std::string& V) { OptionG = V; }
  void SetOptionH(const std::string& V) { OptionH = V; }

  void Assign(const TTumivarOptions& Source) { *this = Source; }
  // The lines of the options file (the command is not written).
  std::vector<std::string> GetIniFile() const;
  // Writes GetIniFile through a temporary file renamed over the old one, so
  // a failed write leaves the old file whole; a write error raises
  // EFileError. Answers whether the file exists afterwards.
  bool SaveToFile(const std::string& FileName) const;
  // Reads "name=value" lines (names ignoring case, the first match counts;
  // section headings and comments mean nothing). Every one of the fifteen
  // values must be present and convert, no other name may appear, and the
  // cut-offs must pass the setters' checks; otherwise the answer is false
  // with the reason in ErrorMsg (when given) and nothing changes. The
  // command is not in the file and keeps its value.
  bool LoadFromFile(const std::string& FileName, std::string* ErrorMsg = nullptr);
};

}  // namespace zova
