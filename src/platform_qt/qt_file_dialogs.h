#pragma once
// Qt file dialogs and input box behind IFileDialogs; the application installs
// one at start-up. User-interface thread only.

#include "platform/file_dialogs.h"

namespace zova {

class TQtFileDialogs final : public IFileDialogs {
 public:
  std::string OpenFileName(const TFileDialogOptions& Options) override;
  std::vector<std::string> OpenFileNames(const TFileDialogOptions& Options) override;
  std::string SaveFileName(const TFileDialogOptions& Options) override;
  bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) override;
};

}  // namespace zova
