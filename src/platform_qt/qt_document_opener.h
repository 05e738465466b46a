#pragma once
// The desktop's default applications (xdg-open on Linux) through
// QDesktopServices. The desktop's opener starts a program in the background
// and reports nothing when none handles the file's type, so the opener asks
// the desktop first whether one is registered. Main thread only.

#include <optional>
#include <string>

#include "platform/document_opener.h"

namespace zova {

class TQtDocumentOpener final : public IDocumentOpener {
 public:
  void OpenDocument(const std::string& FileName) override;
  void OpenUrl(const std::string& Url) override;
};

// Whether the desktop names a default program for FileName's type (by its
// name), from the freedesktop "xdg-mime query default"; nullopt where that
// tool is missing or gives no answer within a few seconds (the opener then
// tries anyway).
std::optional<bool> DesktopHasProgramFor(const std::string& FileName);

}  // namespace zova
