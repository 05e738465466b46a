#pragma once
// The Strell launcher: one query ("target") sequence placed on a user tree
// of reference sequences by least squares. The query, read from the active
// data file, is aligned against each reference by the request's aligner,
// its distances to them are added to the references' distance matrix as
// one more taxon, the query is attached to the user tree, and the
// last-taxon placement thread (dist_tree_launchers.h) finds its position.
//
// The aligner of a query against references lives in a module above this
// one, which the program installs at start-up; a run without one stops with
// MsgStrellAlignerNotInstalled. User-interface thread only; every failure is
// shown here and releases the run.

#include <functional>
#include <memory>

namespace zova {

class TProcessPack;
class TSequenceList;
class TStrellAnalysisInfo;

inline constexpr char MsgStrellAlignerNotInstalled[] =
    "Developer error: no aligner of a query against reference sequences is installed";

// The query aligned with each reference, as consecutive pairs, by the
// request's aligner (MUSCLE, MUSCLE profile or ClustalW).
using TStrellAligner = std::function<std::unique_ptr<TSequenceList>(TStrellAnalysisInfo& Info, TProcessPack& Pack)>;
// Installs Aligner (empty uninstalls); returns the previous one.
TStrellAligner SetStrellAligner(TStrellAligner Aligner);

void ProcessStrellSeqCommand(TProcessPack& Pack);

}  // namespace zova
