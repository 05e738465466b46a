/*
 * Turns the most parsimonious ancestral states of a tree into a text table, FASTA lines, a
 * workbook of all sites or a changes list. For each site, the parsimony object fills one state set
 * per node; the sets become letters in a node-by-site table that the output builders read. Each
 * builder refills its table before reading it, so a result reflects the parsimony object as it is
 * at that call. The states export and the changes list keep separate tables, because only the
 * latter may store ambiguity codes in place of letter lists. Site numbers shown to the user go
 * through the caller's list of original positions, and the changes list also needs the constructor
 * that takes a tree.
 */
#include "mlanalysis/parsimony_ancestral_states_exporter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "results/tables/output_choice.h"
#include "table_writer/excel_write.h"
#include "trees/anc_states_export_header.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The low byte is red: 0x99 is 153, and the two upper bytes are the 255 of green and blue.
constexpr TSheetColor SiteNumberCellColor = 0xFFFF99u;  // 153, 255, 255
// Site columns the workbook sets side by side before it starts a new block of rows below; 150
// sites give blocks of 60, 60 and 30.
constexpr int32_t SitesPerBlock = 60;

// A negative value counts as 0, so the width is at least 1; 1250 gives 4.
int32_t Digits(int64_t v) { return static_cast<int32_t>(std::to_string(std::max<int64_t>(v, 0)).size()); }

std::string Pad(const std::string& S, size_t Width) {
  // Text as long as Width or longer is returned whole, never cut, so a column's width has to be
  // measured before its cells are padded.
  return S.size() >= Width ? S : S + std::string(Width - S.size(), ' ');
}

// "%<width>.0n": no decimals, thousands grouped, right-aligned.
std::string GroupedRight(int64_t v, int32_t Width) {
  return fmt::format("{:>{}}", FormatFloatN(static_cast<long double>(v), 0), Width);
}

// Site is 0-based and the result is a position to show. A site without an entry in SiteIndices
// falls back to its own 1-based number, so an empty list numbers the sites 1, 2, 3.
int32_t PositionOf(const std::vector<int32_t>& SiteIndices, int32_t Site) {
  return Site < static_cast<int32_t>(SiteIndices.size()) ? SiteIndices[static_cast<size_t>(Site)] : Site + 1;
}

// The error_code form does not throw on a file system error; a path that cannot be examined then
// reads as not existing.
bool FileExists(const std::string& Name) {
  std::error_code ec;
  return std::filesystem::exists(Name, ec);
}

}  // namespace

TParsimonyAncestralStatesExporter::TParsimonyAncestralStatesExporter(TComputeParsimInfo& ParsInfo,
                                                                     TAncStatesExportHeader& Header, int32_t NoOfOTUs,
                                                                     int32_t NoOfNodes, bool UseIupacCodes)
    : FParsInfo(ParsInfo), FHeader(Header), FNoOfOTUs(NoOfOTUs), FNoOfNodes(NoOfNodes), FUseIupacCodes(UseIupacCodes) {}

TParsimonyAncestralStatesExporter::TParsimonyAncestralStatesExporter(TAncStatesExportHeader& Header,
                                                                     TComputeParsimInfo& ParsInfo,
                                                                     const TTreeList& TreeList, const TTreeData& Tree,
                                                                     int32_t NoOfOTUs, int32_t NoOfNodes,
                                                                     bool UseIupacCodes)
    : TParsimonyAncestralStatesExporter(ParsInfo, Header, NoOfOTUs, NoOfNodes, UseIupacCodes) {
  // Only the address is kept, and the changes list reads taxon names through it later, so the tree
  // list must still exist when that list is built.
  FTreeList = &TreeList;
  FAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  FAdapter->SetTreeData(Tree, TreeList.isRooted(), TreeList.OTUNameList());
}

// Deleting the adapter through its unique_ptr needs the complete type, which this file includes.
TParsimonyAncestralStatesExporter::~TParsimonyAncestralStatesExporter() = default;

// A negative site count becomes 0; cast to size_t unchanged, it would ask for an enormous table.
int32_t TParsimonyAncestralStatesExporter::Sites() const { return std::max(FParsInfo.NoOfSites, 0); }

// Fills FAncStates, indexed by node and then by site, with every equally parsimonious state as a
// letter of the string: a node that can be A or G holds "AG". Ambiguity codes are not applied
// here, so FastaLines can still name the letters it replaces.
void TParsimonyAncestralStatesExporter::Generate() {
  const int32_t S = Sites();
  FAncStates.assign(static_cast<size_t>(FNoOfNodes), std::vector<std::string>(static_cast<size_t>(S)));
  std::vector<int32_t> sets;
  for (int32_t j = 0; j < S; ++j) {
    // The sets are cleared for each site, so nothing from the previous site is carried into the
    // next computation.
    sets.assign(static_cast<size_t>(FNoOfNodes), 0);
    FParsInfo.ComputeSiteMPAncStates(j, sets);
    // The second bound keeps the loop inside sets should the call leave it shorter; the nodes
    // beyond keep empty strings.
    for (int32_t k = 0; k < FNoOfNodes && k < static_cast<int32_t>(sets.size()); ++k)
      FAncStates[static_cast<size_t>(k)][static_cast<size_t>(j)] =
          FParsInfo.IsNucData ? ParsimMapToNucStr(sets[static_cast<size_t>(k)])
                              : ParsimMapToAminoStr(sets[static_cast<size_t>(k)]);
  }
}

// Fills FChangeStates for the changes list, which compares a node with its parent as whole
// strings. With UseIupac a nucleotide set becomes one code letter; amino-acid sets are spelled out
// either way. An empty set stays an empty string, later shown as "-".
void TParsimonyAncestralStatesExporter::GeneratePars(bool UseIupac) {
  const int32_t S = Sites();
  FChangeStates.assign(static_cast<size_t>(FNoOfNodes), std::vector<std::string>(static_cast<size_t>(S)));
  std::vector<int32_t> sets;
  for (int32_t j = 0; j < S; ++j) {
    sets.assign(static_cast<size_t>(FNoOfNodes), 0);
    FParsInfo.ComputeSiteMPAncStates(j, sets);
    for (int32_t k = 0; k < FNoOfNodes && k < static_cast<int32_t>(sets.size()); ++k) {
      const int32_t set = sets[static_cast<size_t>(k)];
      std::string& out = FChangeStates[static_cast<size_t>(k)][static_cast<size_t>(j)];
      if (!FParsInfo.IsNucData)
        out = ParsimMapToAminoStr(set);
      else if (UseIupac)
        out = set == 0 ? std::string() : std::string(1, ParsimMapToNuc(set));
      else
        out = ParsimMapToNucStr(set);
    }
  }
}

// Takes the letters of one nucleotide set and gives its one-letter code; a single letter or an
// empty string comes back unchanged. Pairs are matched in both orders, and U counts as T.
std::string TParsimonyAncestralStatesExporter::IupacRecode(const std::string& L) {
  if (L.size() < 2) return L;
  auto is = [&](std::initializer_list<const char*> Options) {
    return std::any_of(Options.begin(), Options.end(), [&](const char* o) { return L == o; });
  };
  // Pairs must be settled before the tests for a missing letter below: "AC" also lacks G and would
  // come out as "H" instead of "M".
  if (is({"AG", "GA"})) return "R";
  if (is({"CT", "TC"})) return "Y";
  if (is({"GT", "TG", "GU", "UG"})) return "K";
  if (is({"CG", "GC"})) return "S";
  if (is({"AT", "TA", "AU", "UA"})) return "W";
  if (is({"AC", "CA"})) return "M";
  auto has = [&](char c) { return L.find(c) != std::string::npos; };
  // Three letters are named by the one that is absent: "ACT" has A and C but no G, so it gives
  // "H".
  if (!has('A')) return "B";
  if (!has('C')) return "D";
  if (!has('G')) return "H";
  if (!has('T') && !has('U')) return "V";
  return L;
}

// ---- text table ----

std::vector<std::string> TParsimonyAncestralStatesExporter::TextTable(const std::vector<int32_t>& SiteIndices) {
  // The states have to be generated first, since the column widths below are measured from them.
  Generate();
  const int32_t S = Sites();
  // Columns are separated by spaces alone, so a space inside a label would look like a column
  // break. The labels are changed before they are measured, and they stay changed in FHeader for
  // later exports.
  FHeader.ReplaceSpacesInNodeLabels();
  // Five is the length of the headings "Index", "Des_1" and "Des_2", and four spaces separate the
  // columns: 199 nodes need 3 digits, so the width is 5 + 4 = 9.
  const size_t w = static_cast<size_t>(std::max(Digits(FNoOfNodes), 5) + 4);
  size_t longestLabel = 0;
  for (int32_t k = 0; k < FHeader.Count(); ++k)
    longestLabel = std::max(longestLabel, FHeader.Items(k).NodeLabel.size());
  const size_t wl = longestLabel + 4;
  size_t longestState = static_cast<size_t>(Digits(S));
  for (const auto& row : FAncStates)
    for (const std::string& s : row) longestState = std::max(longestState, s.size());
  const size_t ws = longestState + 4;

  std::vector<std::string> out;
  out.push_back("Ancestral States For All Sites");
  out.push_back("Filename: " + std::filesystem::path(DataFileName).filename().string());
  out.push_back("No of Taxa: " + std::to_string(FNoOfOTUs));
  out.push_back("No of Sites: " + std::to_string(S));
  out.push_back(" ");
  std::string head = Pad("Index", w) + Pad("Label", wl) + Pad("Des_1", w) + Pad("Des_2", w);
  for (int32_t j = 0; j < S; ++j) head += Pad(std::to_string(PositionOf(SiteIndices, j)), ws);
  out.push_back(head);
  // Row k of the state table is paired with header item k, so the header must list the nodes in
  // the order of the state sets. The shorter of the two ends the loop.
  for (int32_t k = 0; k < FNoOfNodes && k < FHeader.Count(); ++k) {
    const TAncStatesExportHeaderElement& e = FHeader.Items(k);
    std::string line = Pad(std::to_string(e.NodeId), w) + Pad(e.NodeLabel, wl) + Pad(e.Child1, w) + Pad(e.Child2, w);
    for (const std::string& s : FAncStates[static_cast<size_t>(k)]) line += Pad(s, ws);
    out.push_back(line);
  }
  out.push_back(" ");
  return out;
}

// ---- workbook of all sites ----

std::unique_ptr<TExcelWrite> TParsimonyAncestralStatesExporter::StatesWorkbook(
    const std::vector<int32_t>& SiteIndices) {
  Generate();
  const int32_t S = Sites();
  auto b = std::make_unique<TExcelWrite>("Ancestral States");
  b->SetIsExcelOutput(true);
  // Columns 0 to 3 hold the node data and sites start at column 4: 150 sites give 4 + 60 - 1 = 63,
  // and no sites give 3.
  const int32_t lastColumn = 4 + std::min(S, SitesPerBlock) - 1;  // the block's last site column
  b->Add("Inferred Ancestral States");
  b->WriteLine(0);
  // The row number is read back after writing because formatting is applied to rows already in the
  // sheet.
  int32_t row = b->LastCellWriteXY(0).Top;
  b->BoldCells({0, row, 0, row});
  if (lastColumn > 0) b->MergeCells({0, row, lastColumn, row}, aTop, aNone);
  // Blank cells over the four node columns put the "Site No." title above the first site column.
  b->AddBlankCells(4);
  b->Add("Site No.");
  b->WriteLine(0);
  row = b->LastCellWriteXY(0).Top;
  if (lastColumn > 4) b->MergeCells({4, row, lastColumn, row}, aTop, aNone);

  for (int32_t first = 0; first < S; first += SitesPerBlock) {
    // With 150 sites the third block runs from 120 to 149, so its right edge is 4 + 149 - 120 = 33
    // and its borders end with its own sites.
    const int32_t last = std::min(S, first + SitesPerBlock) - 1;
    const int32_t right = 4 + last - first;
    for (const char* h : {"Index", "Label", "Des 1", "Des 2"}) b->Add(h);
    for (int32_t j = first; j <= last; ++j) b->Add(PositionOf(SiteIndices, j), SiteNumberCellColor);
    b->WriteLine(0);
    const int32_t headRow = b->LastCellWriteXY(0).Top;
    b->AlignCells({4, headRow, right, headRow}, aCenter, aNone, 0);
    b->ColorCells({0, headRow, right, headRow}, scBlack, xlBorderTop);
    b->ColorCells({0, headRow, right, headRow}, scBlack, xlBorderBottom);
    for (int32_t k = 0; k < FNoOfNodes && k < FHeader.Count(); ++k) {
      const TAncStatesExportHeaderElement& e = FHeader.Items(k);
      b->Add(e.NodeId);
      b->Add(e.NodeLabel);
      for (const std::string& child : {e.Child1, e.Child2}) {
        int32_t v = 0;
        // A child that reads as an integer is stored as a number cell, any other text as it
        // stands.
        if (TryStrToInt(child, v))
          b->Add(v);
        else
          b->Add(child);
      }
      for (int32_t j = first; j <= last; ++j) b->Add(FAncStates[static_cast<size_t>(k)][static_cast<size_t>(j)]);
      b->WriteLine(0);
    }
    const int32_t lastNodeRow = b->LastCellWriteXY(0).Top;
    // Without node rows the last row written is still the heading, and the ranges below would run
    // upwards.
    if (lastNodeRow > headRow) {
      b->AlignCells({4, headRow + 1, right, lastNodeRow}, aCenter, aNone, 0);
      b->ColorCells({3, headRow + 1, 3, lastNodeRow}, scBlack, xlBorderRight);
    }
    b->NewLine(0);
  }
  return b;
}

// ---- FASTA ----

std::vector<std::string> TParsimonyAncestralStatesExporter::FastaLines(const std::vector<int32_t>& SiteIndices,
                                                                       std::vector<std::string>& Notes) {
  Generate();
  Notes.clear();
  const int32_t S = Sites();
  const int32_t nodeWidth = Digits(FNoOfNodes), siteWidth = Digits(S);
  FHeader.ReplaceSpacesInNodeLabels();
  int32_t rememberedSite = -1, rememberedPosition = -1;
  // Node and Site are 1-based here, hence the Site - 1 for the lookup. The original position is
  // added only where it differs from the site number, and the first such pair is kept as the
  // example for the explanation placed before the notes.
  auto note = [&](const std::string& Text, int32_t Node, int32_t Site) {
    std::string line =
        Text + " for node " + GroupedRight(Node, nodeWidth) + " at site " + GroupedRight(Site, siteWidth);
    const int32_t position = PositionOf(SiteIndices, Site - 1);
    if (position != Site) {
      line += " (" + FormatFloatN(position, 0) + ")";
      if (rememberedSite < 0) {
        rememberedSite = Site;
        rememberedPosition = position;
      }
    }
    Notes.push_back(line);
  };

  std::vector<std::string> out;
  for (int32_t k = 0; k < FNoOfNodes && k < FHeader.Count(); ++k) {
    const TAncStatesExportHeaderElement& e = FHeader.Items(k);
    // The first FNoOfOTUs rows are taxa and use their label even if it is empty. An internal node
    // without a label, or with "-", is named by its number and its two children.
    if (k < FNoOfOTUs || (!e.NodeLabel.empty() && e.NodeLabel != "-"))
      out.push_back(">" + e.NodeLabel);
    else
      out.push_back(fmt::format(">{}. ({} . {})", e.NodeId, e.Child1, e.Child2));
    std::string seq;
    seq.reserve(static_cast<size_t>(S));
    for (int32_t j = 0; j < S; ++j) {
      const std::string& L = FAncStates[static_cast<size_t>(k)][static_cast<size_t>(j)];
      // Each branch adds exactly one character, which keeps all sequences at S characters and
      // aligned.
      if (L.size() == 1) {
        seq += L;
      } else if (L.empty()) {
        seq += '-';  // no state: a gap keeps the sites of every sequence in line
      } else if (FParsInfo.IsNucData && FUseIupacCodes) {
        const std::string code = IupacRecode(L);
        seq += code[0];
        // A note is written only when recoding changed the text, as from "AG" to "R".
        if (code != L) note(fmt::format("ambiguous bases were recoded from {:>6} to {}", L, code), k + 1, j + 1);
      } else {
        // Without ambiguity codes, and for amino acids, the first letter stands for the set: "AG"
        // writes A and notes that G was discarded.
        seq += L[0];
        note(fmt::format("equally parsimonious states {:>6} found. {} was kept and {} discarded", "(" + L + ")",
                         L.substr(0, 1), L.substr(1)),
             k + 1, j + 1);
      }
    }
    size_t at = 0;
    // Only full lines of 80 are taken here and the rest follows after the loop: 200 sites give 80,
    // 80 and 40. The push after the loop always happens, so a length that is a multiple of 80, or
    // 0, ends with an empty line.
    for (; at + 80 <= seq.size(); at += 80) out.push_back(seq.substr(at, 80));
    out.push_back(seq.substr(at));
  }
  // Stays -1 when every noted site kept its own number, and the explanation is then left out. With
  // site 3 originally at position 12, the example reads "3 (12)".
  if (rememberedSite > 0) {
    const std::string a = FormatFloatN(rememberedSite, 0), b = FormatFloatN(rememberedPosition, 0);
    Notes.insert(Notes.begin(), {"Note: indices are given for site positions before and after subsetting, e.g. \"" + a +
                                     " (" + b + ")\" indicates ",
                                 "      position " + a + " after data subsetting with " + b +
                                     " being the original position in the full sequence alignment.",
                                 ""});
  }
  return out;
}

// Errors from building or saving a table leave this method as exceptions; only the FASTA display
// swallows them. The save branches report success by whether the file exists afterwards.
bool TParsimonyAncestralStatesExporter::ExportStates(TExportType ExportType, const std::string& FileName,
                                                     const std::vector<int32_t>& SiteIndices) {
  switch (ExportType) {
    case EXInvalid:
    case EXnone:
      throw EZovaError("Invalid export type for ancestral states");
    case EXtext:
      ResultDisplay().ShowTextPage(TextTable(SiteIndices), "Ancestral States");
      return true;
    case EXtextSave:
      SaveLinesToFile(TextTable(SiteIndices), FileName);
      return FileExists(FileName);
    case EXfasta: {
      std::vector<std::string> notes;
      const std::vector<std::string> lines = FastaLines(SiteIndices, notes);
      // A page that cannot be shown does not undo the export.
      try {
        ResultDisplay().ShowTextPage(lines, "Ancestral States.fas");
        if (!notes.empty()) ResultDisplay().ShowTextPage(notes, "Ancestral States Info.txt");
      } catch (const std::exception&) {
      }
      return true;
    }
    case EXFastaSave: {
      std::vector<std::string> notes;
      const std::vector<std::string> lines = FastaLines(SiteIndices, notes);
      SaveLinesToFile(lines, FileName);
      // The notes go beside the sequences under the same name with the extension .log, and no such
      // file is written when there are none.
      if (!notes.empty()) SaveLinesToFile(notes, std::filesystem::path(FileName).replace_extension(".log").string());
      return FileExists(FileName);
    }
    case EXcsvSave:
    case EXexcelSave:
    case EXexcelXmlSave:
    case EXodsSave:
    case EXcsvDisp:
    case EXexcelDisp:
    case EXexcelXmlDisp:
    case EXodsDisp: {
      const TOutputFileType type = ExcelExportToFileType(ExportType);
      // The writer may put another extension on the name, so the check and the display use this
      // name instead of FileName.
      const std::string written = TExcelWrite::ChangeFileExtForOutputFileType(FileName, type);
      StatesWorkbook(SiteIndices)->SaveFile(FileName, type);
      const bool ok = FileExists(written);
      if (ok && ExportIsWorkbookDisplay(ExportType)) RunAProgram(written);
      return ok;
    }
    default:
      return false;
  }
}

// ---- changes list ----

std::unique_ptr<TExcelWrite> TParsimonyAncestralStatesExporter::ChangesListWorkbook(
    const std::vector<int32_t>& SiteIndices) {
  // The adapter exists only when the exporter was built with a tree, and parent links cannot be
  // found without it.
  if (!FAdapter) throw EZovaError("The changes list needs the tree it lists");
  GeneratePars(FUseIupacCodes);
  const int32_t S = Sites();
  const int32_t n = FNoOfOTUs;
  const TSimpleTreeNodeArray nodes = FAdapter->GetSimpleTreeReference();
  // The root is taken to be the last node index. Nodes directly below it get no column, so no
  // change is listed on a branch that starts at the root.
  const int32_t root = FNoOfNodes - 1;
  std::vector<int32_t> columnNodes;
  std::vector<TChangesListColumn> columns;
  for (int32_t k = 0; k <= FNoOfNodes - 3 && k < static_cast<int32_t>(nodes.size()); ++k) {
    const TSimpleTreeNode* parent = nodes[static_cast<size_t>(k)]->Ancestor;
    if (!parent || parent->NodeIndex == root) continue;
    // columnNodes and columns grow together, so one index c serves both. The parent is stored
    // 1-based and is turned back when its state is looked up.
    columnNodes.push_back(k);
    const std::string name = FTreeList ? FTreeList->GetOTUName(k) : std::string();
    columns.push_back({name.empty() ? std::to_string(k + 1) : name, parent->NodeIndex + 1});
  }
  TChangesListLayout layout;
  layout.SheetName = "Ancestral States";
  layout.FirstCellText = " ";
  // For 5 taxa this is min(6, 30) - 2 = 4, with 7 orange cells and the rule ending at column 6;
  // for 20 taxa the cap applies and gives 28.
  layout.TaxaLastColumn = std::min(2 * n - 4, 30) - 2;
  layout.SiteRowOrangeCells = 2 * n - 3;
  layout.RuleLastRow = S + 6;
  layout.RuleLastColumn = 2 * n - 4;
  TChangesListBuilder builder(layout, columns);
  std::vector<TChangeCell> cells(columns.size());
  for (int32_t j = 0; j < S; ++j) {
    for (size_t c = 0; c < columnNodes.size(); ++c) {
      std::string state = FChangeStates[static_cast<size_t>(columnNodes[c])][static_cast<size_t>(j)];
      // Both sides get "-" for a missing state before they are compared, so two missing states
      // count as no change.
      if (state.empty()) state = "-";
      std::string parentState = FChangeStates[static_cast<size_t>(columns[c].Parent - 1)][static_cast<size_t>(j)];
      if (parentState.empty()) parentState = "-";
      // An empty cell means the node has its parent's state; otherwise the text is made from the
      // parent's state first, then the node's.
      cells[c].Text = state == parentState ? std::string() : ChangeText(parentState, state);
      cells[c].Color = ChangesNearWhite;
    }
    builder.AddSiteRow(PositionOf(SiteIndices, j), cells);
  }
  return builder.Finish();
}

bool TParsimonyAncestralStatesExporter::ExportChangesList(TExportType ExportType, const std::string& FileName,
                                                          const std::vector<int32_t>& SiteIndices) {
  // Unlike ExportStates, errors end here, including the one for a missing tree: the user sees a
  // message and the caller gets false.
  try {
    std::unique_ptr<TExcelWrite> book = ChangesListWorkbook(SiteIndices);
    return DeliverTable(*book, ExportType, FileName, "Changes List", false);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
    return false;
  }
}

}  // namespace zova
