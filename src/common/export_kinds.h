#pragma once
// Small stateless decisions shared by many windows and analyses: how an output
// kind maps to a file format and extension, which analysis kinds belong to the
// divergence-time families, text forms of a few enumerations, the mapping
// between data-type captions and tokens, the header of analysis-options files
// and a quick well-formedness test of Newick text. The environment and
// session-platform facts are in environment_info.h; the mapping between
// data-type captions and token codes is in token_codes.h.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

// ---- Output kinds and file types ----

TOutputFileType ExcelExportToFileType(TExportType ExportType);
// ".txt", ".csv", ".xls", ".xlsx", ".fas", ".ods" or empty.
std::string FileExtensionForExportType(TExportType ExportType);
bool ExportIsText(TExportType ExportType);
bool ExportIsTextEditorDisplay(TExportType ExportType);
bool ExportIsCSV(TExportType ExportType);
bool ExportIsExcel8(TExportType ExportType);
bool ExportIsExcelXML(TExportType ExportType);
bool ExportIsODS(TExportType ExportType);
bool ExportIsWorkbookDisplay(TExportType ExportType);
bool ExportIsWorkbookSave(TExportType ExportType);

std::string FileExtensionForOutputFileType(TOutputFileType FileType);
TExportType OutputFileTypeToExportType(TOutputFileType FileType);
bool IsWorkbookFormat(TOutputFileType FileType);
// The output-format captions of the export choices, matched exactly;
// ExportInvalid for anything else.
TOutputFileType StringToOutputFileType(const std::string& S);
// The spreadsheet writer always produces the current workbook format.
inline bool IsExcel2010OrGreater() { return true; }

// ---- Analysis kinds ----

bool IsVelocronMLAnalysis(TDistTreeDlgOption Option);
bool IsVelocronNonMLAnalysis(TDistTreeDlgOption Option);
bool IsVelocronBLensAnalysis(TDistTreeDlgOption Option);
bool IsRatelinkAnalysis(TDistTreeDlgOption Option);
bool IsVelocronAnalysis(TDistTreeDlgOption Option);
// Whether a request holds any of the divergence-time process types; the
// process pack's own test passes its set of process types here.
bool IsVelocronAnalysis(const TProcessTypesSet& ProcessTypes);
// Whether a thread class name (any case) is one of the bootstrap tree searches.
bool IsBootstrapTreeSearchClass(const std::string& ClassName);
// The initial-tree method of a likelihood search: "Neighbor-Joining" .. ;
// "Undefined" for an unknown code.
std::string MLInitTreeTypeToString(int32_t TreeType);
TCalibrationCategory DensityDistributToCalibrationCategory(TCalibrationDensityDistribution D);

// ---- Data-subset options as text ----

// The member names of the options in the set, one per line, in ordinal order.
TStringList SubsetOptionsToStringList(const TDataSubsetOptions& Options);
// The same names, each followed by a line break.
std::string SubsetOptionsToString(const TDataSubsetOptions& Options);
// The member name of one option ("dsoUseNuc").
std::string DataSubsetOptionName(dsoDataSubsetOption Option);

// ---- Analysis-options files ----

// Puts the four header lines before the existing lines of an analysis-options
// file; the last is the "ver" key with the build and platform, laid out by
// PairFormat, a fmt format string with two fields, the key and the value
// (for example "{:<32} = {:<32}").
void AddZAOFileHeader(TStringList& Lines, const std::string& PairFormat);

// ---- Newick well-formedness ----

// Quick structural tests before a tree is parsed. Source is a file name when
// such a file exists (its lines are joined without separators), else the text
// itself. Text without ";" makes IsPerfectTreeFile ask whether to go on (No
// gives false); the other appends ";" without asking. Then parentheses must
// balance within each tree, and every group must hold a comma; brackets
// (comments) and quoted labels are skipped.
bool IsPerfectTreeFile(const std::string& Source);
bool IsPerfectTreeFileWithInternalLabels(const std::string& Source);
// The check itself, on text that already holds its ";".
bool NewickTextIsWellFormed(const std::string& Text);

// ---- Small helpers ----

// Decodes standard Base64 (characters outside the alphabet skipped) into
// Stream and rewinds it to position 0; false for text that is blank.
bool Base64ToStream(const std::string& Text, std::iostream& Stream);
std::string Base64Decode(const std::string& Text);
// Whether S contains a match of ".+@.+\..+".
bool ValidEmail(const std::string& S);
// The file name's extension in upper case without dots; empty when none.
std::string UpperFileExtension(const std::string& FileName);
// Whether some name=value line of a groups file has the value "outgroup"
// (any case); false for a file that cannot be read.
bool GroupsFileHasOutgroup(const std::string& FileName);

}  // namespace zova
