#pragma once
// The Tree Explorer's caption: TTemplateHelper chooses the template of a
// tree result and loads it into the window's generator; TCaptionHelper binds
// everything the tree templates refer to (named values, the caption sentence
// of the result, and the published properties of the result objects).
//
// TCaptionHelper owns nothing; the window fills its fields for one refresh.
// Errors of the sentence builders and of binding pass to the caller, except
// during the session self-test, when the program ends with exit code 500.

#include <string>

#include "common/zova_consts.h"

namespace zova {

class IMLAnalyzerInfo;
class IPublishedProperties;
class ICaptionTreeBox;
class ICaptionTreeInfo;
class ICaptionTreeView;
class TAnalysisInfo;
class TLegendGenerator;

// The template file of a tree result (see LoadTemplate).
std::string ChooseTreeCaptionTemplate(const TAnalysisInfo* AnalysisInfo, TTreeboxType BoxType, bool IsIQTree);

class TTemplateHelper {
 public:
  // Loads the chosen template; false with Msg "failed to load <name>" when
  // the engine could not (it has shown its own message).
  bool LoadTemplate(const TAnalysisInfo* AnalysisInfo, TTreeboxType BoxType, bool IsIQTree, TLegendGenerator& Generator,
                    std::string& Msg);
};

class TCaptionHelper {
 public:
  void UpdateFigureGenerator(TLegendGenerator& Generator);

  std::string AncStateDisplayMode;
  const ICaptionTreeBox* TreeBox = nullptr;
  const ICaptionTreeInfo* TreeInfoForm = nullptr;
  const ICaptionTreeView* TreeViewForm = nullptr;
  const TAnalysisInfo* AnalysisInfo = nullptr;
  // The IQ-TREE run whose results the window shows (published as TIQTreeLink).
  const IPublishedProperties* IQTreeLink = nullptr;
  const IMLAnalyzerInfo* MLAnalyzer = nullptr;
  double MolecularClockTest = -1;
  bool DisplayingDivTimes = false;
  bool DisplayingErrorBars = false;
  bool ExtendedCodes = false;

 private:
  void BindCaptionSentence(TLegendGenerator& Generator);
  void BindModelValues(TLegendGenerator& Generator);
};

}  // namespace zova
