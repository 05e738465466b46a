#pragma once
// TCustomDivizezoDrawing: the time-tree box without its window. It shows a
// time tree estimated with little bootstraps: a tree box whose tree is drawn
// on a time axis (branch lengths in time units, the tips level), with each
// inner node's time written beside it and the range of that time over the
// replicates as its error bar. The times and ranges come from the time tree
// (TLittleBootstrapsDivizezo), which the box owns; the box computes none.
// The Qt box (ui/custom_divizezo_box.h) puts it into the scroll-box control.
//
// The box's record in a tree session file is the tree box record followed by
// the time tree's own record. The time tree's record is read by the reader
// installed with SetLittleBootstrapsReader; without one, reading the record
// fails (false) and the tree box part stays loaded. User-interface thread only.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "treedraw/tree_box.h"

namespace zova {

class TCalibrations;
class TStringList;
class TTreeData;

// What the time-tree box uses of a little-bootstraps time tree. Node ids are
// 0-based (the box's node i is the time tree's node i-1). Times are
// divergence times while calibrations are attached, relative times otherwise.
class TLittleBootstrapsDivizezo {
 public:
  virtual ~TLittleBootstrapsDivizezo() = default;
  virtual double DivTime(int32_t NodeId) const = 0;
  virtual double MinTime(int32_t NodeId) const = 0;
  virtual double MaxTime(int32_t NodeId) const = 0;
  // err0: the node's largest relative time less its relative time; err1: its
  // relative time less its smallest (relative times also when calibrated).
  virtual void ErrorBarHeight(int32_t NodeId, double& err0, double& err1) const = 0;
  // The time of the root's descendant that is not the outgroup.
  virtual double GetIngroupRootDivTime() const = 0;
  // A calibration list is attached and holds a calibration.
  virtual bool HasCalibrations() const = 0;
  // Attaches the list by reference (null detaches it).
  virtual void SetCalibrations(TCalibrations* Calibrations) = 0;
  // The ingroup part of the tree, ended by ";", with lengths from divergence
  // times when UseDivTimes, from relative times otherwise.
  virtual std::string GetNewickNoOutgroup(bool UseDivTimes) const = 0;
  // Appends the time tree's session record; false when it cannot.
  virtual bool SaveToSessionFile(std::ostream& F) const = 0;
  // The number of taxa (0 before the times are estimated).
  virtual int32_t GetNumOtus() const = 0;
  // The time tree over GetNumOtus() taxa, its branch lengths from its
  // times; raises before the times are estimated.
  virtual void GetTreeData(TTreeData& Tree) const = 0;
  // Divergence time per unit of relative time; 0 or less when the time
  // tree gives none.
  virtual double TimeFactor() const = 0;
};

// Reads a time tree's session record at F's position; raises on failure.
// ExtendedCompatible: the file's 10-byte extended values can be taken as they are.
using TLittleBootstrapsReader = std::function<std::unique_ptr<TLittleBootstrapsDivizezo>(
    std::istream& F, int32_t SessionVersion, bool ExtendedCompatible, int32_t NoOfOtus, const TStringList& OtuNames)>;

// Installs the reader of time-tree records (an empty one removes it).
void SetLittleBootstrapsReader(TLittleBootstrapsReader Reader);

inline constexpr char MsgSaveCustomDivizezoBoxFailed[] = "failed to save TCustomDivizezoBox to session file";
// What a false ReadFromFile means to the user.
inline constexpr char MsgReadCustomDivizezoBoxFailed[] = "Failed to read TCustomDivizezoBox";

class TCustomDivizezoDrawing : public TTreeBoxDrawing {
 public:
  // LbsTree may be null when the time tree comes from a session record.
  explicit TCustomDivizezoDrawing(std::unique_ptr<TLittleBootstrapsDivizezo> LbsTree,
                                  TTreeboxType BoxType = tttCustomDivizezoBox);
  ~TCustomDivizezoDrawing() override;

  TLittleBootstrapsDivizezo* GetLbsTree() const { return LbsTree.get(); }
  // Takes the time tree the box draws (the tree list is given apart).
  void SetLbsTree(std::unique_ptr<TLittleBootstrapsDivizezo> Tree) { LbsTree = std::move(Tree); }
  // The step of the time axis: a fifth of the ingroup root's time rounded to
  // 1, 2 or 5 times a power of ten. Also becomes TimeTick and, with
  // LatestTime, TimeText. 0 (nothing changed) without a time tree or for a
  // root time whose fifth is below 1e-14.
  double GetBestTimeScale();
  // Node NodeIndex (1-based) of the time tree: -1 without one.
  double MinTime(int32_t NodeIndex) const;
  double MaxTime(int32_t NodeIndex) const;
  double DivTime(int32_t NodeIndex) const;
  // The error bar of the node's height; both -1 without a time tree.
  void ErrBarBounds(int32_t NodeIndex, double& err0, double& err1) const;
  // Hands the list to the time tree; the box keeps no reference.
  void SetCalibrations(TCalibrations* Calibrations);
  // Divergence times when the time tree is calibrated, relative times otherwise.
  std::string GetNewickNoOutgroup() const;
  // The first tip flagged as outgroup; nothing changes when none is.
  void FindOutgroup();
  // The first outgroup tip found (its node number), or 0.
  int32_t OutgroupNode() const { return FOutgroupNode; }

  void SetPosition() override;
  void InitScale() override;
  void DrawScale() override;
  void ResetMem() override;
  // The tree box record, then the time tree's. Raises EFileError
  // (MsgSaveCustomDivizezoBoxFailed) when the time tree cannot be written.
  void WriteToFile(std::ostream& F) override;
  using TTreeBoxDrawing::ReadFromFile;
  // The tree box record (its errors pass to the caller), then the time tree
  // through the installed reader. False when the time tree cannot be read;
  // the tree box part then stays loaded without a time tree.
  bool ReadFromFile(std::istream& F, int32_t SessionVersion, bool ExtendedCompatible);

 private:
  std::unique_ptr<TLittleBootstrapsDivizezo> LbsTree;
  // A node number, not a pointer: it must not outlive the node array.
  int32_t FOutgroupNode = 0;
};

}  // namespace zova
