#pragma once
// Stand-ins for the platform's document opener and result display that keep
// what they were asked to open or show; installed for a test's lifetime.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/document_opener.h"
#include "platform/platform_error.h"
#include "platform/result_display.h"

namespace zova::test {

class TRecordingDocumentOpener : public IDocumentOpener {
 public:
  TRecordingDocumentOpener() : FPrevious(SetDocumentOpener(this)) {}
  ~TRecordingDocumentOpener() override { SetDocumentOpener(FPrevious); }
  TRecordingDocumentOpener(const TRecordingDocumentOpener&) = delete;
  TRecordingDocumentOpener& operator=(const TRecordingDocumentOpener&) = delete;

  void OpenDocument(const std::string& FileName) override {
    if (NoProgram) throw ENoApplicationError("no program opens " + FileName);
    if (!Refusal.empty()) throw EPlatformError(Refusal);
    Opened.push_back(FileName);
  }
  void OpenUrl(const std::string& Url) override { Opened.push_back(Url); }

  std::vector<std::string> Opened;
  std::string Refusal;     // when set, every open fails with it
  bool NoProgram = false;  // every open finds no program for the file

 private:
  IDocumentOpener* FPrevious;
};

struct TShownPage {
  std::vector<std::string> Lines;
  std::string Title;
  std::string Html;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TRecordingResultDisplay : public IResultDisplay {
 public:
  TRecordingResultDisplay() : FPrevious(SetResultDisplay(this)) {}
  ~TRecordingResultDisplay() override { SetResultDisplay(FPrevious); }
  TRecordingResultDisplay(const TRecordingResultDisplay&) = delete;
  TRecordingResultDisplay& operator=(const TRecordingResultDisplay&) = delete;

  void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) override {
    TextPages.push_back({Lines, Title, {}, 0, 0});
  }
  void ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) override {
    CaptionPages.push_back({{}, {}, Html, Width, Height});
  }

  std::vector<TShownPage> TextPages;
  std::vector<TShownPage> CaptionPages;

 private:
  IResultDisplay* FPrevious;
};

}  // namespace zova::test
