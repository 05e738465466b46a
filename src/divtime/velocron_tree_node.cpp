/*
 * Stores the values of one tree node, moves them to and from a session record and prints them for
 * debugging. Values set through the setters pass one shared finiteness check, while reading a
 * record fills the fields directly. Links leave the node as index numbers, -1 for none, and come
 * back only as numbers: the owner of the nodes must turn them into pointers before OTU() or
 * RatelinkRate() mean anything. The writer and the reader must list the fields in the same order,
 * and so must the one-line dump and its header.
 */
#include "divtime/velocron_tree_node.h"

#include <fmt/format.h>

#include <cmath>
#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/session_io.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Absolute tolerance for branch lengths and height differences alike: 1e-13 counts as zero, 1e-11
// does not.
constexpr long double NodeEps = 1e-12L;

// Refuses NaN and both infinities; negative and huge finite values pass. Name, Index and Word
// serve only the message.
void CheckedSet(long double& Field, long double Value, const char* Name, int32_t Index, const char* Word = "value") {
  if (!std::isfinite(Value))
    throw EZovaError(fmt::format("{} for node {} is not a valid {} (probably division by zero)", Name, Index, Word));
  Field = Value;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The -1 for a null link is also what the session reader takes as "no child".
int32_t IndexOf(const TVelocronTreeNode* p) { return p ? p->index : -1; }

}  // namespace

TVelocronTreeNode::TVelocronTreeNode(int32_t Index) : index(Index) {}

bool TVelocronTreeNode::BlenIsZero() const { return std::fabs(blen) <= NodeEps; }

// The zero-branch test comes first, so a root with a zero branch gives 0 and not its own rate.
// With blen 0.2, ancestor height 0.5 and height 0.1 the result is 0.2 / 0.4 = 0.5.
long double TVelocronTreeNode::RatelinkRate() const {
  if (BlenIsZero()) return 0;
  if (!anc) return rate;
  const long double d = anc->height - height;
  // Keeps the division below away from a zero or nearly zero divisor, which would give an infinite
  // or meaninglessly large rate.
  if (std::fabs(d) <= NodeEps) return 0;
  return blen / d;
}

void TVelocronTreeNode::SetRate(long double v) { CheckedSet(rate, v, "rate", index, "number"); }
void TVelocronTreeNode::SetBlen(long double v) { CheckedSet(blen, v, "blen", index); }
void TVelocronTreeNode::SetHeight(long double v) { CheckedSet(height, v, "height", index); }
void TVelocronTreeNode::SetVb(long double v) { CheckedSet(vb, v, "vb", index); }
void TVelocronTreeNode::SetVr(long double v) { CheckedSet(vr, v, "vr", index); }
void TVelocronTreeNode::SetMaxH(long double v) { CheckedSet(maxh, v, "maxh", index); }
void TVelocronTreeNode::SetMinH(long double v) { CheckedSet(minh, v, "minh", index); }
void TVelocronTreeNode::SetH0(long double v) { CheckedSet(h0, v, "h0", index); }
void TVelocronTreeNode::SetHa0(long double v) { CheckedSet(ha0, v, "ha0", index); }
void TVelocronTreeNode::SetVh(long double v) { CheckedSet(vh, v, "Vh", index); }
void TVelocronTreeNode::SetVh0(long double v) { CheckedSet(vh0, v, "vh0", index); }
void TVelocronTreeNode::SetVh1(long double v) { CheckedSet(vh1, v, "vh1", index); }
void TVelocronTreeNode::SetVh2(long double v) { CheckedSet(vh2, v, "vh2", index); }
void TVelocronTreeNode::SetRtd0(long double v) { CheckedSet(rtd0, v, "rtd0", index); }
void TVelocronTreeNode::SetRtd1(long double v) { CheckedSet(rtd1, v, "rtd1", index); }
// The field is a double and CheckedSet takes a reference to long double, so a local stands in for
// it. The field changes only after the check has passed.
void TVelocronTreeNode::SetDataCoverage(double v) {
  long double x = DataCoverage;
  CheckedSet(x, v, "DataCoverage", index);
  DataCoverage = v;
}

void TVelocronTreeNode::Assign(const TVelocronTreeNode& S) {
  // Copied before the setters run, so that an error names the source node's number.
  index = S.index;
  // The pointers still lead to the source's neighbours, and those neighbours do not point back
  // here. Whoever copies a whole tree has to relink the copies.
  anc = S.anc;
  des1 = S.des1;
  des2 = S.des2;
  size = S.size;
  depth = S.depth;
  SetBlen(S.blen);
  SetVb(S.vb);
  SetRate(S.rate);
  SetVr(S.vr);
  SetHeight(S.height);
  SetMaxH(S.maxh);
  SetMinH(S.minh);
  SetH0(S.h0);
  SetHa0(S.ha0);
  SetVh(S.vh);
  SetVh0(S.vh0);
  SetVh1(S.vh1);
  SetVh2(S.vh2);
  SetRtd0(S.rtd0);
  SetRtd1(S.rtd1);
  SetDataCoverage(S.DataCoverage);
  // These three have no setter and are copied unchecked, so a non-finite one does not raise.
  time = S.time;
  h1 = S.h1;
  h2 = S.h2;
  flag = S.flag;
  done = S.done;
  anchored = S.anchored;
  fixed = S.fixed;
  outgroup = S.outgroup;
}

// The order is the record format. h1 and h2 follow the coverage instead of standing with the other
// extended values, and ReadFromFile relies on that.
void TVelocronTreeNode::WriteToFile(std::ostream& F) const {
  using namespace session_io;
  for (long double v : {blen, rate, height, vb, vr, maxh, minh, h0, ha0, vh, vh0, vh1, vh2, rtd0, rtd1, time})
    WriteExtended(F, v);
  WriteDouble(F, DataCoverage);
  WriteExtended(F, h1);
  WriteExtended(F, h2);
  WriteInt32(F, index);
  WriteInt32(F, depth);
  WriteInt32(F, size);
  for (bool b : {flag, done, anchored, fixed, outgroup}) WriteBool(F, b);
  WriteInt32(F, IndexOf(des1));
  WriteInt32(F, IndexOf(des2));
}

// Leaves anc, des1 and des2 alone, so a newly made node counts as a leaf until it is linked.
void TVelocronTreeNode::ReadFromFile(std::istream& F, bool IsExtended) {
  using namespace session_io;
  // Must name the same 16 fields in the same order as the list in WriteToFile; a swapped pair
  // would go unnoticed, since all have one width.
  for (long double* v : {&blen, &rate, &height, &vb, &vr, &maxh, &minh, &h0, &ha0, &vh, &vh0, &vh1, &vh2, &rtd0,
                         &rtd1, &time})
    BlockReadExtendedType(F, *v, IsExtended);
  DataCoverage = ReadDouble(F);
  BlockReadExtendedType(F, h1, IsExtended);
  BlockReadExtendedType(F, h2, IsExtended);
  index = ReadInt32(F);
  depth = ReadInt32(F);
  size = ReadInt32(F);
  for (bool* b : {&flag, &done, &anchored, &fixed, &outgroup}) *b = ReadBool(F);
  // Only noted here, since a child's record may come later in the file than its parent's.
  des1Index = ReadInt32(F);
  des2Index = ReadInt32(F);
}

std::string TVelocronTreeNode::DebugString(const std::string& Comments) const {
  std::string s;
  // Puts the break before a line, not after it, so the text ends without one. Calling it with an
  // empty string gives the blank line before the comments.
  auto Line = [&s](const std::string& t) {
    if (!s.empty()) s += '\n';
    s += t;
  };
  Line(fmt::format("index    = {}", index));
  Line(fmt::format("depth    = {}", depth));
  Line(fmt::format("size     = {}", size));
  Line(fmt::format("flag     = {}", TrueFalse(flag)));
  Line(fmt::format("done     = {}", TrueFalse(done)));
  Line(fmt::format("anchored = {}", TrueFalse(anchored)));
  Line(fmt::format("fixed    = {}", TrueFalse(fixed)));
  Line(fmt::format("outgroup = {}", TrueFalse(outgroup)));
  Line(fmt::format("anc      = {}", IndexOf(anc)));
  Line(fmt::format("des1     = {}", IndexOf(des1)));
  Line(fmt::format("des2     = {}", IndexOf(des2)));
  const std::pair<const char*, long double> Values[] = {
      {"blen     = ", blen}, {"rate     = ", rate}, {"height   = ", height}, {"vb       = ", vb},
      {"vr       = ", vr},   {"maxh     = ", maxh}, {"minh     = ", minh},   {"h0       = ", h0},
      {"ha0      = ", ha0},  {"vh       = ", vh},   {"vh0      = ", vh0},    {"vh1      = ", vh1},
      {"vh2      = ", vh2},  {"rtd0     = ", rtd0}, {"rtd1     = ", rtd1},   {"time     = ", time},
      {"coverage = ", DataCoverage}, {"h1       = ", h1}, {"h2       = ", h2}};
  // Four decimals, so a value such as 0.00001 shows as 0.0000; the one-line form prints blen,
  // height and h0 with an exponent instead.
  for (const auto& [Name, Value] : Values) Line(fmt::format("{}{:.4f}", Name, static_cast<double>(Value)));
  if (!Trim(Comments).empty()) {
    Line("");
    Line("Comments:");
    Line(Comments);
  }
  return s;
}

// One comma-separated row of 21 columns without a line break. Columns have to match
// DebugHeaderStringOneLine in number and order. A node with a missing child shows -1 for both
// children.
std::string TVelocronTreeNode::DebugStringOneLine() const {
  return fmt::format("{},{},{},{},{},{},{},{},{},{},{},{:.3e},{:.4f},{:.3e},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.3e}",
                     index, depth, size, TrueFalse(flag), TrueFalse(done), TrueFalse(anchored), TrueFalse(fixed),
                     TrueFalse(outgroup), IndexOf(anc), OTU() ? -1 : IndexOf(des1), OTU() ? -1 : IndexOf(des2),
                     static_cast<double>(blen), static_cast<double>(rate), static_cast<double>(height),
                     static_cast<double>(maxh), static_cast<double>(minh), static_cast<double>(time), DataCoverage,
                     static_cast<double>(rtd0), static_cast<double>(rtd1), static_cast<double>(h0));
}

std::string TVelocronTreeNode::DebugHeaderStringOneLine() {
  return "index,depth,size,flag,done,anchored,fixed,outgroup,anc,des1,des2,blen,rate,height,maxh,minh,time,coverage,"
         "rtd0,rtd1,h0";
}

}  // namespace zova
