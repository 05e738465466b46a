#pragma once
// TSequenceList: an ordered list of named sequences with a title, a nucleotide
// flag, a protein-coding flag and a genetic code table. The list owns its
// sequences. TFastSequenceList is the variant the alignment concatenator uses:
// rows are appended in blocks and assembled once by Finalize.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/string_list.h"
#include "data/sequence.h"
#include "platform/callbacks.h"

namespace zova {

class TSequenceList {
 public:
  TSequenceList() = default;
  virtual ~TSequenceList();
  TSequenceList(const TSequenceList&) = delete;
  TSequenceList& operator=(const TSequenceList&) = delete;

  // ---- The list itself (indices 0-based) ----
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  // nullptr for an index outside 0..Count-1.
  TSequence* GetItems(int32_t Index) const;
  TSequence* operator[](int32_t Index) const { return GetItems(Index); }
  // Stores Seq at Index (0..Count-1) and sets its Index; returns the sequence
  // it replaces, which the caller now owns.
  std::unique_ptr<TSequence> SetItems(int32_t Index, std::unique_ptr<TSequence> Seq);
  // Appends Seq (its Index is left as it is) and returns its position.
  int32_t Add(std::unique_ptr<TSequence> Seq);
  void Insert(int32_t Index, std::unique_ptr<TSequence> Seq);
  // Frees the sequence at Index.
  void Delete(int32_t Index);
  // Removes the sequence at Index and hands it to the caller.
  std::unique_ptr<TSequence> Extract(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  const std::vector<std::unique_ptr<TSequence>>& Items() const { return FItems; }

  // Frees every sequence (last first) and empties the list.
  virtual void Clear();
  // Empty the list and hand the sequences to the caller (who may give them to
  // another list).
  [[nodiscard]] std::vector<std::unique_ptr<TSequence>> RelinquishSequences();
  [[nodiscard]] std::vector<std::unique_ptr<TSequence>> DeleteAll() { return RelinquishSequences(); }

  // ---- Queries ----
  int32_t GetMaxNoOfSites() const;           // longest RawData
  int32_t GetMinNoOfSites() const;           // shortest RawData
  virtual int32_t LongestSeqLength() const;  // longest current text
  // First position whose SeqName equals Name exactly; -1 if none.
  virtual int32_t IndexOfSeqName(const std::string& Name) const;
  // Two names equal ignoring the case of A..Z.
  bool HasDuplicateSeqNames() const;
  bool HasGroupNames() const;
  // At least two sequences hold a character other than '-'.
  bool HasAtLeast2SeqsWithSitesWithBases() const;
  bool LooksLikeDNA() const;
  // "dna" when IsProteinCoding or IsDNA, else "protein".
  std::string DataTypeString() const;

  // ---- Building ----
  // Appends a copy of Seq; when the list is not empty and Count > 0, the copy's
  // text is prefixed with Count missing symbols.
  virtual void AppendMissingSeq(TSequence& Seq, char Missing, int32_t Count);
  // Pads every current text with Missing up to LongestSeqLength.
  virtual void LengthenShortSeqs(char Missing);
  // Adds the sites of Other to the right of this alignment, matching rows by
  // position (ByOrder) or by name; an empty list takes Other's rows. False
  // when refused: by order with a different count (nothing changed) or a name
  // mismatch (the rows before it are already extended).
  virtual bool AppendSequences(TSequenceList& Other, char Missing, bool ByOrder);
  // Appends a copy of each of Other's sequences.
  void AddSequences(const TSequenceList& Other);
  // Replaces the content by copies of Other's sequences and its flags; an
  // empty Other changes nothing.
  virtual void Assign(const TSequenceList& Other);
  // Removes every site that holds '-' in all sequences long enough to have it.
  void Pack();
  // Removes trailing '-' from every RawData.
  void Polish();
  void Translate();
  void Untranslate();

  // ---- Own-format text ----
  // Drops one pair of enclosing single quotes, then blanks become '_'.
  static std::string FormatLabelForZovaFile(const std::string& Label);
  // Lines of at most 80 characters in groups of ten.
  static void FormatSequenceBlock(std::string_view Text, TStringList& Lines);
  std::unique_ptr<TStringList> GetZovaSequenceAlignmentFileStrings(const std::string& Description,
                                                                   const std::string& IndelSymbol,
                                                                   const std::string& IdenticalSymbol,
                                                                   const std::string& MissingSymbol);
  // Two lines per sequence: its name, then its current text.
  std::unique_ptr<TStringList> ToStringList() const;

  // ---- Fields ----
  int32_t Progress = 0;  // last percentage passed to CheckCancelFunc
  bool IsDNA = true;
  bool IsProteinCoding = true;
  std::string Title;
  TCheckCancelFunc CheckCancelFunc;  // optional; its answer is not used
  std::string CodeTable;

 protected:
  std::vector<std::unique_ptr<TSequence>> FItems;
};

// Concatenates alignments row by row in linear time: each append stores a
// block, names are found through a hash index, and Finalize assembles each
// row's text once. Items are row holders carrying SeqName and Index; their
// text is only valid after Finalize.
class TFastSequenceList : public TSequenceList {
 public:
  TFastSequenceList() = default;
  ~TFastSequenceList() override = default;

  void Clear() override;
  // SeqLengths of the row; -1 outside.
  int64_t GetSeqLength(int32_t Row) const;
  int32_t IndexOfSeqName(const std::string& Name) const override;
  int32_t LongestSeqLength() const override;
  // Adds a row: Count missing symbols then Seq's current text. Seq.Index is
  // set to the new row. A name already indexed raises "Duplicate hash list entry: %s".
  void AppendMissingSeq(TSequence& Seq, char Missing, int32_t Count) override;
  void AppendExistingSeq(const TSequence& Seq, int32_t Row);
  void LengthenShortSeqs(char Missing) override;
  bool AppendSequences(TSequenceList& Other, char Missing, bool ByOrder) override;
  void Assign(const TSequenceList& Other) override;
  // Gives every holder its row's text; call after the last append and before
  // the texts are read. Further appends followed by Finalize extend the texts.
  void Finalize();

  int64_t PadLength = 0;

 private:
  void AddRow(TSequence& Holder, int64_t Length);
  void AddBlock(int32_t Row, std::string Block);

  std::unordered_map<std::string, TSequence*> NameIndex;
  // Blocks not yet joined into the holder's RawData, per row.
  std::vector<std::vector<std::string>> Chunks;
  std::vector<int64_t> SeqLengths;
};

// Looks for the first stop ('*') in translated sequences, every character of
// each sequence included. SeqNo and Site are 1-based; both -1 when none is found.
bool CheckStopCodons(const TSequenceList& Sequences, int32_t& SeqNo, int32_t& Site);

}  // namespace zova
