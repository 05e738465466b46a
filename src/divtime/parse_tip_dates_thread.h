#pragma once
// TParseTipDatesThread: calendar dates read, in the background, out of the
// names of every taxon of a sequence data set (the Sequence Data Explorer's
// search for the earliest dated sequence of each group). The names are
// given when the thread is made and the dates are written, by name, to the
// taxa by AssignTipDates on the main thread after the search, so the worker
// never touches the data set. A Stop (the check's answer, or Terminate)
// writes nothing; names without a date leave the search unsuccessful but
// the dates found are still written. Its owner starts it, waits for it and
// frees it (explorers/tip_date_search.h).

#include <memory>
#include <string>
#include <vector>

#include "common/zova_thread.h"
#include "divtime/tip_dates_finder.h"

namespace zova {

class TAllOtuInfo;

class TParseTipDatesThread : public TZOVAThread {
 public:
  TParseTipDatesThread(std::vector<std::string> Names, const std::string& DateFormat);
  ~TParseTipDatesThread() override;

  // Gives each taxon of Infos whose name was searched and gave a date that
  // date (matched by name: the data set may have changed meanwhile); other
  // taxa are left as they are. Nothing after a Stop or an error.
  void AssignTipDates(TAllOtuInfo& Infos) const;

  bool IsCancelled = false;
  // Called on the main thread with a percentage and status; true stops.
  // Set before the start.
  TTipDateCancelFunc CheckCancel;

 protected:
  void Execute() override;

 private:
  bool FindTipDates();
  std::vector<std::string> FNames;
  std::string FDateFormat;
  std::unique_ptr<TTipDatesFinder> FFinder;
  bool FFailed = false;
};

}  // namespace zova
