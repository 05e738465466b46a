#pragma once
// How the rest of the program reaches the alignment explorer with a file:
// the main window's roads (File > Open with "Align", a FASTA file opened to
// align, an alignment session named on the command line, dropped or handed
// over by a second launch), its Align menu (Edit/Build Alignment, Open Saved
// Alignment Session) and the data readers when an alignment session is
// opened as active data. The program installs the explorer's window as the
// opener at start-up. The default opens no window: the window roads show
// MsgAlignmentExplorerNotInstalled (a run that gets there skipped the
// set-up), and an alignment session opened as data is read and handed to
// the analyses directly, as the explorer's Phylogenetic Analysis would.
//
// Main thread only.

#include <string>

namespace zova {

inline constexpr char MsgAlignmentExplorerNotInstalled[] = "Developer error: no Alignment Explorer window is installed";

class IAlignmentExplorerOpener {
 public:
  virtual ~IAlignmentExplorerOpener() = default;
  // Opens FileName in the explorer in place of its data (the explorer asks
  // to save unsaved work first); false when nothing was opened (the explorer
  // has said why).
  virtual bool ShowAlignmentFromFile(const std::string& FileName);
  // Edit/Build Alignment: the explorer asks for a new alignment's data type.
  virtual void ShowNewAlignment();
  // Open Saved Alignment Session: the explorer's session file dialog.
  virtual void OpenAlignmentSessionDialog();
  // Reads an alignment session into the explorer and makes it the active
  // data (Phylogenetic Analysis); true when it became the active data.
  // Damaged sessions raise EFileError with the reason.
  virtual bool OpenSessionAsActiveData(const std::string& FileName);
};

// The installed opener; never null (the default until one is installed).
IAlignmentExplorerOpener& AlignmentExplorerOpener();
// Installs Impl (not owned; null restores the default); returns the previous one.
IAlignmentExplorerOpener* SetAlignmentExplorerOpener(IAlignmentExplorerOpener* Impl);

}  // namespace zova
