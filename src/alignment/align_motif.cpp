/*
 * Compares a motif with sequence text and searches a row for it forwards, backwards or around one
 * site. The searches rest on MotifMatchesAt, which upper-cases the text and asks MotifCharMatches
 * about each position. When the two directional searches skip gaps, GapFreeWindow first gathers as
 * many non-gap characters as the motif has, so a hit can span more columns than the motif is long.
 */
#include "alignment/align_motif.h"

#include <array>

namespace zova {
namespace {

char Up(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// The sequence characters each nucleotide motif code matches.
const char* NucleotideSet(char P) {
  // Each set also holds the ambiguity codes it fully contains: B accepts K, S and Y, but not N,
  // which may stand for A. A, C and G take the default and are compared directly.
  switch (P) {
    case 'T': return "TU";
    case 'U': return "UT";
    case 'R': return "AGR";
    case 'Y': return "CTUY";
    case 'M': return "ACM";
    case 'K': return "GTUK";
    case 'S': return "CGS";
    case 'W': return "ATUW";
    case 'B': return "CGTUKSYB";
    case 'D': return "AGTUKRWD";
    case 'H': return "ACTUMWYH";
    case 'V': return "ACGMRSV";
    default: return nullptr;
  }
}

// The gap-free window of L characters starting at Site (1-based), or false
// when the row runs out first.
bool GapFreeWindow(const std::string& Row, int32_t Site, size_t L, std::string& Window) {
  Window.clear();
  for (size_t k = static_cast<size_t>(Site - 1); k < Row.size() && Window.size() < L; ++k)
    if (Row[k] != '-') Window.push_back(Row[k]);
  return Window.size() == L;
}

}  // namespace

bool MotifCharMatches(char P, char T, bool IsDNA) {
  // The wildcards, X for protein and N for nucleotides, accept any character, even '-' when gaps
  // are taken literally.
  if (!IsDNA) return P == 'X' || P == T;
  if (P == 'N') return true;
  if (const char* set = NucleotideSet(P)) {
    for (const char* c = set; *c; ++c)
      if (*c == T) return true;
    return false;
  }
  return P == T;
}

bool MotifMatchesAt(const std::string& Motif, std::string_view Text, bool IsDNA) {
  // An empty motif matches nowhere rather than everywhere.
  if (Motif.empty() || Text.size() < Motif.size()) return false;
  for (size_t i = 0; i < Motif.size(); ++i)
    if (!MotifCharMatches(Motif[i], Up(Text[i]), IsDNA)) return false;
  return true;
}

int32_t MotifFindFrom(const std::string& Motif, const std::string& Row, int32_t First, bool IsDNA, bool LiteralGaps) {
  const auto L = static_cast<int32_t>(Motif.size());
  const auto n = static_cast<int32_t>(Row.size());
  if (L == 0 || First < 1 || n - First + 1 < L) return 0;
  std::string window;
  // With gaps skipped, row A--CG holds ACG at site 1. A start on a gap is passed over; otherwise
  // -ACG would give the site of the gap instead of that of the A.
  for (int32_t i = First; i <= n - L + 1; ++i) {
    if (LiteralGaps) {
      if (MotifMatchesAt(Motif, std::string_view(Row).substr(static_cast<size_t>(i - 1), static_cast<size_t>(L)), IsDNA))
        return i;
    } else if (Row[static_cast<size_t>(i - 1)] != '-' && GapFreeWindow(Row, i, static_cast<size_t>(L), window) &&
               MotifMatchesAt(Motif, window, IsDNA)) {
      return i;
    }
  }
  return 0;
}

int32_t MotifFindBackFrom(const std::string& Motif, const std::string& Row, int32_t From, bool IsDNA,
                          bool LiteralGaps) {
  const auto L = static_cast<int32_t>(Motif.size());
  const auto n = static_cast<int32_t>(Row.size());
  if (L == 0 || From <= 0) return 0;
  std::string window;
  // A start beyond the row is pulled back to its end. Starts too close to the end are tried as
  // well, and fail the length test or find no full window.
  for (int32_t i = std::min(From, n); i >= 1; --i) {
    if (LiteralGaps) {
      if (i + L - 1 <= n &&
          MotifMatchesAt(Motif, std::string_view(Row).substr(static_cast<size_t>(i - 1), static_cast<size_t>(L)), IsDNA))
        return i;
    } else if (Row[static_cast<size_t>(i - 1)] != '-' && GapFreeWindow(Row, i, static_cast<size_t>(L), window) &&
               MotifMatchesAt(Motif, window, IsDNA)) {
      return i;
    }
  }
  return 0;
}

bool MotifCoversSite(const std::string& Motif, const std::string& Row, int32_t Site, bool IsDNA) {
  const auto L = static_cast<int32_t>(Motif.size());
  const auto n = static_cast<int32_t>(Row.size());
  if (L == 0 || Site < 1 || Site > n) return false;
  std::string s;
  if (Motif.find('-') == std::string::npos) {
    std::string before;
    for (int32_t k = Site; k >= 1 && static_cast<int32_t>(before.size()) < L; --k)
      if (Row[static_cast<size_t>(k - 1)] != '-') before.push_back(Row[static_cast<size_t>(k - 1)]);
    if (Row[static_cast<size_t>(Site - 1)] == '-' && static_cast<int32_t>(before.size()) == L) return false;
    // The characters were gathered leftwards from Site, so they are reversed into reading order.
    s.assign(before.rbegin(), before.rend());
    int32_t after = 0;
    // With L - 1 characters at most after Site, a letter at Site lies in every window of L taken
    // from s: for L = 3, s has up to 5 characters and Site's is third at the latest.
    for (int32_t k = Site + 1; k <= n && after < L - 1; ++k)
      if (Row[static_cast<size_t>(k - 1)] != '-') {
        s.push_back(Row[static_cast<size_t>(k - 1)]);
        ++after;
      }
  } else {
    // A motif with gaps is compared with the columns as they stand: Site 5 with L = 3 takes
    // columns 3 to 7, clipped to the row.
    const int32_t from = Site < L ? 1 : Site - L + 1;
    const int32_t to = std::min(n, Site + L - 1);
    s = Row.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
  }
  for (int32_t k = 0; k + L <= static_cast<int32_t>(s.size()); ++k)
    if (MotifMatchesAt(Motif, std::string_view(s).substr(static_cast<size_t>(k), static_cast<size_t>(L)), IsDNA))
      return true;
  return false;
}

}  // namespace zova
