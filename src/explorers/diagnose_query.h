#pragma once
// The variant-diagnosis query of the Sequence Data Explorer: the Diagnose
// menu's choices, the query file (one line per variant: protein identifier,
// site, amino acid) written into the temporary folder under a name made
// from the alignment's accession, and the mutation diagnosis client that
// takes the file. The main window installs the client; the explorer shows
// its Diagnose button on an alignment opened by the client. Nothing here
// touches the data set.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

// The amino acids of the Diagnose menu, in menu order, as "A (Alanine)" ...
const std::vector<std::string>& DiagnoseMenuItems();
// The choice of a menu caption: its first "&" removed, then only the first
// character when it holds "(" (so "All" stays "All").
std::string DiagnoseChoice(const std::string& Caption);
// The query lines: twenty for "All" (A C D ... Y), else one; a version
// suffix of the protein identifier is left out.
std::vector<std::string> DiagnoseQueryLines(const std::string& ProteinId, int32_t Site, const std::string& Choice);
// An accession made safe as part of a file name (letters, digits, ".", "_"
// and "-" kept; everything else "_"; never starting with "."; "unknown"
// when nothing is left).
std::string SafeAccession(const std::string& Accession);
// The first unused query file name in Folder (which ends with a separator):
// <accession>_<site>_<n>_result.xml with n from 0.
std::string DiagnoseQueryFileName(const std::string& Folder, const std::string& Accession, int32_t Site);
// Writes the query of Choice at Site (1 when below 1) into a new file of
// Folder and returns its name; raises EFileError when it cannot be written.
std::string WriteDiagnoseQuery(const std::string& Folder, const std::string& Accession, const std::string& ProteinId,
                               int32_t Site, const std::string& Choice);
// The Diagnose button's caption at a 1-based site.
std::string DiagnoseButtonCaption(int32_t Site);

// The mutation diagnosis client, which sends a query file to the service and
// shows the predictions (installed by the main window; none in headless use).
class IMutationDiagnosisClient {
 public:
  virtual ~IMutationDiagnosisClient() = default;
  // Takes a query file; raises with the reason when it refuses it.
  virtual void ImportDataQueryFileDirect(const std::string& FileName) = 0;
};
IMutationDiagnosisClient* MutationDiagnosisClient();
// Installs Client (not owned; null for none); returns the previous one.
IMutationDiagnosisClient* SetMutationDiagnosisClient(IMutationDiagnosisClient* Client);

}  // namespace zova
