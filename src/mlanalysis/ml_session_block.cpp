/*
 * Writes and parses the maximum-likelihood block of a tree session as one fixed sequence of
 * fields, so the writer and the parser must change together. Writing first runs the consistency
 * checks on the whole input and then streams the fields. Reading goes through helpers that each
 * consume their own stretch of the stream, and later stretches depend on earlier ones: the block
 * version sizes the clock nodes, the sequences give the taxon count for the trees and prepare the
 * model. Two version numbers steer the parser, the session version passed in and the block version
 * stored as the first field.
 */
#include "mlanalysis/ml_session_block.h"

#include <fmt/format.h>

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/session_io.h"
#include "likelihood/model_factory.h"

namespace zova {

namespace sio = session_io;

namespace {

// Tree records of more taxa than this are taken as damage.
constexpr int32_t MaxBlockTaxa = 1 << 26;

long double ReadBlockReal(std::istream& F, bool IsExtended) {
  long double v = 0.0L;
  BlockReadExtendedType(F, v, IsExtended);
  return v;
}

// The Velocron node setters refuse what is not a finite number; a block
// holding one is refused the same way.
void CheckVelocronNodeValue(long double Value, const char* Field, int32_t Index) {
  if (std::isfinite(Value)) return;
  const bool Rate = std::string_view(Field) == "rate";
  throw EZovaError(fmt::format("{} for node {} is not a valid {} (probably division by zero)", Field, Index,
                               Rate ? "number" : "value"));
}

// Runs before the first byte goes out, so a refusal leaves the stream as it was. A missing initial
// tree, missing clock or empty sampling times are accepted; the sequences, model and likelihood
// tree are required.
void CheckBlockToWrite(const TMLSessionBlockOut& B) {
  if (!B.Seqs || !B.Model || !B.Tree)
    throw EZovaError("Developer error: an ML session block needs its data, model and tree");
  // Code 0 marks a class with no stored number; the parser needs the code to create the model
  // again.
  if (ModelTypeCode(*B.Model) == 0)
    throw EZovaError("The model " + B.Model->GetName() + " cannot be stored in a tree session");
  const int32_t n = B.Seqs->Count();
  const size_t m = n > 0 ? (*B.Seqs)[0].size() : 0;
  for (int32_t i = 1; i < n; ++i)
    if ((*B.Seqs)[i].size() != m)
      throw EZovaError(fmt::format("Developer error: sequence {} has {} sites, but the first has {}", i + 1,
                                   (*B.Seqs)[i].size(), m));
  // The site count is stored as an int32, so a longer sequence could not be described by its own
  // header field.
  if (m > static_cast<size_t>(INT32_MAX)) throw EZovaError("Developer error: too many sites for a tree session");
  auto SameSize = [n](const TTreeData* t) { return !t || t->NoOfOTUs() == n; };
  if (!SameSize(B.Tree) || !SameSize(B.InitTree))
    throw EZovaError(fmt::format("Developer error: a tree of the ML session block is not over its {} taxa", n));
  // A rooted binary tree over n taxa has 2n - 1 nodes: 4 taxa need 7 clock nodes, or none at all.
  if (B.Clock && !B.Clock->Nodes.empty() && B.Clock->Nodes.size() != static_cast<size_t>(2 * n - 1))
    throw EZovaError(fmt::format("Developer error: {} Velocron nodes for {} taxa", B.Clock->Nodes.size(), n));
  if (B.Settings.Version >= 2 && !B.SamplingTimes.empty() && B.SamplingTimes.size() != static_cast<size_t>(n))
    throw EZovaError(fmt::format("Developer error: {} sampling times for {} taxa", B.SamplingTimes.size(), n));
}

// Flags that the session version predates stay empty rather than false, so the caller can tell
// absent from off. At V = 1100, for instance, the outgroup flag is read and the little bootstrap
// flag is not. Reserved fields are read and dropped to keep the stream aligned.
void ReadBlockSettings(std::istream& F, int32_t V, bool Ext, TMLSessionSettings& S) {
  S.Version = sio::ReadInt32(F);
  if (V > 1004) S.NeedsRootByOutgroup = sio::ReadBool(F);
  if (V >= 1207) S.IsLittleBootstrap = sio::ReadBool(F);
  S.FNoOfRates = sio::ReadInt32(F);
  S.FSearchLevel = sio::ReadInt32(F);
  sio::ReadInt32(F);  // reserved
  S.FIsGlobalClock = sio::ReadBool(F);
  S.FGlobalClockLevel = sio::ReadInt32(F);
  S.NoOfClockOTUs = sio::ReadInt32(F);
  ReadBlockReal(F, Ext);  // reserved
}

// The node values in file order with the names the node setters report;
// the last three only from block version 3.
struct TVelocronNodeField {
  long double TVelocronNodeValues::*Value;
  const char* Name;
};
// The array order is the file order, shared by reader and writer. Moving an entry changes the
// format, and the first four must stay first because older block versions stop after them.
constexpr TVelocronNodeField VelocronNodeFields[7] = {
    {&TVelocronNodeValues::rate, "rate"},     {&TVelocronNodeValues::vh, "Vh"},
    {&TVelocronNodeValues::vb, "vb"},         {&TVelocronNodeValues::vr, "vr"},
    {&TVelocronNodeValues::height, "height"}, {&TVelocronNodeValues::maxh, "maxh"},
    {&TVelocronNodeValues::minh, "minh"}};
constexpr size_t VelocronNodeFieldCount(int32_t Version) { return Version >= 3 ? 7 : 4; }

void ReadClockNodes(std::istream& F, bool Ext, int32_t Version, std::vector<TVelocronNodeValues>& Nodes) {
  const int32_t N = sio::ReadInt32(F);
  const size_t Fields = VelocronNodeFieldCount(Version);
  // The last argument is the bytes one node takes: 7 fields of 10 bytes make 70 at block version
  // 3, 4 doubles make 32 before it. This has to pass before the resize below, which would
  // otherwise allocate whatever a damaged count asks for.
  sio::CheckCount(F, "Velocron nodes", N, 2 * static_cast<int64_t>(MaxBlockTaxa) - 1,
                  static_cast<int64_t>(Fields) * (Ext ? 10 : 8));
  Nodes.resize(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i)
    for (size_t k = 0; k < Fields; ++k) {
      long double& v = Nodes[static_cast<size_t>(i)].*VelocronNodeFields[k].Value;
      v = ReadBlockReal(F, Ext);
      CheckVelocronNodeValue(v, VelocronNodeFields[k].Name, i);
    }
}

// n sequences of m bytes each, kept whole: a zero byte is a character of
// the sequence like any other (cutting there would leave sequences of
// unequal lengths).
void ReadBlockSequences(std::istream& F, TStringList& Seqs) {
  const int32_t n = sio::ReadInt32(F);
  const int32_t m = sio::ReadInt32(F);
  // The taxon count is only bounded here, with 0 bytes per item, because the real size depends on
  // m as well and is checked below.
  sio::CheckCount(F, "number of sequences", n, MaxBlockTaxa, 0);
  if (n < 2) sio::RaiseDamaged(fmt::format("{} sequences in an ML block", n));
  if (m < 1) sio::RaiseDamaged(fmt::format("{} sites in an ML block", m));
  // Multiplied in 64 bits: 100000 sequences of 50000 sites are 5000000000 bytes, beyond an int32.
  sio::CheckCount(F, "sequence bytes", static_cast<int64_t>(n) * m, INT64_MAX, 1);
  Seqs.Clear();
  Seqs.Reserve(n);
  std::string s(static_cast<size_t>(m), '\0');
  for (int32_t i = 0; i < n; ++i) {
    sio::ReadBytes(F, s.data(), m);
    Seqs.Add(s);
  }
}

// The model of the stored class. It first takes what only the sequences
// give (site coverage, observed characters), then its stored block, so that
// every stored parameter is used as saved.
std::unique_ptr<TGammaRateVariationModel> ReadBlockModel(std::istream& F, bool Ext, const TStringList& Seqs) {
  auto Model = CreateModelOfTypeCode(sio::ReadInt32(F));
  if (!Model) throw EFileError(MsgFailedToReadModelType);
  Model->SetParamsFromSeqs(Seqs);
  if (!Model->ReadFromFile(F, Ext)) throw EFileError(MsgFailedToReadMLModelData);
  return Model;
}

}  // namespace

// Leaves are nodes 0 to n - 1 and record i describes internal node n + i. With n = 3, records (0,
// 1) and (3, 2) give nodes 0 and 1 the parent 3, nodes 3 and 2 the parent 4, and leave 4 as the
// root that reaches all 5 nodes.
void CheckTreeRecordIsATree(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  const int32_t Nodes = 2 * n - 1;
  std::vector<int32_t> Parent(static_cast<size_t>(Nodes), -1);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    for (int32_t c : {d.des1, d.des2}) {
      // Since the parent is stored within the inner loop, this test also catches a record that
      // names the same child twice.
      if (c < 0 || c >= Nodes || c == n + i || Parent[static_cast<size_t>(c)] >= 0)
        sio::RaiseDamaged(fmt::format("the tree of an ML block is not a tree at node {}", n + i));
      Parent[static_cast<size_t>(c)] = n + i;
    }
  }
  int32_t Root = -1;
  for (int32_t v = n; v < Nodes; ++v)
    if (Parent[static_cast<size_t>(v)] < 0) Root = v;
  // n - 1 nodes with two distinct children each and no node with two
  // parents leave one node without a parent; it must reach every node.
  std::vector<int32_t> Stack{Root};
  int32_t Reached = 0;
  // Parents are unique and the root has none, so no node is pushed twice and the walk ends even on
  // damaged records. With n = 4 and records (2, 3), (6, 0), (5, 1), nodes 5 and 6 are each other's
  // parent; the walk from 4 reaches 3 of 7 nodes and the tree is refused. Without a parentless
  // internal node, Reached stays 0.
  while (Root >= 0 && !Stack.empty()) {
    const int32_t v = Stack.back();
    Stack.pop_back();
    ++Reached;
    if (v < n) continue;
    const TNodeData d = Tree.GetNode(v - n);
    Stack.push_back(d.des1);
    Stack.push_back(d.des2);
  }
  if (Reached != Nodes) sio::RaiseDamaged("the tree of an ML block does not connect all its nodes");
}

// Both flags are always written, an absent one as false, and reals always in extended form, so the
// result must be read with a session version of at least 1207 and extended reals. The block
// version in Settings still decides how many fields a clock node has and whether sampling times
// are stored.
void WriteMLSessionBlock(std::ostream& F, const TMLSessionBlockOut& B) {
  CheckBlockToWrite(B);
  const TMLSessionSettings& S = B.Settings;
  const TStringList& Seqs = *B.Seqs;
  const int32_t n = Seqs.Count();
  const int32_t m = static_cast<int32_t>(n > 0 ? Seqs[0].size() : 0);
  // Stands in for a missing clock, so the code below writes a node count of 0 and four zero
  // factors without a special case.
  static const TVelocronSessionValues NoClock;
  const TVelocronSessionValues& C = B.Clock ? *B.Clock : NoClock;

  sio::WriteInt32(F, S.Version);
  sio::WriteBool(F, S.NeedsRootByOutgroup.value_or(false));
  sio::WriteBool(F, S.IsLittleBootstrap.value_or(false));
  sio::WriteInt32(F, S.FNoOfRates);
  sio::WriteInt32(F, S.FSearchLevel);
  sio::WriteInt32(F, 0);
  sio::WriteBool(F, S.FIsGlobalClock);
  sio::WriteInt32(F, S.FGlobalClockLevel);
  sio::WriteInt32(F, S.NoOfClockOTUs);
  WriteExtended(F, 0.0L);

  sio::WriteInt32(F, static_cast<int32_t>(C.Nodes.size()));
  for (const TVelocronNodeValues& v : C.Nodes)
    for (size_t k = 0; k < VelocronNodeFieldCount(S.Version); ++k) WriteExtended(F, v.*VelocronNodeFields[k].Value);

  sio::WriteInt32(F, n);
  sio::WriteInt32(F, m);
  for (int32_t i = 0; i < n; ++i) sio::WriteBytes(F, Seqs[i].data(), static_cast<size_t>(m));

  sio::WriteInt32(F, ModelTypeCode(*B.Model));
  B.Model->WriteToFile(F);
  B.Tree->WriteToFile(F);

  sio::WriteInt32(F, B.InitTree ? 1 : 0);
  if (B.InitTree) {
    // Precedes the record because the parser needs the flag to construct the tree that then reads
    // it.
    sio::WriteBool(F, B.InitTree->isSE());
    B.InitTree->WriteToFile(F);
  }
  if (S.Version >= 2) {
    sio::WriteInt32(F, static_cast<int32_t>(B.SamplingTimes.size()));
    for (long double t : B.SamplingTimes) WriteExtended(F, t);
  }
  WriteExtended(F, B.LogLikelihood);
  for (long double x : {C.FTimeFactor, C.FLatestTime, C.FMaxTimeFactor, C.FMinTimeFactor}) WriteExtended(F, x);
}

// Everything is gathered in a local result, so an exception at any field discards the parts
// already read.
TMLSessionBlock ReadMLSessionBlock(std::istream& F, int32_t V, bool Ext) {
  const int64_t RealSize = Ext ? 10 : 8;
  TMLSessionBlock B;
  ReadBlockSettings(F, V, Ext, B.Settings);
  if (V >= 602) ReadClockNodes(F, Ext, B.Settings.Version, B.Clock.Nodes);
  ReadBlockSequences(F, B.Seqs);
  const int32_t n = B.Seqs.Count();
  // The node count comes before the taxon count in the stream, so the two can be compared only
  // now. Sessions before 602 have no nodes and pass as empty.
  if (!B.Clock.Nodes.empty() && B.Clock.Nodes.size() != static_cast<size_t>(2 * n - 1))
    sio::RaiseDamaged(fmt::format("{} Velocron nodes for {} taxa", B.Clock.Nodes.size(), n));

  B.Model = ReadBlockModel(F, Ext, B.Seqs);

  // Older tree records carry no presence flags: these presets decide.
  B.Tree = std::make_unique<TTreeData>(n, true, true, false);
  B.Tree->ReadFromFile(F, V);
  CheckTreeRecordIsATree(*B.Tree);

  const int32_t HasInitTree = sio::ReadInt32(F);
  if (HasInitTree != 0 && HasInitTree != 1) sio::RaiseDamaged(fmt::format("initial-tree flag {}", HasInitTree));
  if (HasInitTree == 1) {
    const bool SE = V >= 608 ? sio::ReadBool(F) : false;
    // Uses the flags the likelihood tree has after its own record was read, so that tree must be
    // complete first.
    B.InitTree = std::make_unique<TTreeData>(n, B.Tree->isBLen(), SE, B.Tree->isStats());
    B.InitTree->ReadFromFile(F, V);
    CheckTreeRecordIsATree(*B.InitTree);
  }

  if (B.Settings.Version >= 2) {
    const int32_t Count = sio::ReadInt32(F);
    sio::CheckCount(F, "sampling times", Count, n, RealSize);
    if (Count != 0 && Count != n) sio::RaiseDamaged(fmt::format("{} sampling times for {} taxa", Count, n));
    std::vector<long double> Times(static_cast<size_t>(Count));
    for (long double& t : Times) t = ReadBlockReal(F, Ext);
    // Assigned even for a count of 0: an empty list means a block that stores no times, while no
    // list means a block version below 2.
    B.SamplingTimes = std::move(Times);
  }
  // Left empty for older sessions, so that a missing likelihood is not mistaken for a stored 0.
  if (V >= 605) B.LogLikelihood = ReadBlockReal(F, Ext);
  B.Clock.FTimeFactor = ReadBlockReal(F, Ext);
  B.Clock.FLatestTime = ReadBlockReal(F, Ext);
  B.Clock.FMaxTimeFactor = ReadBlockReal(F, Ext);
  B.Clock.FMinTimeFactor = ReadBlockReal(F, Ext);
  return B;
}

}  // namespace zova
