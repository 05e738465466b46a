#pragma once
// TLexMutations reads a mutation list in the own text format: the usual
// header ("#zova", title, description, format), one reference sequence
// divided into genes or domains by "!Gene=...;" / "!Domain=...;" statements
// (each followed by the reference characters of that part), then one
// statement per mutation, each opened by "#" and ended by ";":
//
//   #snp site=12 change=T;          (also "#polymorphism")
//   #deletion site=40 length=3;
//   #insertion site=55 length=2;
//
// Sites are 1-based and must lie on the reference. The records are kept in
// reading order (GetMutations); GetSequence(0) hands out the reference.
// Header, format handling and gene/domain statements are those of the
// sequence reader; a format statement may not set nseqs or matchchar, and
// codonstart counts from 1 as there. Every fault raises
// EOwnFormatParseError naming the line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/own_format_reader.h"

namespace zova {

class TMutationInfo {
 public:
  // The three kinds exclude each other: setting one clears the other two.
  void SetIsInsertion(bool Value) { SetKind(Value, false, false); }
  void SetIsDeletion(bool Value) { SetKind(false, Value, false); }
  void SetIsPolymorphism(bool Value) { SetKind(false, false, Value); }

  bool IsInsertion = false;
  bool IsDeletion = false;
  bool IsPolymorphism = false;
  int32_t Site = -1;  // 1-based
  std::string Change;
  int32_t Length = -1;
  bool Flag = false;

 private:
  void SetKind(bool Insertion, bool Deletion, bool Polymorphism) {
    IsInsertion = Insertion;
    IsDeletion = Deletion;
    IsPolymorphism = Polymorphism;
  }
};

class TLexMutations : public TLexSeq {
 public:
  TLexMutations();

  bool ReadHeader();
  bool ReadData();
  // The reference sequence for index 0; raises "Index overrun in TLexMutations." otherwise.
  std::string GetSequence(int32_t Index) const;
  // Nucleotide data: the IUPAC letters; protein data: letters other than J,
  // O and U (no "*"); the special symbols in both.
  bool IsValidBase(char Ch) const;

  const std::vector<std::unique_ptr<TMutationInfo>>& GetMutations() const { return FMutations; }
  // Hands the records to the caller.
  std::vector<std::unique_ptr<TMutationInfo>> TakeMutations() { return std::move(FMutations); }

 private:
  void OnFormatOption(const std::string& Variable, const std::string& Value);
  void ReadMutationsData();
  // A gene or domain statement (its command word next), and the reference characters after it.
  void ReadReferencePart();
  // ProcessCommandStatement, with the information lines of a closed nucleotide gene or domain.
  void ProcessReferenceCommand(bool ReadNew);
  void ReadSequence();
  void ReadMutationStatement();
  int32_t ReadSiteValue(const std::string& Value) const;

  std::string FReference;
  bool FPendingReferenceCommand = false;
  std::vector<std::unique_ptr<TMutationInfo>> FMutations;
};

}  // namespace zova
