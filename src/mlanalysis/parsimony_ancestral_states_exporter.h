#pragma once
// TParsimonyAncestralStatesExporter: the exports of a parsimony
// reconstruction of ancestral states shown in the Tree Explorer: the state
// sets of every node at every site as a text table, a workbook (blocks of 60
// sites) or FASTA with notes on ambiguous reconstructions, and the changes
// list.
//
// Numbering: nodes 0 .. 2n-2, leaves first, the root last, the same in the
// parsimony computer, the export header (whose NodeId is the tree-drawing
// control's number) and the tree; sites 0 .. S-1 inside, shown from 1, and
// SiteIndices[j] is site j + 1's position in the whole alignment.
//
// State letters: a nucleotide set as its letters in the order A T C G ("?"
// for an unknown base), an amino-acid set as its one-letter codes; with
// UseIupacCodes the changes list and the FASTA recode nucleotide sets as
// one IUPAC letter. A node without any state at a site (no data below it)
// is written "-" in the FASTA, so every sequence keeps the alignment's
// length.
//
// The parsimony computer, the header, the tree and the tree list are
// borrowed; the exporter serves one export. Failures: EXInvalid or EXnone
// raise "Invalid export type for ancestral states"; the save kinds report
// whether the file was written; errors of the changes list are shown to the
// user and reported as false.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "mlanalysis/changes_list.h"

namespace zova {

class TAncStatesExportHeader;
class TComputeParsimInfo;
class TExcelWrite;
class TSimpleTreeDataAdapter;
class TTreeData;
class TTreeList;

class TParsimonyAncestralStatesExporter : public IExportsChangesList {
 public:
  // For the all-sites exports.
  TParsimonyAncestralStatesExporter(TComputeParsimInfo& ParsInfo, TAncStatesExportHeader& Header, int32_t NoOfOTUs,
                                    int32_t NoOfNodes, bool UseIupacCodes);
  // For the changes list: the tree shown and the list it belongs to (names,
  // rooted flag).
  TParsimonyAncestralStatesExporter(TAncStatesExportHeader& Header, TComputeParsimInfo& ParsInfo,
                                    const TTreeList& TreeList, const TTreeData& Tree, int32_t NoOfOTUs,
                                    int32_t NoOfNodes, bool UseIupacCodes);
  ~TParsimonyAncestralStatesExporter() override;

  bool ExportStates(TExportType ExportType, const std::string& FileName, const std::vector<int32_t>& SiteIndices);
  bool ExportChangesList(TExportType ExportType, const std::string& FileName,
                         const std::vector<int32_t>& SiteIndices) override;

  // The parts the exports are made of (each regenerates the states).
  std::vector<std::string> TextTable(const std::vector<int32_t>& SiteIndices);
  std::unique_ptr<TExcelWrite> StatesWorkbook(const std::vector<int32_t>& SiteIndices);
  // FASTA lines; Notes receives the notes on ambiguous sites.
  std::vector<std::string> FastaLines(const std::vector<int32_t>& SiteIndices, std::vector<std::string>& Notes);
  std::unique_ptr<TExcelWrite> ChangesListWorkbook(const std::vector<int32_t>& SiteIndices);

  // The name of the active data file, shown in the text table's head.
  std::string DataFileName;

  // One IUPAC letter for a set of two or more nucleotide letters.
  static std::string IupacRecode(const std::string& Letters);

 private:
  void Generate();
  void GeneratePars(bool UseIupac);
  int32_t Sites() const;

  TComputeParsimInfo& FParsInfo;
  TAncStatesExportHeader& FHeader;
  int32_t FNoOfOTUs;
  int32_t FNoOfNodes;
  bool FUseIupacCodes;
  const TTreeList* FTreeList = nullptr;
  std::unique_ptr<TSimpleTreeDataAdapter> FAdapter;
  std::vector<std::vector<std::string>> FAncStates;     // [node][site]
  std::vector<std::vector<std::string>> FChangeStates;  // [node][site]
};

}  // namespace zova
