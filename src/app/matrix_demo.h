#pragma once
// The developer entry of the distance-matrix window (see matrix_demo.cpp):
// p-distances of a FASTA alignment with their standard errors, shown in a
// matrix window.

#include <memory>
#include <string>

namespace zova {

class TD_DisplayMatrix;
class TDisplayMatrixDlg;
class TStringList;

// The pairwise table of FileName's sequences: p-distances over the sites
// where both have a base, their analytical standard errors, the groups of
// Groups ("taxon=group" lines). Raises for a file that cannot be read or
// holds fewer than two sequences.
std::unique_ptr<TD_DisplayMatrix> PDistanceTable(const std::string& FileName, const TStringList& Groups);
// Opens a matrix window over it (GroupsFile may be empty); null, after a
// message, when that fails.
TDisplayMatrixDlg* RunMatrixDemo(const std::string& FileName, const std::string& GroupsFile);

}  // namespace zova
