/*
 * Estimates kappa alone, with all four frequencies held at 0.25.
 */
#include "likelihood/k2_model.h"

#include "likelihood/model_info.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"

namespace zova {

void TK2Model::GetInfo(TModelInfo* MI) const { GetConstrainedInfo(MI, "K2", "Kimura (1980) 2-parameter", 1); }

void TK2Model::SetParamsFromSeqs(const TStringList& Seqs) {
  const std::vector<PMatrixOfExtended> M = NeighbourPairTables(*this, Seqs);
  SetFreqs(0.25L, 0.25L, 0.25L, 0.25L);
  Kappa = TamuraStartKappa(M, 0.5L);
  // Runs last because it scores the tables under the frequencies and starting kappa set above.
  RefineKappa(M);
  FParamsInitialized = true;
}

}  // namespace zova
