#pragma once
// Opening a written file with the system's default application (a displayed
// spreadsheet or CSV result, a help page). The Qt application installs the
// desktop's opener; headless runs and tests get a stand-in that opens nothing,
// so no test ever starts an outside program. Main thread only.

#include <stdexcept>
#include <string>

#include "platform/platform_error.h"

namespace zova {

// Raised by OpenDocument when the system names no program for the file's
// type: the file stays where it is and nothing was shown.
class ENoApplicationError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

class IDocumentOpener {
 public:
  virtual ~IDocumentOpener() = default;
  // Asks the system to open FileName; raises ENoApplicationError when no
  // program opens files of its type, std::runtime_error with the reason when
  // the system refuses otherwise.
  virtual void OpenDocument(const std::string& FileName) = 0;
  // Opens a web address in the system's browser; raises as above.
  virtual void OpenUrl(const std::string& Url) = 0;
};

// The installed opener; never null (the stand-in when none is installed).
IDocumentOpener& DocumentOpener();
// Installs Impl (not owned; null restores the stand-in). Returns the previous one.
IDocumentOpener* SetDocumentOpener(IDocumentOpener* Impl);

}  // namespace zova
