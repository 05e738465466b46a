#pragma once
// TPrivateFolder: a folder of one owner's own, for files that must not sit
// in a shared folder under a name others can guess (run folders of outside
// programs, scratch copies of sessions, preview pictures). It is made with
// mkdtemp, so it is new (nobody could have placed a link there first) and
// readable by its owner only, and it goes with everything in it when its
// owner does. Move-only.

#include <string>

namespace zova {

// The program's own scratch places: every TPrivateFolder while it lasts, and
// the single files a maker notes here (a pruned tree handed to a run). What
// lies in one of them is the program's, not the user's, so a file made from
// it is proposed in the user's folder. Thread-safe; paths are compared by
// whole folder names after resolving links and "..".
void NoteScratchPlace(const std::string& Path);
void ForgetScratchPlace(const std::string& Path);
// True when Path is a noted place or lies inside one.
bool IsInScratchPlace(const std::string& Path);

class TPrivateFolder {
 public:
  TPrivateFolder() = default;
  // Makes <Parent>/<Prefix>XXXXXX (Parent and the folders above it made as
  // needed); raises EFileError naming Parent when that fails. An empty
  // Parent means the system's temporary folder.
  TPrivateFolder(const std::string& Parent, const std::string& Prefix);
  ~TPrivateFolder() { Remove(); }
  TPrivateFolder(TPrivateFolder&& Other) noexcept;
  TPrivateFolder& operator=(TPrivateFolder&& Other) noexcept;
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  // The folder with "/" at its end; empty when there is none.
  const std::string& Path() const { return FPath; }
  // Path() + Name.
  std::string File(const std::string& Name) const { return FPath + Name; }
  // Removes the folder and its contents now (nothing when there is none).
  void Remove() noexcept;

 private:
  std::string FPath;
};

}  // namespace zova
