#pragma once
// The example data sets: shipped read-only in "Private/Examples/" and copied
// into a writable examples folder in the user's documents, where the open
// dialog of the Examples command starts. The copier and the dialog take the
// folder from GetExampleFilesFolderName, so they cannot disagree.
//
// Copying never replaces a file already there, so a user's edits survive.
// A file missing from the installation is named in the result; the others
// are still copied.

#include <string>
#include <vector>

namespace zova {

// The files that ship, in the order they are copied.
const std::vector<std::string>& ExampleFileNames();

// GetHomeDirectory() + "ZOVA_12/Examples" (no "/" at the end).
std::string GetExampleFilesFolderName();

struct TExampleCopyResult {
  bool Ok = true;                    // the folder exists and every file is there
  std::vector<std::string> Missing;  // names the installation lacks
  std::string Error;                 // a failure to create the folder or copy
};

class TExampleFiles {
 public:
  // Folder: where the copies go (tests pass a scratch folder).
  explicit TExampleFiles(std::string Folder = GetExampleFilesFolderName());
  const std::string& ExampleFilesFolderName() const { return FFolder; }
  // "Private/Examples/" + Name.
  static std::string ResExampleFileName(const std::string& Name);
  // Folder + "/" + Name.
  std::string SystemExampleFileName(const std::string& Name) const;
  // Creates the folder with its parents; false (Error set) when it cannot.
  bool CheckExampleFilesFolder(std::string& Error) const;
  // Copies every missing example into the folder.
  TExampleCopyResult CheckExampleFiles() const;

 private:
  std::string FFolder;
};

// The warning shown when some examples could not be copied, naming them.
std::string ExampleCopyWarning(const TExampleCopyResult& Result);

}  // namespace zova
