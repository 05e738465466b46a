#include "divtime/parse_tip_dates_thread.h"

#include <unordered_map>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"

namespace zova {

TParseTipDatesThread::TParseTipDatesThread(std::vector<std::string> Names, const std::string& DateFormat)
    : TZOVAThread(true), FNames(std::move(Names)), FDateFormat(DateFormat) {}

TParseTipDatesThread::~TParseTipDatesThread() = default;

bool TParseTipDatesThread::FindTipDates() {
  FFinder = std::make_unique<TTipDatesFinder>();
  FFinder->SetDateFormat(FDateFormat);
  FFinder->SetIsCalendarDate(true);
  FFinder->SetParseRule(tdprCustom);
  FFinder->CheckCancel = [this](int32_t Progress, const std::string& Status) {
    if (CheckCancel) Synchronize([&] { IsCancelled = CheckCancel(Progress, Status); });
    return IsCancelled;
  };
  const bool Result = FFinder->FindTipDates(FNames);
  if (!Result) Log().Add(Trim(FFinder->Log.Text()));
  return Result;
}

void TParseTipDatesThread::Execute() {
  try {
    IsSuccess = FindTipDates();
  } catch (const EAbort&) {
    IsCancelled = true;
    IsSuccess = false;
    FFailed = true;
    Log().Add("user cancelled");
  } catch (const std::exception& E) {
    IsCancelled = false;
    IsSuccess = false;
    FFailed = true;
    Log().Add(UserErrorText(E));
  }
  Terminate();
}

void TParseTipDatesThread::AssignTipDates(TAllOtuInfo& Infos) const {
  if (FFailed || !FFinder || FFinder->TipDates().empty()) return;
  // By name, not by position: the data set may have been replaced by one
  // of the same size while the search ran. A name searched twice keeps the
  // date of its first label.
  const std::vector<const TTipDate*> dates = FFinder->AssignTipDatesToList();
  std::unordered_map<std::string, const TTipDate*> byName;
  for (size_t i = 0; i < FNames.size() && i < dates.size(); ++i)
    if (dates[i]) byName.emplace(FNames[i], dates[i]);
  for (int32_t i = 0; i < Infos.GetNoOfOtus(); ++i) {
    TOtuInfo* taxon = Infos.GetOtuInfo(i);
    if (!taxon) continue;
    const auto it = byName.find(taxon->GetName());
    if (it != byName.end()) taxon->AssignTipDate(*it->second);
  }
}

void StartTipDateParse(const std::string& DateFormat,
                       std::function<void(bool Cancelled, bool Success, const std::string& LogText)> Done) {
  if (!D_InputSeqData || !D_InputSeqData->GetOtuInfos()) {
    if (Done) Done(false, false, "No sequence data are open");
    return;
  }
  std::vector<std::string> Names;
  const auto List = D_InputSeqData->GetTaxaNamesList();
  for (int32_t i = 0; List && i < List->Count(); ++i) Names.push_back(List->Get(i));
  auto* T = new TParseTipDatesThread(std::move(Names), DateFormat);
  T->FreeOnTerminate = true;
  // The dates belong to the set searched: another file opened meanwhile
  // (even one with the same names) gets none of them.
  const uint64_t serial = ActiveSeqDataSerial();
  T->OnTerminate = [Done, serial](TZOVAThread* Sender) {
    auto* P = static_cast<TParseTipDatesThread*>(Sender);
    std::string Log = P->GetLogText();
    bool Success = P->IsSuccess;
    try {
      if (P->IsCancelled) {
      } else if (!D_InputSeqData || !D_InputSeqData->GetOtuInfos() || ActiveSeqDataSerial() != serial) {
        Success = false;
        Log = "The sequence data searched for dates were closed before the search ended; no dates were given.";
      } else {
        P->AssignTipDates(*D_InputSeqData->GetOtuInfos());
      }
    } catch (const std::exception& E) {
      Success = false;
      Log += UserErrorText(E);
    }
    if (Done) Done(P->IsCancelled, Success, Log);
  };
  T->Start();
}

}  // namespace zova
