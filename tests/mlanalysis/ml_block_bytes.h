#pragma once
// ML session blocks built byte by byte from the published layout (not by
// the program's writers), for every session version and block version the
// readers distinguish: three taxa, eight sites, an HKY model, Velocron node
// values and times that are exact binary fractions.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "likelihood/block_bytes.h"

namespace zova::test {

// A real as the block stores it: 10-byte x87 extended (encoded here by hand
// from frexp) or an 8-byte double.
inline void Real(TBlockBytes& b, double v, bool Ext) {
  if (!Ext) {
    b.F64(v);
    return;
  }
  if (v == 0.0) {
    b.Ext(0, 0);
    return;
  }
  int e = 0;
  const double f = std::frexp(std::fabs(v), &e);  // f in [0.5, 1)
  const auto Mantissa = static_cast<uint64_t>(std::ldexp(f, 64));
  b.Ext(Mantissa, static_cast<uint16_t>((v < 0 ? 0x8000 : 0) | (e - 1 + 16383)));
}

struct TBlockSpec {
  int32_t V = 1210;     // session version
  int32_t Version = 4;  // block version
  bool Ext = true;
  std::vector<std::string> Seqs = {"ACGTTGCA", "ACGTTGCC", "ATGTAGCA"};
  int32_t ModelCode = 4;
  int32_t NoOfVelocronNodes = 5;  // 0 or 2n - 1
  int32_t InitTreeFlag = 1;
  bool InitTreeSE = true;
  int32_t SamplingCount = 3;
  double LogLikelihood = -40.5;
};

// Node values of node i: rate i + 1, vh 0.5, vb 0.25, vr 2, height i / 2,
// maxh 4, minh 0.125. Times: factors 2, 1.5, 4, 0.5; tip i sampled at i / 4.
inline constexpr double BlockKappa = 4.0;
inline constexpr double BlockGamma = 0.5;
inline constexpr double BlockInvar = 0.25;
inline const double BlockBLens[4] = {0.125, 0.25, 0.5, 0.0625};
inline const double BlockSEs[4] = {0.0078125, 0.015625, 0.03125, 0.0625};

// Tree record of (0, 1) at node 3 and (3, 2) at node 4 as the readers of
// session version V expect it; before 1202 the record has no presence
// flags and branch lengths, standard errors (when SE) and statistics follow.
inline void TreeRecord(TBlockBytes& b, int32_t V, bool SE) {
  b.F64(0.0).F64(-40.5).F64(0.0);
  b.I32(0).I32(1).I32(3).I32(2);
  if (V > 1201) b.Byte(1);
  for (double x : BlockBLens) b.F64(x);
  if (V > 1201) b.Byte(SE ? 1 : 0);
  if (SE)
    for (double x : BlockSEs) b.F64(x);
  for (int k = 0; k < 4; ++k) b.F64(0.0);  // statistics
  if (V > 605) {
    b.I32(2).F64(1.0).F64(1.0);  // data coverage
    b.I32(5);                    // gene-duplication and speciation flags
    for (int k = 0; k < 5; ++k) b.Byte(0).Byte(0);
  }
  if (V > 700) b.I32(3).Byte(1).Byte(0).Byte(0);
  if (V > 1206) b.Byte(0);
  if (V >= 1209) b.Byte(0);
}

inline void HKYModelBlock(TBlockBytes& b, bool Ext) {
  b.I32(2);                    // gamma block version
  Real(b, 0.0009765625, Ext);  // DeltaL
  b.I32(5);                    // MaxIter
  b.Byte(0);                   // nucleotides
  b.I32(4);                    // rate categories
  for (double r : {0.0625, 0.25, 1.0, 2.6875}) Real(b, r, Ext);
  b.I32(4);
  for (double f : {0.25, 0.125, 0.375, 0.25}) Real(b, f, Ext);  // A T C G
  b.Byte(1);
  Real(b, BlockInvar, Ext);
  b.Byte(1);
  Real(b, BlockGamma, Ext);
  b.I32(2).I64(8).I64(8);  // constant sites, samples, common sites
  b.I32(1);                // HKY block version
  Real(b, BlockKappa, Ext);
}

inline std::string MakeBlock(const TBlockSpec& s) {
  TBlockBytes b;
  const bool x = s.Ext;
  b.I32(s.Version);
  if (s.V > 1004) b.Byte(1);   // root by outgroup
  if (s.V >= 1207) b.Byte(1);  // little bootstrap
  b.I32(3).I32(5).I32(0);      // categories, search level, reserved
  b.Byte(1);                   // global clock
  b.I32(1).I32(3);             // clock level, clock taxa
  Real(b, 0.0, x);
  if (s.V >= 602) {
    b.I32(s.NoOfVelocronNodes);
    for (int i = 0; i < s.NoOfVelocronNodes; ++i) {
      for (double v : {i + 1.0, 0.5, 0.25, 2.0}) Real(b, v, x);
      if (s.Version >= 3)
        for (double v : {i / 2.0, 4.0, 0.125}) Real(b, v, x);
    }
  }
  b.I32(static_cast<int32_t>(s.Seqs.size())).I32(static_cast<int32_t>(s.Seqs[0].size()));
  for (const std::string& q : s.Seqs)
    for (char c : q) b.Byte(static_cast<uint8_t>(c));
  b.I32(s.ModelCode);
  HKYModelBlock(b, x);
  TreeRecord(b, s.V, s.V > 1201 ? false : true);
  b.I32(s.InitTreeFlag);
  if (s.InitTreeFlag == 1) {
    const bool SE = s.V >= 608 && s.InitTreeSE;
    if (s.V >= 608) b.Byte(SE ? 1 : 0);
    TreeRecord(b, s.V, SE);
  }
  if (s.Version >= 2) {
    b.I32(s.SamplingCount);
    for (int i = 0; i < s.SamplingCount; ++i) Real(b, i / 4.0, x);
  }
  if (s.V >= 605) Real(b, s.LogLikelihood, x);
  for (double v : {2.0, 1.5, 4.0, 0.5}) Real(b, v, x);
  return b.Bytes();
}

}  // namespace zova::test
