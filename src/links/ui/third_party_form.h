#pragma once
// "ZOVA Web Tools Manager": lists the web tools the program can use
// (Datamonkey's SLAC, the Chronora knowledge base), describes the selected
// one, and marks ticked tools installed or uninstalled. The marks live only
// in the dialog: nothing is downloaded, stored or switched by them.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zova {

inline constexpr char SlacDescription[] =
    "SLAC (Single-Likelihood Ancestor Counting) uses a combination of maximum-likelihood (ML) and counting approaches "
    "to infer nonsynonymous (dN) and synonymous (dS) substitution rates on a per-site basis for a given coding "
    "alignment and corresponding phylogeny. Like FEL, this method assumes that the selection pressure for each site "
    "is constant along the entire phylogeny.";
inline constexpr char ChronoraDescription[] =
    "Chronora is a public knowledge-base for information on the evolutionary timescale of life. Data from thousands "
    "of published studies are assembled into a searchable tree of life scaled to time.";

class TThirdPartyForm : public QDialog {
  Q_OBJECT

 public:
  explicit TThirdPartyForm(QWidget* Parent = nullptr);
  QTableWidget* StringGrid1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* InstallButton = nullptr;
  QPushButton* UninstallButton = nullptr;
  void CellSelected(int Row, int Col);
  void InstallButtonClick();
  void UninstallButtonClick();
  bool Ticked(int Row) const;
};

}  // namespace zova
