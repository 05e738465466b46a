#pragma once
// The maximum-likelihood block of a tree session file: what it holds, its
// writer and its parser. The analyzer (ml_analyzer_session.cpp) gathers the
// pieces for the writer and builds its likelihood tree from what the parser
// returns; the layout lives only here.
//
// Layout, all little-endian: block version (int32); root by outgroup (byte,
// read when V > 1004); little bootstrap (byte, V >= 1207); gamma categories,
// search level, reserved 0 (int32 each); global clock (byte); clock level,
// clock taxa (int32); reserved real 0; V >= 602: node count N and per node
// rate, vh, vb, vr (and height, maxh, minh when the block version is 3 or
// more); n, m (int32) and n x m sequence bytes; model type code (int32) and
// the model's own block; the likelihood tree's tree record; initial tree
// present (int32 0/1), V >= 608 its standard-error flag (byte), its tree
// record; block version >= 2: sampling-time count (0 or n) and the times;
// V >= 605: log likelihood; time factor, latest time, maximum and minimum
// time factors. V is the session version the reader is given; this program
// writes 1210 and 10-byte reals. A reader takes 8-byte doubles instead when
// the file's platform stored them.
//
// Reading is all or nothing: every count is checked against the bytes left
// before anything is allocated, and a damaged block raises before the caller
// installs any of it. Failures: EFileError "failed to read model type" (a
// code that names no model class), "failed to read ML model data" (the
// model's block refused), the session readers' "Damaged session data: ..."
// messages, and the Velocron node setters' messages for a stored value that
// is not a finite number.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/string_list.h"
#include "likelihood/gamma_model.h"
#include "trees/tree_data.h"

namespace zova {

inline constexpr char MsgFailedToReadModelType[] = "failed to read model type";
inline constexpr char MsgFailedToReadMLModelData[] = "failed to read ML model data";

// The values one Velocron node keeps in the block (height, maxh and minh
// only from block version 3).
struct TVelocronNodeValues {
  long double rate = 0.0L;
  long double vh = 0.0L;
  long double vb = 0.0L;
  long double vr = 0.0L;
  long double height = 0.0L;
  long double maxh = 0.0L;
  long double minh = 0.0L;
};

// The clock-tree state of the likelihood tree that the block stores: no
// nodes, or one per node of the tree (2n - 1), and the time factors.
struct TVelocronSessionValues {
  std::vector<TVelocronNodeValues> Nodes;
  long double FTimeFactor = 0.0L;
  long double FLatestTime = 0.0L;
  long double FMaxTimeFactor = 0.0L;
  long double FMinTimeFactor = 0.0L;
};

// The analyzer's settings in the block. The two flags are absent in blocks
// of older session versions; the analyzer then keeps its own.
struct TMLSessionSettings {
  int32_t Version = 0;  // the block's first field
  std::optional<bool> NeedsRootByOutgroup;
  std::optional<bool> IsLittleBootstrap;
  int32_t FNoOfRates = 5;
  int32_t FSearchLevel = 2;
  bool FIsGlobalClock = false;
  int32_t FGlobalClockLevel = 2;
  int32_t NoOfClockOTUs = 0;
};

// What the writer is given; nothing is owned.
struct TMLSessionBlockOut {
  TMLSessionSettings Settings;
  const TVelocronSessionValues* Clock = nullptr;  // null: no clock nodes, factors 0
  const TStringList* Seqs = nullptr;
  const TGammaRateVariationModel* Model = nullptr;
  const TTreeData* Tree = nullptr;  // the likelihood tree's record
  const TTreeData* InitTree = nullptr;
  std::span<const long double> SamplingTimes;
  long double LogLikelihood = 0.0L;
};

// What the parser returns: everything of one block, the model already
// holding its stored parameters (and the site counts of the sequences).
struct TMLSessionBlock {
  TMLSessionSettings Settings;
  TVelocronSessionValues Clock;
  TStringList Seqs;
  std::unique_ptr<TGammaRateVariationModel> Model;
  std::unique_ptr<TTreeData> Tree;
  std::unique_ptr<TTreeData> InitTree;
  // Present only for block versions 2 and later.
  std::optional<std::vector<long double>> SamplingTimes;
  // Present only for session versions 605 and later.
  std::optional<long double> LogLikelihood;
};

// Checks first, then writes: raises EZovaError, with nothing written, for a
// model class without a type code, sequences of unequal lengths, a tree of
// another size, clock nodes or sampling times not one per node or taxon.
// Write failures raise EFileError.
void WriteMLSessionBlock(std::ostream& F, const TMLSessionBlockOut& Block);

// Parses a block at the stream's position (see the header comment).
TMLSessionBlock ReadMLSessionBlock(std::istream& F, int32_t SessionVersion, bool RealsAreExtended);

// Raises "Damaged session data: ..." unless Tree's node records make one
// rooted binary tree over its 2n - 1 nodes.
void CheckTreeRecordIsATree(const TTreeData& Tree);

}  // namespace zova
