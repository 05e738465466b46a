// TZovaForm: the analysis commands.
#include "app/zova_form.h"

namespace zova {

void TZovaForm::RunAnalysisCommand(const std::string& Name, QObject* /*Sender*/) { NotAvailableYet(Name); }

void TZovaForm::AnalyzeLbsUserTreeActionExecute(QObject* Sender) { RunAnalysisCommand("AnalyzeLbsUserTree", Sender); }

}  // namespace zova
