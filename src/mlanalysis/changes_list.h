#pragma once
// The pieces the two ancestral-state exporters (likelihood and parsimony)
// share: the interfaces through which the Tree Explorer reaches them, the
// changes-list workbook (one column per branch, one row per site at which a
// branch changes state) and the delivery of a finished table in the output
// kind the user chose.
//
// Changes list layout (rows 1-based as the user sees them): two legend rows,
// a "Taxa" heading, three heading rows per column (the node's name or
// number, an arrow, the parent's number, turned by 90 degrees), a "Site"
// row, then one row per site with a change: the site's position in the
// alignment and, per column, "parent → node" where the two differ.
//
// Text outputs render the table as aligned columns of UTF-8 text, widths
// counted in characters; nothing in the cells is rewritten.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "platform/spreadsheet.h"

namespace zova {

class TExcelWrite;

// What the exporters read of the tree shown (the tree-drawing control's
// numbering: nodes 1 .. 2n-1, leaves first, the root last).
class IAncStatesTreeView {
 public:
  virtual ~IAncStatesTreeView() = default;
  virtual int32_t GetNoOfNodes() const = 0;
  // The parent's number; -1 for the root.
  virtual int32_t GetAncestorNodeNumber(int32_t Node) const = 0;
  // The name shown; empty for an interior node without one.
  virtual std::string GetOTUName(int32_t Node) const = 0;
  // The highest 0-based site index of the states shown.
  virtual int32_t GetMaxSiteIndex() const = 0;
};

// The Tree Explorer asks whichever exporter shows the states for the list.
class IExportsChangesList {
 public:
  virtual ~IExportsChangesList() = default;
  // SiteIndices[s - 1] is the alignment position of analysed site s. True
  // when the output of the kind was produced.
  virtual bool ExportChangesList(TExportType ExportType, const std::string& FileName,
                                 const std::vector<int32_t>& SiteIndices) = 0;
};

// Colours of the changes list ($00BBGGRR).
inline constexpr TSheetColor ChangesYellow = 0x1AFFE8u;     // 232, 255, 26
inline constexpr TSheetColor ChangesRed = 0x1A30E6u;        // 230, 48, 26
inline constexpr TSheetColor ChangesSiteBlue = 0xFFBF94u;   // 148, 191, 255
inline constexpr TSheetColor ChangesOrange = 0x94D4FFu;     // 255, 212, 148
inline constexpr TSheetColor ChangesNearWhite = 0xFAFAFAu;  // 250, 250, 250
inline constexpr TSheetColor ChangesRuleGrey = 0x141414u;   // 20, 20, 20

// The "→" between the two states of a change.
inline constexpr char ChangeArrow[] = "\xE2\x86\x92";

struct TChangesListLayout {
  std::string SheetName;
  std::string FirstCellText;       // the first cell of rows 3 to 6
  int32_t TaxaLastColumn = 1;      // 0-based last column of the "Taxa" merge
  int32_t SiteRowOrangeCells = 0;  // empty heading cells after "Site"
  int32_t RuleLastRow = 7;         // 0-based last row of the rule right of column A
  int32_t RuleLastColumn = 1;      // 0-based last column of the rule below the "Site" row
};

struct TChangesListColumn {
  std::string Heading;  // the node's name, or its number
  int32_t Parent = 0;   // the parent's number
};

// One cell of a site row: empty text for no change.
struct TChangeCell {
  std::string Text;
  TSheetColor Color = ChangesNearWhite;
};

class TChangesListBuilder {
 public:
  TChangesListBuilder(const TChangesListLayout& Layout, const std::vector<TChangesListColumn>& Columns);
  ~TChangesListBuilder();
  TChangesListBuilder(const TChangesListBuilder&) = delete;
  TChangesListBuilder& operator=(const TChangesListBuilder&) = delete;
  // The row of one site, written only when some cell holds a change.
  void AddSiteRow(int32_t SitePosition, const std::vector<TChangeCell>& Cells);
  int32_t RowsWritten() const { return FRows; }
  // Draws the two rules and hands the workbook over.
  std::unique_ptr<TExcelWrite> Finish();

 private:
  TChangesListLayout FLayout;
  std::unique_ptr<TExcelWrite> FBook;
  int32_t FRows = 0;
};

// "parent → node".
std::string ChangeText(const std::string& ParentState, const std::string& NodeState);

// The first worksheet as aligned text: every cell padded with blanks to its
// column's widest cell plus 3 characters (a cell of 1024 characters or more
// unpadded), cells joined without separators.
std::vector<std::string> WorkbookAsAlignedText(const TExcelWrite& Book);

// Delivers a finished table. Text kinds: the aligned text on an editor page
// titled PageTitle (EXtext) or saved to FileName (EXtextSave). EXcsvDisp:
// the CSV lines on the editor page when CsvDisplayOnPage, else like the other
// display kinds. Spreadsheet kinds: saved to FileName in the kind's format;
// display kinds then opened with the system's application. True when the
// output was produced; other kinds produce nothing and give false.
bool DeliverTable(TExcelWrite& Book, TExportType Kind, const std::string& FileName, const std::string& PageTitle,
                  bool CsvDisplayOnPage);

// Writes Lines as a text file; true when it was written.
bool SaveLinesToFile(const std::vector<std::string>& Lines, const std::string& FileName);

}  // namespace zova
