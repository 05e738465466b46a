#pragma once
// Eigen systems of the empirical amino-acid models for the maximum-likelihood
// distances. For a model with rate matrix Q scaled to one PAM unit (0.01
// expected substitutions per site) the system holds the eigenvalues λ0 = 0 >
// λ1 >= ... >= λ19 and a 20 x 20 array V (row i, column a, matrix order
// A R N D C Q E G H I L K M F P S T W Y V) with
//   π_a P_ab(t) = Σ_i V[i][a] V[i][b] exp(λ_i t)      (t in PAM units),
// row 0 holding the equilibrium frequencies and Σ_i V[i][a]² = π_a.
//
// The systems are derived from the published tables of common/aa_model_tables.h
// (one table module serves the distance and the likelihood engines): the
// exchangeabilities S of the table's form, Q_ab = S_ab π_b, made symmetric as
// Π^½ Q Π^-½ and decomposed. "+F" models use the data's frequencies in place
// of the model's. The model systems are built once and shared (thread safe).

#include <array>
#include <memory>

#include "common/aa_model_tables.h"
#include "common/dist_type.h"

namespace zova {

struct TAminoModelEigen {
  std::array<double, 20> Eigs{};
  std::array<std::array<double, 20>, 20> Probs{};  // V[i][a]
};

// Residue code (A 0, C 1, ... Y 19 alphabetical by one-letter code) to matrix index.
inline constexpr std::array<int, 20> ResidueToModelIndex = {0, 4, 3, 6, 13, 7, 8, 9, 11, 10,
                                                            12, 2, 14, 5, 1, 15, 16, 19, 17, 18};

// The system of Table with frequencies Freqs (matrix order; normalised to sum
// 1 here); null Freqs takes the table's own. Frequencies below 1e-8 are
// raised to it, so residues absent from the data keep the system defined.
TAminoModelEigen BuildAminoModelEigen(const TAAModelTable& Table, const TAAFrequencies* Freqs = nullptr);

// The published table behind a model member (gdDayhoff and gdDayhoffPi give
// Dayhoff, and so on); null for members that are no empirical model.
const TAAModelTable* AminoModelTable(TDistType Model);
// Whether Model takes its frequencies from the data ("+F").
bool IsAminoModelWithDataFreqs(TDistType Model);
// The shared system of a model member with the table's frequencies; null as above.
std::shared_ptr<const TAminoModelEigen> AminoModelEigen(TDistType Model);

}  // namespace zova
