#pragma once
// Tree sessions that hold every kind of record a session can (subtree and
// group attributes with brackets, captions, markers and a compressed
// cluster; a distance matrix; a likelihood analyzer; parsimony rows; a time
// tree), and the reading of a session file followed by the drawing of every
// tree it gave, as a user's window would draw it. The session limit tests and
// the session fuzz target share them.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_data.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/treedraw_test_support.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova::test {

struct TTreeSessionSeed {
  std::string Name;
  std::string Bytes;
};

inline std::string SavedSession(TTreeViewModel& Model, const std::string& File) {
  std::string msg;
  if (!Model.SaveSession(File, msg)) throw EZovaError("the seed session was not saved: " + msg);
  return FileBytes(File);
}

// Five taxa with a bracketed, captioned subtree, a compressed cluster, a
// group and taxon markers.
inline std::string AttributedSession(const std::string& File) {
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  if (!list->ImportFromNewick("((A:1,B:2):1,(C:1,(D:2,E:1):1):2);")) throw EZovaError("seed tree");
  std::string err;
  if (!a.Model.ImportTreeList(std::move(list), "five.nwk", err)) throw EZovaError(err);
  TTreeBoxDrawing& box = a.Ori;
  TNodeAttrib bracket;
  bracket.Caption = "Clade";
  bracket.ShowCaption = true;
  bracket.ShowBracket = true;
  bracket.BracketStyle = brsSquare;
  bracket.SetBracketLineWidth(2);
  box.SetSubtreeAttrib(bracket, NodeByName(box, "A")->Anc->Index);
  TNodeAttrib compressed;
  compressed.Caption = "DE";
  compressed.ShowCaption = true;
  compressed.ManualCompressed = true;
  compressed.Marker = TNodeMarker{msFilledCircle, 0x00FF00};
  compressed.ShowTaxonMarker = true;
  box.SetSubtreeAttrib(compressed, NodeByName(box, "D")->Anc->Index);
  box.SetMarker(3, TNodeMarker{msOpenSquare, 0x0000FF});
  box.SetOutgroup(1, true);
  return SavedSession(a.Model, File);
}

inline std::string DistanceSession(const std::string& File) {
  TTestExplorer a;
  a.Model.SetData(NJResult());
  return SavedSession(a.Model, File);
}

inline std::string LikelihoodSession(const std::string& File) {
  TStringList seqs;
  TTestExplorer a;
  a.Model.SetData(MLResult(seqs));
  return SavedSession(a.Model, File);
}

inline std::string ParsimonySession(const std::string& File) {
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  if (!list->ImportFromNewick("((A,B),(C,(D,E)));")) throw EZovaError("seed tree");
  std::string err;
  if (!a.Model.ImportTreeList(std::move(list), "five.nwk", err)) throw EZovaError(err);
  TParsimTextMaps maps({"ACGTA", "ACGTT", "AGGTA", "TGGCA", "TGGCN"}, false);
  auto info = std::make_unique<TComputeParsimInfo>();
  info->SetNucData(true);
  info->NoOfSites = 5;
  info->SetSeqs(maps.Rows());
  a.Model.SetAncStateData(std::move(info));
  return SavedSession(a.Model, File);
}

inline std::string TimeTreeSession(const std::string& File) {
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  if (!list->ImportFromNewick("((((A:1,B:1):1,C:2):1,D:3):1,(O1:0.5,O2:0.5):3.5);")) throw EZovaError("seed tree");
  std::string err;
  if (!a.Model.ImportTreeList(std::move(list), "t.nwk", err)) throw EZovaError(err);
  a.Ori.SetOutgroup(a.Ori.FindNodeId("O1"), true);
  a.Ori.SetOutgroup(a.Ori.FindNodeId("O2"), true);
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "A";
  c->NodeB = "D";
  c->SetCalibrationCategory(ccFixedTime);
  c->SetMinTime(30);
  c->SetMaxTime(30);
  if (!a.Ori.FinalizeCalibration(*c)) throw EZovaError("seed calibration");
  calibrations.Add(std::move(c));
  a.Model.ComputeDivizezo(&calibrations);
  return SavedSession(a.Model, File);
}

// The seed sessions, written in Dir on the way.
inline std::vector<TTreeSessionSeed> TreeSessionSeeds(const TTempDir& Dir) {
  return {{"attributes", AttributedSession(Dir / "attributes.ztsx")},
          {"distances", DistanceSession(Dir / "distances.ztsx")},
          {"likelihood", LikelihoodSession(Dir / "likelihood.ztsx")},
          {"parsimony", ParsimonySession(Dir / "parsimony.ztsx")},
          {"time tree", TimeTreeSession(Dir / "time.ztsx")}};
}

struct TSessionOutcome {
  bool Read = false;
  std::string Message;      // of a refusal
  bool OwnMessage = false;  // the refusal names what is damaged in the program's words
  std::string Drawn;        // what a drawing of a read session got wrong; empty when nothing
};

// A refusal's message is the program's own: no text of the standard library
// (a fault that escaped unchecked) and not empty. What it quotes of the file
// ("...") is left out: that may hold anything.
inline bool IsOwnMessage(const std::string& Msg) {
  if (Msg.empty()) return false;
  std::string own;
  bool quoted = false;
  for (const char c : Msg) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c != '"') own += c;
  }
  for (const char* sign : {"basic_string", "vector::", "_M_", "std::", "bad_alloc", "stoi", "stol", "bad_array"})
    if (own.find(sign) != std::string::npos) return false;
  return true;
}

// Lays out and draws a box that holds a tree as the window would (the whole
// box painted once); what came out absurd, or empty.
inline std::string DrawBox(TTreeBoxDrawing& Box) {
  if (Box.NoOfOTUs() == 0) return {};
  std::vector<TRecordedCall> calls;
  Box.InstallRenderer(tdtCanvas, std::make_unique<TRecordingRenderer>(&calls));
  Box.Refresh();
  // No honest layout of a few taxa comes near these sizes; a value that
  // overflowed on the way does.
  constexpr int32_t Sane = 1 << 28;
  const int32_t w = Box.BoxWidth();
  const int32_t h = Box.BoxHeight();
  if (w < 0 || h < 0 || w > Sane || h > Sane) return "a box of " + std::to_string(w) + " x " + std::to_string(h);
  Box.SetClientSize(std::max(w, 1), std::max(h, 1));
  Box.Canvas().ClipRect = TRect{0, 0, std::max(w, 1), std::max(h, 1)};
  Box.DrawTree();
  return {};
}

// Reads File into a fresh window model, then draws every tree it holds.
inline TSessionOutcome ReadAndDrawTreeSession(const std::string& File) {
  TSessionOutcome o;
  // A damaged species-name record is shown and the read goes on.
  TScopedRecordingDialogs dialogs;
  TTestExplorer x;
  try {
    x.Model.RetrieveSession(File);
  } catch (const EZovaError& e) {
    o.Message = e.what();
    o.OwnMessage = IsOwnMessage(o.Message);
    return o;
  } catch (const std::exception& e) {
    o.Message = std::string("not the program's own error: ") + e.what();
    return o;
  }
  o.Read = true;
  for (TTreeBoxDrawing* box : {&x.Ori, &x.Boot, &x.Velocron}) {
    try {
      o.Drawn = DrawBox(*box);
    } catch (const std::exception& e) {
      o.Drawn = std::string("drawing a read session raised: ") + e.what();
    }
    if (!o.Drawn.empty()) break;
  }
  return o;
}

}  // namespace zova::test
