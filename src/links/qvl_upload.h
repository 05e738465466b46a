#pragma once
// The upload of a sparse-learning job to the QVL web service: the parameter
// lines of the options' general page, the archive of the inputs, the POST
// with the user's e-mail address, and the reading of the service's reply.
//
// Entry names in the archive are "qvl_input_data/" and a file's own name:
// local folders never travel. A reply counts as a success only with an HTTP
// status of 2xx and a JSON object whose "success" is true; the job id comes
// only from a successful reply's "message".
//
// TQvlThread posts one archive and reads the reply on a worker; its results
// are read by the completion handler. Everything else is plain functions.

#include <cstdint>
#include <string>
#include <vector>

#include "common/zova_thread.h"

namespace zova {

inline constexpr char QvlArchiveFolder[] = "qvl_input_data/";
inline constexpr char QvlAlignmentListName[] = "alignment_files.txt";
inline constexpr char QvlParametersName[] = "parameters.txt";
inline constexpr char QvlNewickName[] = "zova_newick.nwk";

// The general page's settings that enter the parameter lines.
struct TQvlSettings {
  bool FixedSparsity = true;
  double Lambda1 = 0.1, Lambda2 = 0.1;
  double Lambda1Min = 0.1, Lambda1Max = 1, Lambda1Step = 0.05;
  double Lambda2Min = 0.1, Lambda2Max = 1, Lambda2Step = 0.05;
  std::string Method = "logistic";
  bool SmartSampling = true;
  int32_t SmartSamplingValue = 1;
  int32_t GeneDisplayLimit = 100;
  double GeneDisplayCutoff = 0;
  std::string NodeListFile, GenePenaltiesFile, SlepOptionsFile;
};

// "name<TAB>value" lines. TreeFile: the tree's path ("" when the tree is a
// Newick text, named QvlNewickName); optional files enter only when they exist.
std::vector<std::string> QvlTreeBasedParamStrings(const TQvlSettings& S, const std::string& TreeFile);
std::vector<std::string> QvlResponseBasedParamStrings(const std::string& ResponseFile);
std::vector<std::string> QvlGlobalParamStrings(const TQvlSettings& S);

// The archive entry of a file: QvlArchiveFolder + its own name.
std::string QvlArchiveEntryName(const std::string& File);

// What goes into one archive. TreeOrResponseFile: the tree file, the
// temporary Newick file or the response file.
struct TQvlArchiveInput {
  bool TreeBased = true;
  std::vector<std::string> AlignmentFiles;
  std::string TreeOrResponseFile;
  bool TreeIsNewickText = false;
  TQvlSettings Settings;
};
// Writes the archive (parameters, alignment list, alignments, optional
// files, tree or response). Raises "no alignment files were found" without
// alignments, and names any file that cannot be read. Log gets the steps.
void GenerateQvlArchive(const TQvlArchiveInput& In, const std::string& Archive, std::vector<std::string>& Log);

struct TQvlReply {
  bool Success = false;
  std::string ServerMessage;
  std::string JobId;
  std::vector<std::string> Log;
};
// Reads the service's reply (see the header comment).
TQvlReply ParseQvlReply(long HttpStatus, const std::string& Body);
// The last piece of Text split at tabs, quotes and blanks, without trailing dots.
std::string ExtractQvlJobId(const std::string& Text);

// The upload service: QvlServerKey in the [Outside Programs] section of the
// preferences file names its HTTPS host ("https://host"), the endpoint is
// its "qvl_upload.php". Problem tells why there is none ("" when there is).
inline constexpr char QvlServerKey[] = "QuorvelServer";
std::string GetQvlUploadEndpoint(std::string& Problem);
// The online documentation of Ophrix that the options dialog's Help opens:
// QvlDocumentationKey in the same section ("https://..."); "" with Problem
// saying which setting to fill when there is none.
inline constexpr char QvlDocumentationKey[] = "QuorvelDocumentation";
std::string GetQvlDocumentationAddress(std::string& Problem);
// Tests point the upload at a stand-in server; "" restores the setting.
void SetQvlUploadEndpointOverride(const std::string& Url);

class TQvlThread : public TZOVAThread {
 public:
  TQvlThread(std::string Endpoint, std::string ArchiveFile, std::string EmailAddress);
  ~TQvlThread() override;
  TQvlReply Reply;

 protected:
  void Execute() override;

 private:
  std::string FEndpoint, FArchiveFile, FEmailAddress;
};

}  // namespace zova
