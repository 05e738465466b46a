#pragma once
// The header row of the alignment grid: for each site, whether it is
// conserved, or the strict or majority consensus character. The computation
// is plain and can run on any thread; TAlignGrid runs it in the background.

#include <cstdint>
#include <string>

#include "data/sequence_list.h"

namespace zova {

enum TFixedRowStyle : uint8_t { frConserved, frStrictConsensus, frMajorityConsensus };

// Writes the header characters of sites First..Last (1-based, inclusive) into
// Header[First - 1 .. Last - 1] (Header must be that long). A row takes part at
// a site it reaches; characters are compared in upper case. frConserved gives
// '*' or '\0'. Works site block by site block, rows outer, so the rows are read
// in order.
void ComputeHeaderSites(const TSequenceList& Rows, bool IsDNA, TFixedRowStyle Style, int64_t First, int64_t Last,
                        std::string& Header);

// The computation the raw FASTA loader uses for its first header, installed by
// InstallAlignmentSiteHeaderFunc (conservation style, cancellable).
void InstallAlignmentSiteHeaderFunc();

}  // namespace zova
