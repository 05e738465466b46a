/*
 * Checks the pack that describes how a tree is to be built: an ordered list of tree type flags
 * with the numbers that go with them. ConstructPack turns dialog options into flags, and the
 * getters derive names, citations and test descriptions from those flags. Where counts the used
 * slots and also serves as the reading position of GetNext, so locking and order of calls matter.
 * The session tests build records byte by byte to pin the stored layout for versions 1 to 3. The
 * last test reads the packs and the little bootstraps summary through their published property
 * names.
 */
#include "analysis/tree_pack.h"

#include <gtest/gtest.h>

#include <sstream>

#include "analysis/citation_keys.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis_test_support.h"
#include "common/errors.h"

namespace zova {
namespace {

using test_analysis::TBytes;

// Takes just the first Where slots; those after them are unused.
std::vector<TTreeType> Flags(const TTreePack& p) {
  return std::vector<TTreeType>(p.TreeType.begin(), p.TreeType.begin() + p.Where);
}

TTreePack BuildTreePack(TDistTreeDlgOption Kind, std::initializer_list<std::string> Lines) {
  TStringList options;
  for (const std::string& l : Lines) options.Add(l);
  TTreePack p;
  p.ConstructPack(Kind, options, false);
  return p;
}

TEST(TreePackTest, MemberNamesFollowTheStoredOrder) {
  EXPECT_EQ(TreeTypeName(ttNone), "ttNone");
  EXPECT_EQ(TreeTypeName(ttBootstrap), "ttBootstrap");
  // Session records store each flag as one byte holding its ordinal, so moving a member would
  // change what saved records mean.
  EXPECT_EQ(static_cast<int>(ttBootstrap), 32);
  EXPECT_EQ(TreeTypeName(tt46SpeciesTree), "tt46SpeciesTree");
  EXPECT_EQ(TreeTypeName(ttPruvex), "ttPruvex");
}

TEST(TreePackTest, LikelihoodTreeOptions) {
  TTreePack p = BuildTreePack(dtdoMLTree, {"ML Heuristic Method=Nearest-Neighbor-Interchange (NNI)",
                                           "Initial Tree for ML=Make initial tree automatically (BioNJ)",
                                           "Test of Phylogeny=Bootstrap method", "Bootstrap Replicates=500"});
  // The order is checked too: method flags come first, then the initial tree, the search and the
  // phylogeny test.
  EXPECT_EQ(Flags(p),
            (std::vector<TTreeType>{ttML, ttInferTree, ttUseInitialTree, ttBioNJ, ttNNI, ttDtSearch, ttBootstrap}));
  EXPECT_EQ(p.BootReps, 500);
  // The seed is not fixed by the options, so its range from 0 to 999 is checked instead of a
  // value.
  EXPECT_GE(p.RandSeed, 0);
  EXPECT_LT(p.RandSeed, 1000);
  EXPECT_EQ(p.GetTestAttributes(), "Felsenstein's Bootstrap (500 replications)");
  EXPECT_EQ(p.GetHeuristicMethod(), "Nearest-Neighbor-Interchange (NNI)");
  EXPECT_EQ(p.GetTreeMethodCitation(), citation::NeiKumar2000);
}

TEST(TreePackTest, KindsWithoutTreeOptionsLeaveThePackEmpty) {
  // The option passed here would add ttBootstrap to a likelihood tree pack; these kinds ignore it
  // and stay at zero flags.
  for (TDistTreeDlgOption k : {dtdoPairwiseDist, dtdoVelocronBLens, dtdoLbsGamma, dtdoDisparityIndex})
    EXPECT_EQ(BuildTreePack(k, {"Test of Phylogeny=Bootstrap method"}).Where, 0) << static_cast<int>(k);
}

TEST(TreePackTest, KindFlagsAndParsimonyOptions) {
  // ttML appears twice: AddType does not merge duplicates, and the repeated flag counts in Where.
  EXPECT_EQ(Flags(BuildTreePack(dtdoVIMP, {})),
            (std::vector<TTreeType>{ttML, ttInferTree, ttML, ttGamma, ttAncState, ttPredictLivingSeq}));
  EXPECT_EQ(Flags(BuildTreePack(dtdoMLInferAncSeqQuenby, {})), (std::vector<TTreeType>{ttML, ttAncState, ttUserTree}));
  EXPECT_EQ(Flags(BuildTreePack(dtdoSiteCoverage, {})), (std::vector<TTreeType>{ttUserTree}));

  TTreePack mp = BuildTreePack(dtdoMPTree, {"MP Search Method=Subtree-Pruning-Regrafting (SPR)", "MP Search level=3",
                                            "No. of Initial Trees (random addition)=10",
                                            "Max No. of Trees to Retain=100", "Substitutions Type=Nucleotide"});
  EXPECT_EQ(Flags(mp), (std::vector<TTreeType>{ttMP, ttInferTree, ttSPR, ttDtSearch, ttNucParsim}));
  EXPECT_EQ(mp.SearchLevel, 3);
  EXPECT_EQ(mp.RandomAddReps, 10);
  EXPECT_EQ(mp.MaxTrees, 100);
  EXPECT_EQ(mp.GetMPSearchName(), "SPR");

  // For Min-Mini the level goes into SearchFactor, while the SPR pack above holds it in
  // SearchLevel.
  TTreePack mm = BuildTreePack(dtdoMPTree, {"MP Search Method=Min-Mini Heuristic", "MP Search level=2"});
  EXPECT_EQ(mm.SearchFactor, 2);
  EXPECT_EQ(mm.MaxTrees, -1);  // no "Max No. of Trees to Retain"
  EXPECT_EQ(mm.GetSearchName(), "Min-Mini");
  EXPECT_EQ(mm.GetFullName(), "Maximum Parsimony (Min-Mini)");
  EXPECT_EQ(mm.GetMPInitialTreesMethod(), "Min-Mini");
  // The SPR pack gets this filler text rather than an exception.
  EXPECT_EQ(mp.GetMPInitialTreesMethod(), "???");

  // Both files are given and both flags are set, but TreeFile has room for one name: the initial
  // tree file is the one kept.
  TTreePack ut = BuildTreePack(dtdoOLSComputeUserTreeBLens,
                               {"Tree to Use=Use tree from file", "User Tree File=a.nwk", "Initial Tree File=b.nwk"});
  EXPECT_EQ(Flags(ut), (std::vector<TTreeType>{ttUseOLS, ttBLens, ttUseInitialTree, ttUserTree}));
  EXPECT_EQ(ut.TreeFile, "b.nwk");
  EXPECT_EQ(ut.GetTreeMethodName(), "Least Squares");
  EXPECT_EQ(ut.GetNameAcronym(), "None");
}

TEST(TreePackTest, LockingAndCapacity) {
  TTreePack p;
  p.AddType(ttNJ);
  p.Lock();
  // A locked pack refuses with false and keeps its count, unlike a full pack, which raises.
  EXPECT_FALSE(p.AddType(ttBootstrap));
  EXPECT_EQ(p.Where, 1);
  // Unwind has no effect while the pack is locked.
  p.Unwind();
  EXPECT_EQ(p.Where, 1);
  // Setting Where back to 0 starts reading from the first slot. GetNext then returns ttNJ and
  // moves on to the next slot, which is unused and gives ttNone.
  p.Where = 0;
  EXPECT_EQ(p.GetNext(), ttNJ);
  EXPECT_EQ(p.GetNext(), ttNone);
  p.Unlock();
  EXPECT_EQ(p.GetNext(), ttNone);

  TTreePack full;
  for (int32_t i = 0; i < TTreePack::MaxTreeTypes; ++i) full.AddType(ttNJ);
  EXPECT_THROW(full.AddType(ttML), EZovaError);
  EXPECT_EQ(full.Where, TTreePack::MaxTreeTypes);
  EXPECT_FALSE(full.DoesContain(ttML));

  // Replaces every occurrence, not just the first: all slots held ttNJ and none does afterwards.
  full.ReplaceType(ttNJ, ttUPGMA);
  EXPECT_FALSE(full.DoesContain(ttNJ));
  TTreePack none;
  // Unused slots take part as well. An empty pack holds ttNone throughout, so even slot 20, the
  // last one, changes.
  none.ReplaceType(ttNone, ttMP);
  EXPECT_EQ(none.TreeType[20], ttMP);
}

TEST(TreePackTest, StartTreeMethodAndTestAttributes) {
  TTreePack p;
  // Some numbers inside the range are refused too: 2 raises although 3 and 6 are accepted
  // elsewhere in these tests. The refused value leaves the method at 0.
  EXPECT_THROW(p.SetMLInitialTreesMethod(2), EZovaError);
  EXPECT_EQ(p.GetMLInitialTreesMethod(), 0);
  p.SetMLInitialTreesMethod(6);
  EXPECT_EQ(p.GetMLInitialTreeMethodStr(), "mp");
  EXPECT_THROW(p.SetMLInitialTreesMethod(7), EZovaError);
  EXPECT_EQ(p.GetTestAttributes(), " (-1 replications)");

  TTreePack q;
  q.AddType(ttME);
  q.BootReps = 9;
  q.Assign(p);
  // The 9 set before gives way to the source's unset value of -1, so Assign copies unset numbers
  // as well.
  EXPECT_EQ(q.BootReps, -1);
  EXPECT_EQ(q.GetMLInitialTreesMethod(), 0);  // not copied
}

TEST(TreePackTest, StateList) {
  TTreePack p = BuildTreePack(dtdoNJTree, {});
  // Rounded to two decimals and then written with four: 12.34567 becomes 12.35 and appears as
  // 12.3500.
  p.SearchFactor = 12.34567;
  const TStringList lines = p.StateToStringList("c");
  EXPECT_EQ(lines[0], "c");
  EXPECT_EQ(lines[1], "TTreePack=MyName");
  // The list writes a true flag as -1.
  EXPECT_TRUE(lines.Contains("IsInfered=-1"));
  EXPECT_TRUE(lines.Contains("TestType=ttNone"));
  EXPECT_TRUE(lines.Contains("TreeMethodName=Neighbor-Joining"));
  EXPECT_EQ(lines[lines.Count() - 1], "SearchFactor=12.3500");
  // Unused slots are listed as ttNone after the two real flags; the first 30 characters are enough
  // to show it.
  EXPECT_EQ(p.DebugTreeTypes().substr(0, 30), "ttNJ, ttInferTree, ttNone, ttN");
}

// ---- Session record ----

TBytes RecordBytes(int32_t Version, std::initializer_list<TTreeType> Types) {
  // Builds the expected record field by field, independently of WriteToFile, so a change in the
  // written layout cannot hide behind a matching change in the reader.
  TBytes b;
  b.I(Version);
  // Version 3 has 21 slots of one byte, earlier versions 11. The zero bytes left over are read as
  // ttNone.
  std::string slots(Version >= 3 ? 21 : 11, '\0');
  size_t i = 0;
  for (TTreeType t : Types) slots[i++] = static_cast<char>(t);
  b.s += slots;
  b.I(100);  // BootReps
  b.I(7);    // RandSeed
  b.I(10);   // RandomAddReps
  b.B(0);    // Locked
  b.I(3);    // MaxTrees
  b.D(2.5);  // SearchFactor
  b.I(5);    // SearchLevel
  b.I(-1);   // TvWeight
  // The number of flags is the value of Where on reading.
  b.I(static_cast<int32_t>(Types.size()));
  if (Version > 1) b.I(3);  // MLInitialTreesMethod
  return b;
}

TEST(TreePackSessionTest, WritesTheLayoutAndReadsEveryVersion) {
  TTreePack p;
  for (TTreeType t : {ttMP, ttInferTree, ttSPR, ttDtSearch}) p.AddType(t);
  p.BootReps = 100;
  p.RandSeed = 7;
  p.RandomAddReps = 10;
  p.MaxTrees = 3;
  p.SearchFactor = 2.5;
  p.SearchLevel = 5;
  p.SetMLInitialTreesMethod(3);
  std::ostringstream out;
  p.WriteToFile(out);
  EXPECT_EQ(out.str(), RecordBytes(3, {ttMP, ttInferTree, ttSPR, ttDtSearch}).s);

  for (int32_t Version : {1, 2, 3}) {
    std::istringstream in(RecordBytes(Version, {ttMP, ttInferTree}).s);
    TTreePack q;
    // A marker in a slot that older records lack; it shows whether the reader touched it.
    q.TreeType[15] = ttClock;
    q.ReadFromFile(in);
    EXPECT_EQ(Flags(q), (std::vector<TTreeType>{ttMP, ttInferTree})) << Version;
    EXPECT_EQ(q.SearchFactor, 2.5);
    EXPECT_EQ(q.GetMLInitialTreesMethod(), Version > 1 ? 3 : 0);
    // Records before version 3 do not hold slots 11 to 20.
    EXPECT_EQ(q.TreeType[15], Version >= 3 ? ttNone : ttClock);
    // The reader must consume exactly one record, otherwise whatever follows it in a stream would
    // be read from the wrong place.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  }
}

TEST(TreePackSessionTest, DamagedRecordsAreRefusedAndChangeNothing) {
  std::vector<std::string> damaged;
  // Versions just above and just below the supported range of 1 to 3.
  damaged.push_back(RecordBytes(4, {ttNJ}).s);
  damaged.push_back(RecordBytes(0, {ttNJ}).s);
  TBytes badSlot = RecordBytes(3, {ttNJ});
  // The version takes the first four bytes, so index 4 is the first slot; it gets a value that is
  // refused as a flag.
  badSlot.s[4] = static_cast<char>(52);
  damaged.push_back(badSlot.s);
  TBytes badWhere = RecordBytes(3, {ttNJ});
  // The last eight bytes are Where and the initial tree method, four each. Where becomes 22 in
  // little-endian order, one more than the 21 slots.
  badWhere.s.replace(badWhere.s.size() - 8, 4, std::string("\x16\x00\x00\x00", 4));
  damaged.push_back(badWhere.s);
  const std::string whole = RecordBytes(3, {ttNJ}).s;
  // Cut short by one byte, so the final field is incomplete.
  damaged.push_back(whole.substr(0, whole.size() - 1));
  for (const std::string& bytes : damaged) {
    TTreePack q;
    // The flag put in beforehand must survive, which requires the reader to check the entire
    // record before changing the pack.
    q.AddType(ttUPGMA);
    test_analysis::ExpectDamaged(bytes, [&q](std::istream& In) { q.ReadFromFile(In); });
    EXPECT_EQ(Flags(q), std::vector<TTreeType>{ttUPGMA});
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The packs and the little-bootstraps summary publish their values to the
// caption templates by name, with the kinds the templates compare by.
TEST(PackPublishedPropertiesTest, KindsValuesAndEnumerationOrdinals) {
  TTreePack tp = BuildTreePack(dtdoMLTree, {"ML Heuristic Method=Nearest-Neighbor-Interchange (NNI)",
                                            "Initial Tree for ML=Make initial tree automatically (BioNJ)",
                                            "Test of Phylogeny=Bootstrap method", "Bootstrap Replicates=500"});
  EXPECT_EQ(tp.PublishedClassName(), "TTreePack");
  EXPECT_EQ(tp.GetPublishedValue("BootReps")->AsInteger(), 500);
  EXPECT_EQ(tp.GetPublishedValue("NameAcronym")->AsText(), "ML");
  EXPECT_EQ(tp.GetPublishedValue("SearchFactor")->Kind(), TPropertyKind::pkFloat);
  const TPublishedValue test = *tp.GetPublishedValue("TestType");
  EXPECT_EQ(test.Kind(), TPropertyKind::pkEnumeration);
  EXPECT_EQ(test.AsText(), "ttBootstrap");
  // The ordinal of any member can be looked up by name, not just that of the value held, as the
  // next line shows.
  EXPECT_EQ(test.OrdinalOf("ttBootstrap"), 32);
  EXPECT_EQ(test.OrdinalOf("ttCPTest"), 33);  // the member after ttBootstrap
  EXPECT_TRUE(tp.GetPublishedValue("IsInfered")->AsBoolean());

  TDistPack dp;
  dp.AddType(gdOneNuc);
  dp.AddType(gdKimura2para);
  dp.AddType(gdGamma);
  dp.GammaParameter = 0.75;
  EXPECT_EQ(dp.PublishedClassName(), "TDistPack");
  // The model is picked out of the three flags; neither the nucleotide flag nor the gamma flag
  // beside it is reported.
  EXPECT_EQ(dp.GetPublishedValue("DistModel")->AsText(), "gdKimura2para");
  EXPECT_EQ(dp.GetPublishedValue("GammaParameter")->AsFloat(), 0.75);
  EXPECT_TRUE(dp.GetPublishedValue("ComputeGammaParameter")->AsBoolean());
  EXPECT_FALSE(dp.GetPublishedValue("ComputeGammaAndInvarParameters")->AsBoolean());

  TLittleBootstrapsSummary s;
  // Five billion does not fit into 32 bits, whose signed limit is 2147483647, so a narrower
  // property would lose the value.
  s.NumSitePatterns = 5000000000LL;
  EXPECT_EQ(s.PublishedClassName(), "TLittleBootstrapsSummary");
  EXPECT_EQ(s.GetPublishedValue("NumSitePatterns")->Kind(), TPropertyKind::pkInt64);
  EXPECT_EQ(s.GetPublishedValue("NumSitePatterns")->AsInteger(), 5000000000LL);

  // Every published name reads on a default object (no getter raises).
  const TTreePack emptyTree;
  const TDistPack emptyDist;
  for (const std::string& n : emptyTree.PublishedPropertyNames())
    EXPECT_TRUE(emptyTree.GetPublishedValue(n).has_value()) << n;
  for (const std::string& n : emptyDist.PublishedPropertyNames())
    EXPECT_TRUE(emptyDist.GetPublishedValue(n).has_value()) << n;
  for (const std::string& n : s.PublishedPropertyNames()) EXPECT_TRUE(s.GetPublishedValue(n).has_value()) << n;
  // Pins the number of published names; adding or removing a property means adjusting these
  // counts.
  EXPECT_EQ(emptyTree.PublishedPropertyNames().size(), 28u);
  EXPECT_EQ(emptyDist.PublishedPropertyNames().size(), 24u);
  EXPECT_EQ(s.PublishedPropertyNames().size(), 20u);
}

}  // namespace
}  // namespace zova
