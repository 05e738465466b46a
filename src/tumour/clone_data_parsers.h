#pragma once
// Readers of the tumour input tables: read counts (three header forms, plus
// cancer-cell fractions turned into read counts and the gene read counts),
// copy numbers, the ECM cancer-cell-fraction table, clone frequencies and
// their p-values; and TCloneDataParserFactory, which picks the read-count
// reader from a file's first line.
//
// Every table is a stream of white-space separated tokens, each with the line
// and column (from 1) of its first character. Line breaks mean nothing inside
// the data: a row is a fixed number of tokens. The header is the tokens of
// line 1.
//
// A parser never shows anything: Parse answers false with the reason in
// ErrorMsg (the log lines, each followed by a line feed, or the message of a
// file error). The first problem ends the reading. Calling order: create (or
// ask the factory), SetInputDataFile, SetReadCoverage where needed, Parse,
// then the copy getter (a deep copy the caller owns). One file per parser.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tumour/clone_frequencies.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

struct TTumourToken {
  std::string Text;
  int32_t Line = 0;
  int32_t Column = 0;
};

// The tokens of one file, read in full (with the shared file tokenizer) so
// that the header can look at the line of the next token.
class TTumourTokenStream {
 public:
  // Raises EFileError when the file cannot be read. Colon=true makes ":" a
  // token of its own.
  TTumourTokenStream(const std::string& FileName, bool Colon);
  bool HasNext() const { return FPos < FTokens.size(); }
  const TTumourToken& Peek() const { return FTokens[FPos]; }
  const TTumourToken& Next() {
    FLastLine = FTokens[FPos].Line;
    return FTokens[FPos++];
  }
  bool NextOnLine1() const { return HasNext() && Peek().Line == 1; }
  // Line of the last token read; 0 before the first.
  int32_t LastLine() const { return FLastLine; }
  bool Empty() const { return FTokens.empty(); }

 private:
  std::vector<TTumourToken> FTokens;
  size_t FPos = 0;
  int32_t FLastLine = 0;
};

// What a message quotes of a file's text: at most 40 characters, each one
// that is not printable ASCII shown as "?", "..." after a cut.
std::string QuotedPart(const std::string& Text);

// The parts every parser shares: the file, the message log and the stream.
class TTumourParserBase {
 public:
  virtual ~TTumourParserBase() = default;
  void SetInputDataFile(const std::string& FileName) { InputDataFile = FileName; }
  const std::vector<std::string>& Messages() const { return FMessages; }

 protected:
  // Opens the stream, reads the header and the rows; false with the log
  // text in ErrorMsg. Failures of the file land in ErrorMsg too.
  bool RunParse(std::string& ErrorMsg, bool Colon);
  virtual bool ParseHeader() = 0;
  virtual bool ParseNextRow() = 0;
  // The header gave at least one sample or clone column.
  virtual bool HasColumns() const = 0;
  bool Fail(const std::string& Message);
  std::string LogText() const;

  std::string InputDataFile;
  std::unique_ptr<TTumourTokenStream> FTokens;
  std::vector<std::string> FMessages;
};

class TAbstractCloneDataParser : public TTumourParserBase {
 public:
  virtual bool Parse(std::string& ErrorMsg) = 0;
  // A deep copy of the profiles read; the caller owns it.
  std::unique_ptr<TTumorSampleProfileList> GetTumorSampleProfiles() const;

 protected:
  bool HasColumns() const override { return FProfiles.GetCount() > 0; }
  // Reads the reference and alternative count of every sample; every read
  // count gets a copy of Template's identifier and annotation.
  bool ParseCountPairs(const TReadCount& Template);
  TTumorSampleProfileList FProfiles;
};

// Column pairs "name:ref name:alt", then rows of two integers per sample.
class TDefaultCloneDataParser : public TAbstractCloneDataParser {
 public:
  bool Parse(std::string& ErrorMsg) override { return RunParse(ErrorMsg, false); }

 protected:
  bool ParseHeader() override;
  virtual bool ParseHeaderSegment();
  bool ParseNextRow() override;
  // The leading annotation columns of an annotated row; false (logged) when
  // the file ends first.
  bool ReadAnnotation(size_t Count, std::vector<TTumourToken>& Tokens);
};

// Chromosome, position, wild-type and mutant columns before the pairs.
class TAnnotatedCloneDataParser : public TDefaultCloneDataParser {
 protected:
  bool ParseHeader() override;
  bool ParseNextRow() override;
};

// SNV identifier, wild-type and mutant columns before the pairs.
class TAnnotatedCloneDataParser2 : public TDefaultCloneDataParser {
 protected:
  bool ParseHeader() override;
  bool ParseNextRow() override;
};

// One cancer-cell fraction per sample and row, turned into read counts at
// the read coverage.
class TCancerCellFractionsParser : public TDefaultCloneDataParser {
 public:
  // Raises "read coverage is required for parsing cancer cell fraction data"
  // unless the read coverage is above 0.
  bool Parse(std::string& ErrorMsg) override;
  void SetReadCoverage(double Value) { ReadCoverage = Value; }
  double ReadCoverage = -1.0;

 protected:
  bool ParseHeaderSegment() override;
  bool ParseNextRow() override;
};

// "gene_id", then each sample name twice; rows: gene id and count pairs.
class TAncestreeCloneDataParser : public TAbstractCloneDataParser {
 public:
  bool Parse(std::string& ErrorMsg) override { return RunParse(ErrorMsg, true); }

 protected:
  bool ParseHeader() override;
  bool ParseHeaderSegment();
  bool ParseNextRow() override;
};

class TCnvFileParser : public TTumourParserBase {
 public:
  bool Parse(std::string& ErrorMsg) { return RunParse(ErrorMsg, false); }
  std::unique_ptr<TCnvProfileList> GetCnvProfiles() const;

 protected:
  bool ParseHeader() override;
  bool ParseNextRow() override;
  bool HasColumns() const override { return FProfiles.GetCount() > 0; }
  TCnvProfileList FProfiles;
};

// The three-column table ECM1, ECM2, ECpt.
class TCcfFileParser : public TTumourParserBase {
 public:
  bool Parse(std::string& ErrorMsg) { return RunParse(ErrorMsg, false); }
  std::unique_ptr<TCancerCellFractionList> GetCancerCellFractions() const;

 protected:
  bool ParseHeader() override;
  bool ParseNextRow() override;
  bool HasColumns() const override { return true; }
  TCancerCellFractionList FFractions;
};

// "Tumor" and clone names; rows: tumour name and one frequency per clone.
class TCloneFrequencyParser : public TTumourParserBase {
 public:
  virtual bool Parse(std::string& ErrorMsg) { return RunParse(ErrorMsg, false); }
  std::unique_ptr<TTumorCloneFrequenciesList> GetCloneFrequenciesList() const;
  virtual void Clear() { FList.Clear(); }

 protected:
  bool ParseHeader() override;
  bool ParseNextRow() override;
  bool HasColumns() const override { return !FCloneNames.empty(); }
  std::vector<std::string> FCloneNames;
  TTumorCloneFrequenciesList FList;
};

// The p-values of a clone frequency table, written into the caller's list.
class TCloneFrequencyPvalueParser : public TCloneFrequencyParser {
 public:
  explicit TCloneFrequencyPvalueParser(TTumorCloneFrequenciesList* List) : FTarget(List) {}
  // Raises "invalid TTumorCloneFrequenciesList (not initialized) in
  // TCloneFrequencyPvalueParser.Create" without a list or with an empty one.
  bool Parse(std::string& ErrorMsg) override;
  void SetCloneFrequenciesList(TTumorCloneFrequenciesList* List) { FTarget = List; }
  // The first item whose tumour name equals TumorName ignoring case; null when none.
  TTumorCloneFrequencies* GetTumorCloneFrequencies(const std::string& TumorName) const;
  // The list it writes into is the caller's.
  void Clear() override {}

 protected:
  bool ParseNextRow() override;
  TTumorCloneFrequenciesList* FTarget;
};

class TCloneDataParserFactory {
 public:
  // A new parser for the file's read-count format, or null when its first
  // line fits none. Raises "missing read counts file" and "empty read counts file".
  static std::unique_ptr<TAbstractCloneDataParser> GetParserForSelectedFormat(const std::string& FileName);
  static bool CanDetectFormat(const std::string& FileName);
};

}  // namespace zova
