#pragma once
// One sequencer read in memory: the four fluorescence channels sampled along
// the run, the called bases with the sample index of each base's peak, derived
// per-base probabilities and scores, and two masks that cut off the
// unreliable ends of the read.
//
// Channels are always A, C, G, T (indexes 0 to 3); a base "U" counts as T.
// Bases are 0-based. LeftMask is the number of masked bases at the start;
// RightMask is the 1-based position of the first masked base at the end
// (NoOfBases + 1 means none), so the unmasked bases are LeftMask to
// RightMask - 2.
//
// Files are outside input: the readers check every offset, count and peak
// against the file before use, and a file that points outside itself raises
// ETraceFileError naming the problem; the object is then unchanged. Not
// thread safe; one owner (the trace edit control) edits it in place.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/errors.h"

namespace zova {

// A trace file that is damaged or crafted: its message names the problem.
class ETraceFileError : public EFileError {
 public:
  using EFileError::EFileError;
};

using TTraceSeries = std::vector<int16_t>;
using TTrace = std::array<TTraceSeries, 4>;
using TProb = std::array<std::vector<double>, 4>;

class TTraceData {
 public:
  int32_t NoOfBases = 0;
  int32_t Width = 0;
  std::string FileName;
  std::string SampleName;
  TTrace Traces;
  TProb Probabilities;
  std::vector<char> Bases;
  std::vector<int32_t> PeakPositions;
  std::vector<int32_t> Scores;
  int32_t MaxPeak = 0;
  int32_t LeftMask = 0;
  int32_t RightMask = 0;

  // Resizes bases, peaks, scores and the four probability series; new
  // elements are zero, a shrink drops the tail. n < 0 counts as 0.
  void SetNoOfBases(int32_t N);
  // Resizes the four traces the same way.
  void SetWidth(int32_t N);
  // The largest sample over all channels, at least 0.
  void SetMaxPeak();
  // RightMask - LeftMask - 1 characters; empty when the masks meet or are
  // out of range.
  std::string GetUnmaskedBases() const;
  // Reverses the read and complements its bases; the same bases stay masked.
  // Letters outside the IUPAC table become "?".
  void ReverseComplement();

  // Reads an SCF (version 3 or later) or ABIF file, also behind a 128-byte
  // MacBinary header. True when read; false when the contents are neither
  // (the object keeps its data). Raises EFileError when the file cannot be
  // read, ETraceFileError when it is damaged, EConvertError when the SCF
  // version character is not a digit.
  bool LoadFromFile(const std::string& Path);
  // The two readers over the contents without any MacBinary header; each
  // fills this object only after the whole file has been checked.
  void LoadFromSCFFile(std::span<const uint8_t> Buffer, const std::string& Name);
  void LoadFromABIFile(std::span<const uint8_t> Buffer);
  // Writes SCF "3.00" (probabilities and scores are not written) and sets
  // FileName. Raises EFileError when the file cannot be written.
  void SaveToFile(const std::string& Path);
  // The SCF bytes SaveToFile writes.
  std::vector<uint8_t> ToSCFBytes() const;

  // Probabilities of base i from the samples at its peak; zero when the
  // peak's samples sum to 0 or less.
  void SetProbAt(int32_t I);
  void SetProb();
  // The peak-sharpness score of base i (needs the probabilities); a single
  // base's window is the whole trace.
  void SetScoreAt(int32_t I);
  void SetScore();

  // The channel of a base letter (A, C, G, T, U in either case), else -1.
  static int32_t ChannelOf(char Base);
  // The IUPAC complement keeping case; "?" for any other character.
  static char ComplementOf(char Base);
};

// FASTA of the unmasked read: ">" name LF bases LF (file export).
std::string TraceFastaFileText(const TTraceData& Data);
// ">" name CR LF bases, no final break (clipboard copy).
std::string TraceFastaClipboardText(const TTraceData& Data);
// The file name without folder and extension, the sample name of an SCF read.
std::string TraceSampleNameFromPath(const std::string& Path);

}  // namespace zova
