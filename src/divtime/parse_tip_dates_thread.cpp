#include "divtime/parse_tip_dates_thread.h"

#include <unordered_map>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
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
    if (Terminated())
      IsCancelled = true;
    else if (CheckCancel)
      Synchronize([&] { IsCancelled = CheckCancel(Progress, Status); });
    return IsCancelled;
  };
  // The owner or the user may have stopped the search before it began (the
  // progress window shows its start), or while the last names were read.
  if (FFinder->CheckCancel(0, "Search for timestamps")) throw EAbort("user cancelled");
  const bool Result = FFinder->FindTipDates(FNames);
  if (Terminated()) throw EAbort("user cancelled");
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

}  // namespace zova
