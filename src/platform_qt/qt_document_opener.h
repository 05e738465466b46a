#pragma once
// The desktop's default applications (xdg-open on Linux) through QDesktopServices.

#include "platform/document_opener.h"

namespace zova {

class TQtDocumentOpener final : public IDocumentOpener {
 public:
  void OpenDocument(const std::string& FileName) override;
  void OpenUrl(const std::string& Url) override;
};

}  // namespace zova
