#pragma once
// TQvlLinkerThread: the worker of one Ophrix run. It makes the QVL root
// folder, has the link make the run's folders, picks the input preparer of
// the data source (a folder of FASTA files, or an exporter of the active
// alignment's segments or domains), forwards the link's output to the
// progress window and runs the link. The progress window's Stop ends
// Quorvel (exit code 999) and marks the thread cancelled.
//
// The thread owns its link until the completion handler takes it
// (TakeLink). Made suspended; the caller decides whether it frees itself.

#include <memory>
#include <string>

#include "links/app_link.h"
#include "links/qvl_input_preparers.h"
#include "links/qvl_linker.h"

namespace zova {

inline constexpr char QvlFastaFilesSource[] = "FASTA_FILES";
inline constexpr char QvlSegmentsSource[] = "ALIGNMENT_SEGMENTS";
inline constexpr char QvlDomainsSource[] = "ALIGNMENT_DOMAINS";

class TQvlLinkerThread : public TAppLinkThread {
 public:
  // Source must be QvlFastaFilesSource; FastaDir holds the gene alignments.
  static std::unique_ptr<TQvlLinkerThread> CreateForFastaFiles(const std::string& Source, const std::string& FastaDir);
  // Source must be QvlSegmentsSource or QvlDomainsSource; Export writes the files.
  static std::unique_ptr<TQvlLinkerThread> CreateForExportedData(const std::string& Source, TQvlFastaExporter Export);
  ~TQvlLinkerThread() override;

  TQvlLinker* Link() const { return FLink.get(); }
  std::unique_ptr<TQvlLinker> TakeLink() { return std::move(FLink); }
  // The QVL root folder; the per-user "Private/Ophrix" unless set.
  std::string RootDir;

 protected:
  void Execute() override;

 private:
  explicit TQvlLinkerThread(const std::string& Source);
  std::unique_ptr<IPrepareQvlInputData> GetDataPreparator() const;
  bool RunTargetApplication();
  std::unique_ptr<TQvlLinker> FLink;
  std::string FFastaDir;
  TQvlFastaExporter FExport;
};

}  // namespace zova
