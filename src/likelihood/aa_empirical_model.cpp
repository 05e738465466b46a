/*
 * Turns amino-acid tables into rate matrices and transition probabilities for protein likelihoods.
 * GetMatrix brings a model's table to exchangeabilities, RateMatrixFrom combines them with the
 * current frequencies FFreq into Q, and ComputeEigenVector decomposes Q into FEigen, from which
 * the probability methods work. A change to FFreq must therefore be followed by
 * ComputeEigenVector, or the probabilities still belong to the old frequencies. The concrete
 * models at the end differ only in the table description they pass to their shared base.
 */
#include "likelihood/aa_empirical_model.h"

#include <cctype>
#include <cmath>
#include <istream>
#include <ostream>
#include <typeinfo>

#include "common/extended_io.h"
#include "common/session_io.h"
#include "common/string_list.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/eigen_probabilities.h"
#include "likelihood/model_info.h"

namespace zova {

namespace {

// The state of an upper- or lower-case letter among the 20 amino acids; -1
// for anything else (B, J, O, U, X, Z, gaps, missing data).
int32_t AminoAcidState(char c) {
  // The cast matters: toupper is undefined for negative values, which a plain char may hold.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int32_t k = 0; k < AAModelNoOfStates; ++k)
    if (AAModelStateOrder[k] == u) return k;
  return -1;
}

const TAAModelTable& PublishedTable(const char* Name) {
  for (const TAAModelTable& t : AAModelTables())
    if (std::string(t.Name) == Name) return t;
  // The name must match a table's name exactly, including case.
  throw EZovaError(std::string("Developer error: no amino-acid table ") + Name);
}

TAAEmpiricalModelInfo Published(const char* Name, const char* Description) {
  const TAAModelTable& t = PublishedTable(Name);
  return {t.Name, Description, t.Table, t.Freq, t.Form};
}

}  // namespace

// ---- TProteinMatrixModel ----

TProteinMatrixModel::TProteinMatrixModel(long double Gamma, bool UseInvar, bool UseFreq, int32_t NoOfRates)
    : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates), FUseFreq(UseFreq) {
  FSeqDataType = TSeqDataType::Protein;
  SetNoOfStates(AAModelNoOfStates);
}

void TProteinMatrixModel::Assign(const TGammaRateVariationModel& Source) {
  if (&Source == this) return;
  TGammaRateVariationModel::Assign(Source);
  const auto* p = dynamic_cast<const TProteinMatrixModel*>(&Source);
  if (!p) return;
  FUseFreq = p->FUseFreq;
  // Another class keeps its own published frequencies.
  if (typeid(*p) == typeid(*this)) FDefaultFreq = p->FDefaultFreq;
  // Q is rebuilt from this object's own table, so assigning a WAG model to a JTT model takes over
  // the settings but keeps the JTT exchangeabilities.
  ComputeEigenVector();
}

// The published lists divided by their sums (Dayhoff's printed list sums
// to 1.0001): the root's distribution is a probability.
void TProteinMatrixModel::SetDefaultFreq() { FFreq.assign(FDefaultFreq.begin(), FDefaultFreq.end()); }

// Takes the first 20 values as they are, without dividing by their sum; further entries are
// ignored.
void TProteinMatrixModel::SetFreqs(const PArrayOfExtended& F) {
  if (F.size() < static_cast<size_t>(AAModelNoOfStates))
    throw EZovaError("Developer error: 20 amino-acid frequencies are needed");
  FFreq.assign(F.begin(), F.begin() + AAModelNoOfStates);
  ComputeEigenVector();
}

// Builds Q[i][j] = S[i][j] * f[j] / c, where c is the sum of f[i] * S[i][j] * f[j]. With a zero
// diagonal in S this makes the mean substitution rate 1, so branch lengths count substitutions per
// site. For S of 1 off the diagonal and all f = 0.05, c is 380 / 400 = 0.95, an entry is 0.05 /
// 0.95 = 0.0526, and the 19 entries of a row sum to 1. Multiplying S by a constant changes
// nothing; c must not be 0.
void TProteinMatrixModel::RateMatrixFrom(const TAAMatrix& S, PMatrixOfExtended& Q) const {
  const int32_t n = AAModelNoOfStates;
  long double c = 0.0L;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      c += FFreq[static_cast<size_t>(i)] * S[static_cast<size_t>(i)][static_cast<size_t>(j)] *
           FFreq[static_cast<size_t>(j)];
  for (int32_t i = 0; i < n; ++i) {
    long double Off = 0.0L;
    for (int32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      Q[i][j] = S[static_cast<size_t>(i)][static_cast<size_t>(j)] * FFreq[static_cast<size_t>(j)] / c;
      Off += Q[i][j];
    }
    // Rows of a rate matrix sum to 0, which makes the rows of the transition matrix sum to 1.
    Q[i][i] = -Off;
  }
}

void TProteinMatrixModel::ComputeEigenVector() {
  PMatrixOfExtended Q(AAModelNoOfStates);
  GetMatrix(Q);
  DecomposeRateMatrix(Q, FFreq, FEigen);
}

// Scales each eigenvalue L to exp(L * T) and transforms back; at T = 0 the factors are all 1,
// which gives the identity. FWorkVector is scratch space shared with ComputeProbWithGamma, so one
// model object must not serve two threads at once.
void TProteinMatrixModel::ComputeProb(PMatrixOfExtended& P, long double T) {
  const PArrayOfExtended& L = FEigen.Values();
  for (size_t k = 0; k < FWorkVector.size(); ++k) FWorkVector[k] = std::exp(L[k] * T);
  EigenProbabilities(FEigen, FWorkVector.data(), 0.0L, P);
}

// Makes the matrices for n branch lengths in one call. Len has a fixed size, so n must not exceed
// MaxGammaCategories.
bool TProteinMatrixModel::ComputeProbBlocks(double* P, const long double* t, int32_t n) {
  std::array<double, MaxGammaCategories> Len;
  for (int32_t k = 0; k < n; ++k) Len[static_cast<size_t>(k)] = static_cast<double>(t[k]);
  FEigen.TransitionMatrices(Len.data(), n, 0.0, P);
  return true;
}

void TProteinMatrixModel::ComputeProbWithGamma(PMatrixOfExtended& P, long double T) {
  const PArrayOfExtended& L = FEigen.Values();
  const long double a = FGamma;
  // The mean of exp(L * r * T) over gamma-distributed rates r with mean 1 and shape a is (1 - L *
  // T / a) to the power -a, taken here through the logarithm. For a = 1 and L * T = -1 it is 0.5,
  // against 0.368 without rate variation. Eigenvalues of a rate matrix are not positive, so for T
  // >= 0 the logarithm's argument is at least 1; a must be above 0.
  for (size_t k = 0; k < FWorkVector.size(); ++k) FWorkVector[k] = std::exp(-a * std::log(1.0L - L[k] * T / a));
  EigenProbabilities(FEigen, FWorkVector.data(), 0.0L, P);
}

void TProteinMatrixModel::SetParamsFromSeqs(const TStringList& Seqs) {
  TGammaRateVariationModel::SetParamsFromSeqs(Seqs);
  if (!FUseFreq) {
    SetDefaultFreq();
  } else {
    // The first sequence sets the number of sites; longer ones are counted only up to it.
    const size_t Len = Seqs.Count() > 0 ? Seqs[0].size() : 0;
    CheckBootTable(static_cast<int64_t>(Len));
    std::array<long double, AAModelNoOfStates> Count{};
    long double N = 0.0L;
    for (size_t i = 1; i <= Len; ++i) {
      // A site of weight 2 adds 2 for each residue in it, and a site of weight 0 is left out.
      const int32_t w = SiteWeight(static_cast<int32_t>(i));
      if (w == 0) continue;
      for (int32_t s = 0; s < Seqs.Count(); ++s) {
        const std::string& q = Seqs[s];
        // Sites are numbered from 1 and characters from 0; a sequence that ends before this site
        // is skipped.
        if (i > q.size()) continue;
        const int32_t k = AminoAcidState(q[i - 1]);
        // Gaps and ambiguous letters add nothing to N, so the frequencies are shares of the
        // recognised residues alone.
        if (k < 0) continue;
        Count[static_cast<size_t>(k)] += w;
        N += w;
      }
    }
    // The base has already refused sequences without any residue; a total
    // of 0 here (residues only at sites of weight 0) keeps the defaults.
    if (N > 0.0L) {
      bool AnyZero = false;
      long double Sum = 0.0L;
      for (size_t k = 0; k < Count.size(); ++k) {
        if (Count[k] == 0.0L) AnyZero = true;
        // An absent residue is given a count of 1, since a frequency of 0 would make its column of
        // Q zero and the residue unreachable. With N = 100 and one residue absent, that one gets
        // 0.01 and Sum becomes 1.01; a residue seen 10 times then ends at 0.1 / 1.01 = 0.099.
        // Without absent residues the sum is already 1 and the division is skipped.
        FFreq[k] = (Count[k] > 0.0L ? Count[k] : 1.0L) / N;
        Sum += FFreq[k];
      }
      if (AnyZero)
        for (long double& f : FFreq) f /= Sum;
    } else {
      SetDefaultFreq();
    }
  }
  ComputeEigenVector();
  FParamsInitialized = true;
}

void TProteinMatrixModel::GetInfo(TModelInfo* MI) const {
  if (!MI) return;
  TGammaRateVariationModel::GetInfo(MI);
  if (FUseFreq) {
    const bool G = FNoOfRates >= 2;
    // Replaces the suffix set by the base class. Fewer than 2 rate categories count as no gamma: 4
    // rates with invariant sites give "+G+I+F", 1 rate without them gives "+F".
    MI->ModelName = G ? (FUseInvar ? "+G+I+F" : "+G+F") : (FUseInvar ? "+I+F" : "+F");
    MI->FullName =
        G ? (FUseInvar ? " (+Gamma +Invar +Freq)" : " (+Gamma +Freq)") : (FUseInvar ? " (+Invar +Freq)" : " (+Freq)");
  }
  MI->DataType = "Protein";
  MI->NoOfSamples = static_cast<uint64_t>(FNoOfSamples);
  // Q is computed afresh, since the model stores only its decomposition.
  PMatrixOfExtended Q(AAModelNoOfStates);
  GetMatrix(Q);
  for (size_t i = 0; i < static_cast<size_t>(AAModelNoOfStates); ++i) {
    MI->Freq[i] = static_cast<double>(FFreq[i]);
    for (size_t j = 0; j < static_cast<size_t>(AAModelNoOfStates); ++j)
      MI->Matrix[i][j] = static_cast<double>(Q[static_cast<int32_t>(i)][j]);
  }
}

std::string TProteinMatrixModel::GetDescription() const {
  return TGammaRateVariationModel::GetDescription() + (FUseFreq ? " +F" : "");
}

// The order of fields must match ReadProteinBlock. The current frequencies are not part of this
// block; ReadFromFile takes them from the gamma block.
void TProteinMatrixModel::WriteToFile(std::ostream& F) const {
  TGammaRateVariationModel::WriteToFile(F);
  session_io::WriteInt32(F, ProteinMatrixModelBlockVersion);
  session_io::WriteBool(F, FUseFreq);
  for (long double f : FDefaultFreq) WriteExtended(F, f);
}

void TProteinMatrixModel::ReadProteinBlock(std::istream& F, bool IsExtended, TProteinBlock& B) const {
  session_io::ReadInt32(F);  // block version; only version 1 exists
  B.UseFreq = session_io::ReadBool(F);
  for (long double& f : B.DefaultFreq) BlockReadExtendedType(F, f, IsExtended);
}

void TProteinMatrixModel::ApplyProteinBlock(const TProteinBlock& B) {
  FUseFreq = B.UseFreq;
  FDefaultFreq = B.DefaultFreq;
}

bool TProteinMatrixModel::ReadFromFile(std::istream& F, bool IsExtended) {
  try {
    // Both blocks are read into locals before any member changes, so a read error in the second
    // one leaves the model as it was.
    TGammaBlock G;
    ReadGammaBlock(F, IsExtended, G);
    TProteinBlock P;
    ReadProteinBlock(F, IsExtended, P);
    // Decompose the stored model first, so that a block whose frequencies
    // cannot be decomposed changes nothing.
    const PArrayOfExtended OldFreq = FFreq;
    const TAAFrequencies OldDefault = FDefaultFreq;
    // Both lists are needed before decomposing: GetMatrix may use the default frequencies, and
    // RateMatrixFrom uses the current ones.
    FFreq = G.Freqs;
    FDefaultFreq = P.DefaultFreq;
    try {
      ComputeEigenVector();
    } catch (...) {
      FFreq = OldFreq;
      FDefaultFreq = OldDefault;
      throw;
    }
    ApplyGammaBlock(std::move(G));
    ApplyProteinBlock(P);
    return true;
  } catch (const std::exception&) {
    // The caller learns only that reading failed; the stream is not put back to where it started.
    return false;
  }
}

// ---- The empirical models ----

TAAEmpiricalModel::TAAEmpiricalModel(const TAAEmpiricalModelInfo& Info, long double Gamma, bool UseInvar, bool UseFreq,
                                     int32_t NoOfRates)
    : TProteinMatrixModel(Gamma, UseInvar, UseFreq, NoOfRates), FInfo(Info) {
  FDefaultFreq = *Info.Freq;
  SetDefaultFreq();
  // Done here and not in the base constructor, where a virtual call to GetMatrix would not reach
  // this class and FInfo would not be set yet.
  ComputeEigenVector();
}

// Undoes the frequency factors held in the table, using the published frequencies and not FFreq.
// Under +F the exchangeabilities thus stay the published ones, and the observed frequencies enter
// only in RateMatrixFrom.
void TAAEmpiricalModel::GetMatrix(PMatrixOfExtended& Q) const {
  const TAAMatrix& T = *FInfo.Table;
  const TAAFrequencies& f = FDefaultFreq;
  TAAMatrix S{};
  for (size_t i = 0; i < S.size(); ++i)
    for (size_t j = 0; j < S.size(); ++j) switch (FInfo.Form) {
        case TAAModelTableForm::Counts:
          // The entry carries both frequencies: 0.01 with f[i] = 0.1 and f[j] = 0.05 gives 2.
          S[i][j] = T[i][j] / (f[i] * f[j]);
          break;
        case TAAModelTableForm::ColumnScaled:
          // Only the target's frequency is in the entry: 0.1 with f[j] = 0.05 gives 2.
          S[i][j] = T[i][j] / f[j];
          break;
        case TAAModelTableForm::Direct:
          S[i][j] = T[i][j];
          break;
      }
  RateMatrixFrom(S, Q);
}

void TAAEmpiricalModel::GetInfo(TModelInfo* MI) const {
  if (!MI) return;
  TProteinMatrixModel::GetInfo(MI);
  // The base call has left just the suffix in ModelName, so it must come first: "WAG" and "+G+F"
  // join to "WAG+G+F".
  MI->ModelName = FInfo.Name + MI->ModelName;
  MI->FullName = FInfo.Description + MI->FullName;
}

namespace {
// Made on first use, so that no model depends on the order of static
// initialisation.
#define ZOVA_AA_PUBLISHED(Fn, Name, Description)                         \
  const TAAEmpiricalModelInfo& Fn() {                                    \
    static const TAAEmpiricalModelInfo I = Published(Name, Description); \
    return I;                                                            \
  }
// The second argument is the key looked up in the published tables. A name that is not there
// throws when the first model of that kind is made, not at start-up.
ZOVA_AA_PUBLISHED(DayhoffInfo, "Dayhoff", "Dayhoff (1978) model")
ZOVA_AA_PUBLISHED(JTTInfo, "JTT", "Jones-Taylor-Thornton (1992) model")
ZOVA_AA_PUBLISHED(MtREV24Info, "mtREV24", "Adachi and Hasegawa (1996) protein-encoded mitochondrial DNA model")
ZOVA_AA_PUBLISHED(CpREVInfo, "cpREV", "Adachi et al. (2000) protein-encoded chloroplast DNA model")
ZOVA_AA_PUBLISHED(RtREVInfo, "rtREV", "Dimmic et al. (2002) reverse transcriptase model")
ZOVA_AA_PUBLISHED(WAGInfo, "WAG", "Whelan-Goldman (2001) WAG model")
ZOVA_AA_PUBLISHED(LGInfo, "LG", "Le-Gascuel (2008) LG model")
#undef ZOVA_AA_PUBLISHED
const TAAEmpiricalModelInfo& PoissonInfo() {
  // Points straight at its matrix and frequencies instead of looking them up by name.
  static const TAAEmpiricalModelInfo I = {"Poisson", "Poisson model", &PoissonMatrix, &PoissonFreq,
                                          TAAModelTableForm::Direct};
  return I;
}
}  // namespace

// Info is a function and is called at construction, which is what triggers the first-use lookup.
#define ZOVA_AA_EMPIRICAL_MODEL_CTOR(Class, Info)                                 \
  Class::Class(long double Gamma, bool UseInvar, bool UseFreq, int32_t NoOfRates) \
      : TAAEmpiricalModel(Info(), Gamma, UseInvar, UseFreq, NoOfRates) {}
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TDayhoffModel, DayhoffInfo)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TJTTModel, JTTInfo)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TmtREV24Model, MtREV24Info)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TcpREVModel, CpREVInfo)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TrtREVModel, RtREVInfo)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TWAGModel, WAGInfo)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TLGModel, LGInfo)
ZOVA_AA_EMPIRICAL_MODEL_CTOR(TPoissonModel, PoissonInfo)
#undef ZOVA_AA_EMPIRICAL_MODEL_CTOR

}  // namespace zova
