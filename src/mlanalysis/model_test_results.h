#pragma once
// TModelTestResults: what the user gets from a finished model selection. It
// reads the model-result list of the descriptor's likelihood analyzer, sorts
// it by BIC (best first; undefined values last) and builds two forms of it:
//  - a workbook (held by a TModelTestMatrixExport): an "Info" worksheet with
//    one row per model (name, parameters, BIC, AICc, lnL, invariant
//    proportion, gamma shape, for nucleotides R, the state frequencies and,
//    for nucleotides, the twelve rates rounded to 3 decimals; every other
//    row from the first on light grey), a "Caption" worksheet, and one
//    worksheet per model with its whole rate matrix;
//  - the HTML caption ("Model_Test_Template.htm") with the model table
//    (rates for both data types, unrounded; R rounded to 2 decimals).
// States follow the likelihood engine's order: ATCG, or the twenty amino
// acids ARNDCQEGHILKMFPSTWYV.
//
// Each part is built once, on first use, and kept; a caller that wants to
// keep the export or the caption generator beyond the presenter takes it
// (Take...), after which a Get... builds a new one. The descriptor and its
// analyzer are borrowed and must outlive the presenter.
//
// Failures of the table writer or the caption engine pass to the caller;
// a descriptor without a likelihood analyzer raises EZovaError at creation.
// User-interface thread (the caption engine shows its own messages).

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"

namespace zova {

class TAnalysisInfo;
class TLegendGenerator;
class TMLTreeAnalyzer;
class TModelInfoList;
class TModelTestMatrixExport;

// A model selection of every candidate that the user stopped: the records of
// candidates it never fitted go (they would rank first with a BIC of 0), and
// the caption says the run was stopped and how many candidates were fitted.
// Returns that number; 0 without a likelihood analyzer.
int32_t KeepFittedModelsOfStoppedTest(TAnalysisInfo& Info);

class TModelTestResults {
 public:
  explicit TModelTestResults(TAnalysisInfo& AnalysisInfo);
  ~TModelTestResults();
  TModelTestResults(const TModelTestResults&) = delete;
  TModelTestResults& operator=(const TModelTestResults&) = delete;

  TModelTestMatrixExport& GetMatrixExport();
  std::unique_ptr<TModelTestMatrixExport> TakeMatrixExport();
  TLegendGenerator& GetCaptionExpert();
  std::unique_ptr<TLegendGenerator> TakeCaptionExpert();
  // The caption's note as plain-text lines (the caption generator is built
  // first when needed).
  const TStringList& GetCaption();

  // The model table of the caption, as HTML.
  std::string MatrixTableHtml() const;
  // "ATCG" or the twenty amino-acid letters.
  const std::string& States() const { return FStates; }

 private:
  void GenerateMatrixExport();
  void GenerateCaptionExpert();

  TAnalysisInfo& FAnalysisInfo;
  TMLTreeAnalyzer& FAnalyzer;
  TModelInfoList& FModels;
  std::string FStates;
  std::unique_ptr<TLegendGenerator> FCaptionGenerator;
  std::unique_ptr<TModelTestMatrixExport> FMatrixExport;
  std::unique_ptr<TStringList> FCaption;
};

}  // namespace zova
