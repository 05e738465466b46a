#pragma once
// The published empirical amino-acid replacement tables (Dayhoff, JTT,
// mtREV24, cpREV, rtREV, WAG, LG) with their default equilibrium
// frequencies: data only, shared by the distance and the likelihood modules,
// which build their rate matrices from them.
//
// State order: rows, columns and frequencies follow the likelihood engine's
// amino-acid order A R N D C Q E G H I L K M F P S T W Y V (state 0 to 19,
// AAModelStateOrder); a module with another residue order maps its states
// through that string.
//
// Every table is the full 20 x 20 square (row i, column j; diagonal 0) in one
// of the forms of TAAModelTableForm; with f the table's default frequencies
// the exchangeability is S_ij = T_ij / (f_i f_j) for counts, T_ij / f_j for
// column-scaled tables and T_ij for direct ones. The frequencies are kept as
// published (<Name>PublishedFreq), whose sums differ from 1 by the rounding of
// the publication (Dayhoff 1.0001, WAG 0.9999999, LG 1.000001), and divided
// once by that sum (<Name>Freq): the models and distances use the latter, a
// stationary distribution that is a probability (the printed Dayhoff list
// would raise every log likelihood by ln 1.0001 a site). The scale of f in
// the exchangeabilities of a counts table is the same for every pair, and
// the rate matrix's normalisation takes it out.
//
// Constant data; safe to read from any thread.

#include <array>

namespace zova {

inline constexpr char AAModelStateOrder[] = "ARNDCQEGHILKMFPSTWYV";
inline constexpr int AAModelNoOfStates = 20;

using TAAMatrix = std::array<std::array<long double, AAModelNoOfStates>, AAModelNoOfStates>;
using TAAFrequencies = std::array<long double, AAModelNoOfStates>;

enum class TAAModelTableForm {
  Counts,        // accepted point mutations: S_ij = T_ij / (f_i f_j)
  ColumnScaled,  // rates with the frequencies folded into the columns: S_ij = T_ij / f_j
  Direct         // exchangeabilities: S_ij = T_ij
};

extern const TAAMatrix DayhoffMatrix;
extern const TAAFrequencies DayhoffFreq, DayhoffPublishedFreq;
extern const TAAMatrix JTTMatrix;
extern const TAAFrequencies JTTFreq, JTTPublishedFreq;
extern const TAAMatrix mtREV24Matrix;
extern const TAAFrequencies mtREV24Freq, mtREV24PublishedFreq;
extern const TAAMatrix cpREVMatrix;
extern const TAAFrequencies cpREVFreq, cpREVPublishedFreq;
extern const TAAMatrix rtREVMatrix;
extern const TAAFrequencies rtREVFreq, rtREVPublishedFreq;
extern const TAAMatrix WAGMatrix;
extern const TAAFrequencies WAGFreq, WAGPublishedFreq;
extern const TAAMatrix LGMatrix;
extern const TAAFrequencies LGFreq, LGPublishedFreq;
// The Poisson (equal-rates) model: 1 for every pair of different amino
// acids, frequencies 0.05 each; an exchangeability table (direct form).
extern const TAAMatrix PoissonMatrix;
extern const TAAFrequencies PoissonFreq;

// One table with its short model name and form.
struct TAAModelTable {
  const char* Name;  // "Dayhoff", "JTT", "mtREV24", "cpREV", "rtREV", "WAG", "LG"
  TAAModelTableForm Form;
  const TAAMatrix* Table;
  const TAAFrequencies* Freq;           // summing to 1
  const TAAFrequencies* PublishedFreq;  // as printed
};

// The seven published tables in the order above (without Poisson).
const std::array<TAAModelTable, 7>& AAModelTables();

}  // namespace zova
