#pragma once
// What a window tells the main window's tray about itself, so that the tray
// can choose the window's button picture and hint without knowing the
// window's class. Windows of every subsystem fill it in.

#include <cstdint>
#include <string>

#include "common/zova_consts.h"

namespace zova {

// What a window tells the tray about itself.
struct TTrayWindowFacts {
  // The window's exact class name as the tray knows it ("TTreeViewForm").
  std::string ClassName;
  TBrowserMode BrowserMode = bmBrowser;  // TZovaBrowserFrm only
  // Counts by class: taxa, sequences and sites, documents, bases, predictions,
  // matrix taxa and groups (missing counts are 0).
  int64_t Count1 = 0;
  int64_t Count2 = 0;
  // The Tree Explorer's method text, a browser's document or caption title.
  std::string Text;
  // TRuntimeProgressDlg: its progress position and "Statistical Method" row
  // (empty when it has none).
  int32_t ProgressPosition = 0;
  std::string StatisticalMethod;
};

}  // namespace zova
