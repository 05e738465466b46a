#pragma once
// MUSCLE as an outside program. A run hands the link a list of sequences; the
// link writes them as FASTA with the stand-in titles ">TX" + 0-based index
// (characters outside the aligner's letter set replaced by "N" or "X" and
// remembered in XSites), builds MUSCLE's arguments, reads MUSCLE's progress
// lines into the progress window and checks MUSCLE's log afterwards.
// ReadMuscleAlignment turns MUSCLE's output back into the given names, order
// and characters, putting back as gap rows the sequences MUSCLE dropped.
//
// The program is the setting MuscleProgram() ("muscle", Debian package
// muscle, which is MUSCLE 5: -align, -output, -log, -threads, -super5),
// found along PATH. A setting naming a MUSCLE 3.8 program (its file name
// begins with "muscle3", Debian package muscle3) gets the 3.8 arguments: the
// option lines of the options grid, -seqtype, -in, -out and -log. MUSCLE 5
// takes none of the grid's options, so they are never passed to it.
//
// Every run has its own private folder (input, output and log inside it),
// removed with the link; the process's working folder is never changed, so
// two runs at once never share a file. The program gets an argument list,
// never a shell command line.
//
// Threads: a link runs on one TMuscleLinkThread; the completion hook
// (FOnFinished) runs on that worker and must not touch windows; the
// thread's OnTerminate runs on the user-interface thread afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/private_folder.h"
#include "common/string_list.h"
#include "links/app_link.h"

namespace zova {

class TSequenceList;

// The program run for MUSCLE (a name looked up along PATH, or a path); tests
// point it at a stand-in.
std::string& MuscleProgram();
inline constexpr char MsgMuscleMissing[] = "MUSCLE is not installed (Debian package muscle)";
// The full path of the MUSCLE program; "" with Msg when it is not there.
std::string FindMuscleProgram(std::string& Msg);

enum class TMuscleDialect : uint8_t { Muscle5, Muscle38 };
// Muscle38 when the program's file name begins with "muscle3".
TMuscleDialect MuscleDialectOf(const std::string& Program);
// From this many sequences on, MUSCLE 5 aligns with -super5 instead of -align.
inline constexpr int32_t MuscleSuper5Threshold = 500;

// The aligners' letter sets, after upper-casing: nucleotides
// ABCDGHKMRSTUVWY, amino acids ACDEFGHIKLMNPQRSTVWY. The gap '-' is neither.
bool IsAlignerLetter(char C, bool IsDNA);
// Replaces, row by row and left to right, every character that is neither a
// letter of the set nor '-' by "N" (IsDNA) or "X", and returns the replaced
// characters in that order (the current texts of translated rows included).
std::string ReplaceUnusualCharacters(TSequenceList& Sequences, bool IsDNA);
// Puts XSites back: every "N" (IsDNA) or "X" of Texts, row by row and left to
// right, takes the next character of XSites until it is used up.
void RestoreUnusualCharacters(std::vector<std::string>& Texts, const std::string& XSites, bool IsDNA);
// The FASTA that MUSCLE reads: ">TX<i>" then the current text on one line.
std::string MuscleInputFasta(const TSequenceList& Sequences);

// One progress line of MUSCLE. MemoryPercent and Iteration are -1 when the
// program does not print them (MUSCLE 5).
struct TMuscleProgress {
  double Percent = 0;
  int32_t MemoryPercent = -1;
  int32_t MemoryMB = 0;
  int32_t Iteration = -1;
  std::string Stage;
};
// A MUSCLE 3.8 line, by its fixed layout ("00:00:01   6 MB(2%)  Iter   1
// 25.00%  K-mer dist pass 1"). False for any other line.
bool ParseMuscleFeedback(const std::string& Line, TMuscleProgress& Out);
// A MUSCLE 5 line: elapsed time, memory ("8.9Mb", "1.2Gb"), percentage and
// stage ("00:03 112Mb    45.0% Calc posteriors"). False for any other line.
bool ParseMuscle5Feedback(const std::string& Line, TMuscleProgress& Out);

// MUSCLE's output put back in the caller's terms: one name and text per
// given sequence, in the given order.
struct TMuscleAlignment {
  std::vector<std::string> Names;
  std::vector<std::string> Texts;
  // The warning about dropped rows, one line per dropped row; empty when
  // every row came back.
  TStringList Warnings;
};
// Reads MUSCLE's FASTA output. A title "TX<n>" (0 <= n < count of Given)
// names Given's n-th sequence. A given sequence that MUSCLE did not return
// comes back as a row of '-' as long as its text, with a warning. Records
// whose title names no given sequence are dropped. Then XSites are restored.
// Raises EZovaError when the text holds no record.
TMuscleAlignment ReadMuscleAlignment(const std::string& FastaText, const TSequenceList& Given, const std::string& XSites,
                                     bool IsDNA);

class TMuscleLinkThread;

class TMuscleLink : public TAppLink {
 public:
  // A run whose files live in a new private folder under ParentFolder (the
  // system's temporary folder when empty).
  explicit TMuscleLink(const std::string& ParentFolder = {});
  ~TMuscleLink() override;

  // Checks the sequences (at least two), translates codon rows when asked
  // (TranslateCodons), replaces unusable characters and writes the input.
  void OptionsFinalize() override;
  bool ComputeCmdArgs(const TStringList& Options, TStringList& Args) override;
  bool BuildProgramArgs(std::vector<std::string>& Args) override;
  const TStringList& GetOptions() const override { return FOptions; }
  TStringList& Options() { return FOptions; }
  void UpdateStatus(const std::string& Status) override;

  // Records the start, deletes an old output file, prepares the input, lists
  // the options, then runs the program. Never raises (see RunAppLink).
  void Execute();
  // Sets the result code from the output file and the run log. The log is
  // awaited up to LogWaitMs.
  void CheckUnhandledError();
  std::string ErrorCodeMessage() const;
  void ForceErrorCode(AppError Code) { SetErrorCode(Code); }
  // The run log as MUSCLE wrote it ("" when there is none).
  std::string RunLogText() const;

  void SetSequenceData(std::unique_ptr<TSequenceList> List);
  TSequenceList* Sequences() const { return FSequences.get(); }
  std::unique_ptr<TSequenceList> ReleaseSequences();
  const std::string& GetXSites() const { return FXSites; }
  void AddWarning(const std::string& Text) { FWarnings.Add(Text); }
  const TStringList& Warnings() const { return FWarnings; }
  // Reads the output back in the terms of the sequences given (see ReadMuscleAlignment).
  TMuscleAlignment ReadResult() const;

  const std::string& InputFile() const { return FInputFile; }
  const std::string& OutputFile() const { return FOutputFile; }
  const std::string& LogFile() const { return FLogFile; }
  const std::string& Folder() const { return FFolder.Path(); }
  TMuscleDialect Dialect() const { return FDialect; }
  void SetDialect(TMuscleDialect Value) { FDialect = Value; }

  // Workflow runs: translate protein-coding rows (IscDNA) before aligning.
  bool TranslateCodons = false;
  int32_t Threads = 1;
  int32_t LogWaitMs = 5000;

 private:
  void ReportProgress(const TMuscleProgress& P);

  TMuscleDialect FDialect = TMuscleDialect::Muscle5;
  TPrivateFolder FFolder;
  std::string FInputFile;
  std::string FXSites;
  TStringList FOptions;
  TStringList FWarnings;
  std::unique_ptr<TSequenceList> FSequences;
};

// The thread of a MUSCLE run. Success means the program ran to its end and
// its log shows a finished run; a Stop is no failure (UserAborted).
class TMuscleLinkThread : public TAppLinkThread {
 public:
  explicit TMuscleLinkThread(std::unique_ptr<TMuscleLink> Link);
  ~TMuscleLinkThread() override;
  std::string AnalysisDescription() const override { return "MUSCLE"; }
  TMuscleLink* Link() const { return FLink.get(); }
  std::unique_ptr<TMuscleLink> ReleaseLink();
  bool UserAborted() const;
  // The thread's messages, one per line.
  const TStringList& Messages() const { return FThreadLog; }

 protected:
  void Execute() override;

 private:
  bool RunTargetApplication();
  std::unique_ptr<TMuscleLink> FLink;
  TStringList FThreadLog;
};

}  // namespace zova
