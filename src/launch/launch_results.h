#pragma once
// How the launch module turns results into what the displays take: the
// table behind a result page (a results exporter seen as a page export),
// the captions of the test and estimate results, the tables of Tajima's
// tests, and the opt-in usage record.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/token_codes.h"
#include "platform/result_display.h"

namespace zova {

class IAnalysisSummary;
class TAnalysisInfo;
class TMatrixExport;
class TTajimaClockTestThread;
class TTajimaNeutralityTestThread;

// A results exporter behind a result page.
class TMatrixPageExport final : public IResultPageExport {
 public:
  explicit TMatrixPageExport(std::unique_ptr<TMatrixExport> Export);
  ~TMatrixPageExport() override;
  std::string ExportProcedureString() const override;
  void DoResultsExport(uint8_t ExportType, const std::string& FileName) override;
  TMatrixExport& Export() const { return *FExport; }

 private:
  std::unique_ptr<TMatrixExport> FExport;
};

// The caption of a result from the template Template (a file of the
// private caption-template folder) with Values and the descriptor's own
// published values (Info may be null): as HTML, and as plain-text lines.
std::string RenderResultCaption(const std::string& Template, const std::map<std::string, std::string>& Values,
                                const TAnalysisInfo* Info);
TStringList RenderResultCaptionText(const std::string& Template, const std::map<std::string, std::string>& Values,
                                    const TAnalysisInfo* Info);

// The tables of the Tajima tests, with the caption as plain-text lines on a
// second worksheet ("Note" for the relative-rate test, "Caption" for the
// neutrality test).
std::unique_ptr<TMatrixExport> TajimaClockTestExport(const TTajimaClockTestThread& Thread);
std::unique_ptr<TMatrixExport> TajimaNeutralityTestExport(const TTajimaNeutralityTestThread& Thread);

// The opt-in usage record of a finished analysis, and of a command that runs
// no analysis thread ("nucleotide composition" with "name=value" settings).
// The application installs the uploader, which builds the record and sends
// it only with the user's consent; without one, or for a null summary,
// nothing happens. Errors never reach the caller.
using TUsageUploader = std::function<void(const IAnalysisSummary* Summary)>;
using TSimpleCommandUsageUploader =
    std::function<void(const std::string& Command, TSnTokenCode DataType, const std::vector<std::string>& Settings)>;
void SetUsageUploaders(TUsageUploader Analysis, TSimpleCommandUsageUploader SimpleCommand);
void UploadUsageData(const IAnalysisSummary* Summary);
void UploadUsageDataForSimpleCommand(const std::string& Command, TSnTokenCode DataType,
                                     const std::vector<std::string>& Settings = {});

}  // namespace zova
