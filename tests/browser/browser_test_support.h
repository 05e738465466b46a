#pragma once
// Stand-ins of the options dialog and of the import target for the web
// import tests: they keep every page shown and every sequence taken, and let
// a test answer the page as the user would.

#include <string>
#include <vector>

#include "browser/html_options.h"
#include "data/sequence_list.h"

namespace zova::test {

class TRecordingOptionsDialog : public IHtmlOptionsDialog {
 public:
  struct TPage {
    std::string Template, Script, Caption, DomProcName;
    int32_t Width = 0, Height = 0, HelpContext = 0;
    bool HelpHidden = false;
  };
  TRecordingOptionsDialog() : FPrevious(SetHtmlOptionsDialog(this)) {}
  ~TRecordingOptionsDialog() override { SetHtmlOptionsDialog(FPrevious); }

  void SetProcessMessageProc(TProcessMessageReceivedProc Proc) override { FProc = std::move(Proc); }
  void SetDomProcName(const std::string& Name) override { FDomProcName = Name; }
  void HideHelpAction() override { FHelpHidden = true; }
  void SetShowWaitAfterImport(bool Value) override { ShowWaitAfterImport = Value; }
  bool IsVisible() const override { return Visible; }
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  void LoadOptionsFile(const std::string& Template, const std::string& Script, const std::string& Caption,
                       int32_t Width, int32_t Height, int32_t HelpContext) override {
    Pages.push_back({Template, Script, Caption, FDomProcName, Width, Height, HelpContext, FHelpHidden});
    FHelpHidden = false;
  }
  // The page's reply, handed to the handler of the page shown now.
  bool Answer(const TProcessMessage& Reply) {
    bool handled = false;
    if (FProc) {
      auto proc = FProc;  // the handler may register the next page's
      proc(Reply, handled);
    }
    return handled;
  }
  TProcessMessageReceivedProc CurrentProc() const { return FProc; }

  std::vector<TPage> Pages;
  bool Visible = false;
  bool ShowWaitAfterImport = false;

 private:
  IHtmlOptionsDialog* FPrevious;
  TProcessMessageReceivedProc FProc;
  std::string FDomProcName;
  bool FHelpHidden = false;
};

class TRecordingImportTarget : public ISequenceImportTarget {
 public:
  TRecordingImportTarget() : FPrevious(SetSequenceImportTarget(this)) {}
  ~TRecordingImportTarget() override { SetSequenceImportTarget(FPrevious); }
  bool AlignmentInProgress() const override { return InProgress; }
  bool ShowsTranslatedPage() const override { return Translated; }
  void ShowNucleotidePage() override { Translated = false; }
  bool IsEmpty() const override { return Names.empty(); }
  bool IsDNA() const override { return DNA; }
  void SetDataType(bool IsDNA) override { DNA = IsDNA; }
  void AppendSequences(const TSequenceList& List) override {
    for (int32_t i = 0; i < List.Count(); ++i) {
      Names.push_back(List[i]->SeqName);
      Data.push_back(List[i]->GetSeqData());
    }
  }
  void ShowAndInit() override { ++Shown; }

  bool InProgress = false;
  bool Translated = false;
  bool DNA = true;
  int Shown = 0;
  std::vector<std::string> Names, Data;

 private:
  ISequenceImportTarget* FPrevious;
};

}  // namespace zova::test
