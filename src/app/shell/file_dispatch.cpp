#include "app/shell/file_dispatch.h"

#include <fmt/format.h>

#include "common/string_utils.h"
#include "formats/data_file_info.h"

namespace zova {

bool ExtInList(std::string_view Ext, std::string_view List, bool IgnoreCase) {
  if (Ext.empty()) return false;
  if (!IgnoreCase) return List.find(Ext) != std::string_view::npos;
  return LowerCase(List).find(LowerCase(Ext)) != std::string::npos;
}

TProcessFileRoute ProcessFileRoute(std::string_view LowerExt) {
  if (ExtInList(LowerExt, NewickExtList)) return TProcessFileRoute::Newick;
  if (ExtInList(LowerExt, FastaExtList)) return TProcessFileRoute::Fasta;
  if (ExtInList(LowerExt, OwnDataExtList)) return TProcessFileRoute::OwnData;
  if (ExtInList(LowerExt, NexusExtList)) return TProcessFileRoute::Nexus;
  if (ExtInList(LowerExt, TreeSessionExtList)) return TProcessFileRoute::TreeSession;
  if (ExtInList(LowerExt, AlignmentSessionExtList)) return TProcessFileRoute::AlignmentSession;
  return TProcessFileRoute::Other;
}

TOpenFileRoute OpenFileRoute(std::string_view Ext) {
  if (ExtInList(Ext, OwnDataExtList, true) || ExtInList(Ext, NexusExtList, true)) return TOpenFileRoute::Data;
  if (ExtInList(Ext, NewickExtList)) return TOpenFileRoute::Newick;
  if (ExtInList(Ext, TreeSessionExtList)) return TOpenFileRoute::TreeSession;
  if (ExtInList(Ext, AlignmentSessionExtList)) return TOpenFileRoute::AlignmentSession;
  if (ExtInList(Ext, FastaExtList, true)) return TOpenFileRoute::Fasta;
  if (ExtInList(Ext, OtherAlignmentExtList, true)) return TOpenFileRoute::TextEditor;
  if (ExtInList(Ext, TraceExtList, true)) return TOpenFileRoute::Trace;
  return TOpenFileRoute::AskTextEditor;
}

bool OpenFileAsksToCloseFirst(std::string_view Ext) {
  return ExtInList(Ext, OwnDataExtList, true) || ExtInList(Ext, FastaExtList, true);
}

TProcessFileRoute ProcessFileRouteOf(const std::string& FileName, std::string_view LowerExt) {
  if (InferDataFileFormatFromName(FileName) == dfPhylip) return TProcessFileRoute::Phylip;
  return ProcessFileRoute(LowerExt);
}

TOpenFileRoute OpenFileRouteOf(const std::string& FileName, std::string_view Ext) {
  if (InferDataFileFormatFromName(FileName) == dfPhylip) return TOpenFileRoute::Data;
  return OpenFileRoute(Ext);
}

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine c;
  if (Args.empty()) return c;
  if (Args[0] == "get_version_info") {
    c.Kind = TCommandLineKind::VersionInfo;
    if (Args.size() > 1) c.File = Args[1];
  } else if (Args[0] == "session_test") {
    c.Kind = TCommandLineKind::SessionTests;
  } else if (Args.size() > 1 && Args[1] == "session_test") {
    c.Kind = TCommandLineKind::LegacySessionTest;
    c.File = Args[0];
  } else {
    c.Kind = TCommandLineKind::OpenFile;
    c.File = Args[0];
  }
  return c;
}

bool IsSessionTestCommandLine(const std::vector<std::string>& Args) {
  return (!Args.empty() && Args[0] == "session_test") || (Args.size() > 1 && Args[1] == "session_test");
}

namespace {
std::string LogTime(TDateTime When) { return FormatDateTime("yyyy/mm/dd - hh:nn:ss", When); }
}  // namespace

std::string LegacySessionTestLogLine(TDateTime When, const std::string& FileName, bool Success) {
  if (Success) return fmt::format("{} : Successful test for old session file: {}", LogTime(When), FileName);
  return fmt::format("{} : FAILED test for old session file: {}", LogTime(When), FileName);
}

std::string SessionTestFailureLogLine(TDateTime When, const std::string& FileName, const std::string& Message) {
  return fmt::format("{} : FAILED session test for file {}: {}", LogTime(When), FileName, Message);
}

}  // namespace zova
