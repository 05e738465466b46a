#pragma once
// One node of the Velocron divergence-time engine: the branch above it, its
// relative rate and height, their variances, the height bounds that
// calibrations give and the work values of the estimation. The engine holds
// 2n-1 of them (leaves 0..n-1, internal nodes n..2n-2), linked by plain
// pointers it owns elsewhere; a node owns nothing.
//
// Every checked setter refuses a value that is not a finite number with
// "<field> for node <index> is not a valid value (probably division by
// zero)" (SetRate says "number" for "value"), keeping the old value: such a
// value means a division by zero or an overflow upstream. Fields may be read
// directly; the engine writes them through the setters.
//
// Session record: 18 extended values (10 bytes each, or 8-byte doubles in
// files that stored them so), the coverage as a double, three int32, five
// flags and the two children's indexes (213 bytes, or 177). The ancestor is
// not stored; the children's numbers are read into des1Index/des2Index and
// the engine relinks. Not thread-safe.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zova {

class TVelocronTreeNode {
 public:
  explicit TVelocronTreeNode(int32_t Index);

  TVelocronTreeNode* anc = nullptr;
  TVelocronTreeNode* des1 = nullptr;
  TVelocronTreeNode* des2 = nullptr;
  long double blen = 0;
  long double rate = 1;
  long double height = 0;
  long double vb = 0;
  long double vr = 0;
  long double maxh = 0;
  long double minh = 0;
  long double h0 = 0;
  long double ha0 = 0;
  long double vh = 0;
  long double vh0 = 0;
  long double vh1 = 0;
  long double vh2 = 0;
  long double rtd0 = 0;
  long double rtd1 = 0;
  long double time = 0;  // no checked setter
  double DataCoverage = 0;
  int32_t index = 0;
  int32_t depth = 0;
  int32_t size = 0;
  bool flag = false;
  bool done = false;
  bool anchored = false;
  bool fixed = false;
  bool outgroup = false;
  int32_t des1Index = -1;  // as read from a session record
  int32_t des2Index = -1;
  long double h1 = 0;  // no checked setters
  long double h2 = 0;

  // True when a child is missing.
  bool OTU() const { return des1 == nullptr || des2 == nullptr; }
  bool BlenIsZero() const;
  // The branch's rate for the rate-correlation test: 0 for a zero branch
  // or a node level with its ancestor, blen / (ancestor height - height)
  // otherwise, the node's own rate at the root.
  long double RatelinkRate() const;

  void SetRate(long double Value);
  void SetBlen(long double Value);
  void SetHeight(long double Value);
  void SetVb(long double Value);
  void SetVr(long double Value);
  void SetMaxH(long double Value);
  void SetMinH(long double Value);
  void SetH0(long double Value);
  void SetHa0(long double Value);
  void SetVh(long double Value);
  void SetVh0(long double Value);
  void SetVh1(long double Value);
  void SetVh2(long double Value);
  void SetRtd0(long double Value);
  void SetRtd1(long double Value);
  void SetDataCoverage(double Value);

  // Copies the index, the links as they are, size, depth, every value (the
  // checked ones through their setters, so a non-finite source raises) and
  // the five flags; not the session child numbers.
  void Assign(const TVelocronTreeNode& Source);

  // The session record; write and read failures raise EFileError.
  void WriteToFile(std::ostream& F) const;
  // IsExtended: the file stores 10-byte values, else 8-byte doubles. Values
  // are stored unchecked.
  void ReadFromFile(std::istream& F, bool IsExtended);

  std::string DebugString(const std::string& Comments) const;
  std::string DebugStringOneLine() const;
  static std::string DebugHeaderStringOneLine();
};

}  // namespace zova
