#pragma once
// TSequence: one named sequence held as text, with the labels that travel with
// it. It is the exchange type for named sequences outside the active data set
// (alignment explorer, readers, web import). Sites are 1-based in the interface.

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

class TSequence {
 public:
  TSequence() = default;

  // Copies every field of Source except CodeTable and SubSpecies, which keep
  // their values; RawData takes Source's current text (its translation when
  // Source is translated).
  void Assign(const TSequence& Source);

  // The current text: TranslatedData while translated, else RawData.
  const std::string& GetSeqData() const { return IsTranslated ? TranslatedData : RawData; }
  void SetSeqData(const std::string& Value);
  int32_t GetNoOfSites() const { return static_cast<int32_t>(GetSeqData().size()); }

  // One character of RawData; Site must lie in 1..length (else EZovaError).
  char GetBase(int32_t Site) const;
  void SetBase(int32_t Site, char Value);
  // Sets the length of RawData; new characters are blanks.
  void SetSeqDataLength(int64_t Length);

  // Translates the current text codon by codon with CodeTable (64 letters,
  // else EZovaError) into TranslatedData and enters the translated state.
  void Translate();
  // Rebuilds RawData from the old RawData and the gap pattern of the edited
  // TranslatedData, and leaves the translated state. Builder is scratch space
  // that a caller untranslating many sequences reuses to save allocations.
  void Untranslate(std::string& Builder);
  void Untranslate();
  // The amino acid of a codon: "-" for "---", '?' when any character is not a
  // base, else the CodeTable letter.
  char GetAA(std::string_view Codon) const;

  // Characters From..To (1-based, clipped to the text) reversed and upper-cased.
  std::string Reverse(int32_t From, int32_t To) const;
  // Characters From..To complemented (upper case), order kept.
  std::string Compliment(int32_t From, int32_t To) const;
  std::string ReverseCompliment() const;

  // Fields, in the order of the stored records.
  int32_t Index = -1;     // row in the list that holds it
  std::string CodeTable;  // 64-letter genetic code used by Translate
  std::string RawData;    // as loaded, with gap, missing and ambiguity symbols
  std::string TranslatedData;
  std::string SeqName;
  std::string SeqInfo;
  std::string IdNumber;
  std::string IdSource;
  std::string Accession;
  std::string GroupName;
  std::string SpeciesName;
  std::string PopulationName;
  std::string UId;
  std::string OtherLabel;
  std::string TraceFileName;
  int32_t MarkedSite = 0;  // 0 = none
  bool IsTranslated = false;
  std::string Organism;
  std::string SubSpecies;
  std::string Strain;
  std::string Gene;
  std::string Allele;
  std::string Host;
  std::string Serotype;
};

// Complement of one nucleotide letter (upper case; '?' for non-nucleotides).
char ComplementNucleotide(char Ch);

}  // namespace zova
