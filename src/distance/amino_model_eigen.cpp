/*
 * Builds the eigen system from which transition probabilities of an amino-acid model are computed
 * for any time, and maps distance types to their tables. BuildAminoModelEigen combines a table's
 * exchangeabilities with equilibrium frequencies, scales the rates, and solves a symmetric form of
 * the rate matrix. AminoModelEigen caches the systems that use a table's own frequencies; systems
 * with data frequencies are built by calling BuildAminoModelEigen directly.
 */
#include "distance/amino_model_eigen.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <mutex>
#include <numeric>

namespace zova {

TAminoModelEigen BuildAminoModelEigen(const TAAModelTable& Table, const TAAFrequencies* Freqs) {
  constexpr int n = AAModelNoOfStates;
  const TAAMatrix& T = *Table.Table;
  const TAAFrequencies& f = *Table.Freq;
  // The equilibrium: the data's or the model's frequencies, floored and normalised.
  std::array<long double, n> pi{};
  // The floor gives a residue absent from the data a small positive share, so no state drops out
  // of the model.
  for (int a = 0; a < n; ++a) pi[a] = std::max<long double>(Freqs ? (*Freqs)[a] : f[a], 1e-8L);
  const long double piSum = std::accumulate(pi.begin(), pi.end(), 0.0L);
  for (long double& p : pi) p /= piSum;

  // Exchangeabilities by the table's form.
  std::array<std::array<long double, n>, n> S{};
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      if (a == b) continue;
      switch (Table.Form) {
        case TAAModelTableForm::Counts:
          // Divides by the table's own frequencies f, not by pi, so the exchangeabilities stay the
          // same when the data's frequencies replace the model's.
          S[a][b] = T[a][b] / (f[a] * f[b]);
          break;
        case TAAModelTableForm::ColumnScaled:
          S[a][b] = T[a][b] / f[b];
          break;
        case TAAModelTableForm::Direct:
          S[a][b] = T[a][b];
          break;
      }
    }
  // Mean rate Σ_a π_a Σ_b S_ab π_b, scaled to 0.01 per PAM unit.
  long double rate = 0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) rate += pi[a] * S[a][b] * pi[b];
  // After scaling, t = 1 means 0.01 expected substitutions per site, which is why
  // ComputeMatrixDist multiplies its result by 0.01.
  const long double scale = 0.01L / rate;

  // Π^½ Q Π^-½: off-diagonal S_ab √(π_a π_b), diagonal Q_aa.
  Eigen::Matrix<long double, n, n> A;
  for (int a = 0; a < n; ++a) {
    long double row = 0;
    for (int b = 0; b < n; ++b) {
      if (a == b) continue;
      A(a, b) = scale * S[a][b] * std::sqrt(pi[a] * pi[b]);
      row += scale * S[a][b] * pi[b];
    }
    A(a, a) = -row;
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix<long double, n, n>> solver(A);
  // Eigenvalues ascending: the last is 0; store from 0 downwards.
  TAminoModelEigen result;
  for (int i = 0; i < n; ++i) {
    const int k = n - 1 - i;
    // The stationary eigenvalue is stored as exactly 0, so rounding cannot make its term grow or
    // decay with time.
    result.Eigs[i] = static_cast<double>(i == 0 ? 0.0L : solver.eigenvalues()(k));
    // The stationary vector's sign is free; make row 0 the frequencies.
    long double sign = 1;
    if (i == 0 && solver.eigenvectors()(0, k) < 0) sign = -1;
    // The factor √π_a makes the sum over i of Probs[i][a] Probs[i][b] exp(Eigs[i] t) equal π_a
    // P_ab(t).
    for (int a = 0; a < n; ++a)
      result.Probs[i][a] = static_cast<double>(sign * solver.eigenvectors()(a, k) * std::sqrt(pi[a]));
  }
  return result;
}

namespace {
struct TModelMember {
  TDistType Plain, WithDataFreqs;
  const char* TableName;
};
constexpr TModelMember ModelMembers[] = {
    {gdDayhoff, gdDayhoffPi, "Dayhoff"}, {gdJones, gdJonesPi, "JTT"},  {gdMtRev24, gdMtRev24Pi, "mtREV24"},
    {gdCpRev, gdCpRevPi, "cpREV"},       {gdRtRev, gdRtRevPi, "rtREV"}, {gdWAG, gdWAGPi, "WAG"},
    {gdLG, gdLGPi, "LG"},
};
}  // namespace

const TAAModelTable* AminoModelTable(TDistType Model) {
  for (const TModelMember& m : ModelMembers) {
    if (Model != m.Plain && Model != m.WithDataFreqs) continue;
    for (const TAAModelTable& t : AAModelTables())
      if (std::string_view(t.Name) == m.TableName) return &t;
  }
  return nullptr;
}

bool IsAminoModelWithDataFreqs(TDistType Model) {
  for (const TModelMember& m : ModelMembers)
    if (Model == m.WithDataFreqs) return true;
  return false;
}

std::shared_ptr<const TAminoModelEigen> AminoModelEigen(TDistType Model) {
  const TAAModelTable* table = AminoModelTable(Model);
  if (!table) return nullptr;
  static std::mutex lock;
  static std::array<std::shared_ptr<const TAminoModelEigen>, std::size(ModelMembers)> cache;
  // The search needs no bound, since a non-null table means that Model is in ModelMembers.
  size_t slot = 0;
  while (Model != ModelMembers[slot].Plain && Model != ModelMembers[slot].WithDataFreqs) ++slot;
  std::lock_guard<std::mutex> guard(lock);
  // Built once under the lock. A model and its data-frequency variant share a slot, and both get
  // the system with the table's frequencies.
  if (!cache[slot]) cache[slot] = std::make_shared<const TAminoModelEigen>(BuildAminoModelEigen(*table));
  return cache[slot];
}

}  // namespace zova
