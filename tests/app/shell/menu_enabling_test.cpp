/*
 * Checks which menu commands are enabled, and which are shown or hidden, for a given state of the
 * program. The state combines the active data type, the prototyper mode with its coding flag, and
 * the switches for developer mode, IQ-TREE and Quorvel. Each test fills a state, computes the
 * whole list of commands from it and looks up single actions by name. The last test covers the
 * small table of prototype data types.
 */
#include "app/shell/menu_enabling.h"

#include "analysis/proto_data_type.h"

#include <gtest/gtest.h>

#include <map>

namespace zova {
namespace {

// Turns the list into a map for lookup by action. A command listed twice would silently keep only
// its last entry, so duplicates are reported while the map is filled.
std::map<std::string, TActionEnabling> Enabled(const TMenuEnablingState& S) {
  std::map<std::string, TActionEnabling> m;
  for (const auto& a : EnableMenusForActiveDataType(S)) {
    EXPECT_EQ(m.count(a.Action), 0u) << "listed twice: " << a.Action;
    m[a.Action] = a;
  }
  return m;
}

// One row per data type and mode; each column a representative command of
// one rule of the table.
TEST(MenuEnabling, TableByDataTypeAndMode) {
  // The order ties this array to the rows below: Expected[c] belongs to columns[c]. A new column
  // needs a longer Expected array and a value in every row.
  const char* columns[] = {
      "PairwiseDistanceAction",  "TransitionBiasAction",      "ConstructNJTreeAction", "AlignDnaMuscleAction",
      "AlignCodonsMuscleAction", "AlignProteinClustalAction", "CodonZTestAction",      "TajimaNeutralityTestAction",
      "RatelinkBlensAction",     "VelocronBlensAction",       "CloseDataAction",       "OpenTreeSessionAction"};
  const struct {
    TSnTokenCode Type;
    bool Proto;
    bool Coding;
    // In the protein row, position 1 is 0 and position 5 is 1: the transition bias command is off
    // and protein alignment is on. The two prototyper rows for nucleotides differ only at
    // positions 4 and 6, the codon alignment and the codon Z-test.
    bool Expected[12];
  } rows[] = {
      // Without data in the graphical mode every sequence-like command is enabled (they ask for data).
      {snNoToken, false, false, {1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1}},
      {snNucleotide, false, false, {1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1}},
      {snProtein, false, false, {1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1}},
      {snDistance, false, false, {0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1}},
      {snNucleotide, true, false, {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
      {snNucleotide, true, true, {1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0}},
      {snDistance, true, false, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {snTree, true, false, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
  };
  for (const auto& r : rows) {
    TMenuEnablingState s;
    s.DataType = r.Type;
    s.IsPrototyper = r.Proto;
    s.ProtoCoding = r.Coding;
    const auto m = Enabled(s);
    for (size_t c = 0; c < std::size(columns); ++c) {
      // Stops on a command missing from the list, because at() would throw in the next check.
      ASSERT_EQ(m.count(columns[c]), 1u) << columns[c];
      EXPECT_EQ(m.at(columns[c]).Enabled, r.Expected[c])
          << columns[c] << " type " << static_cast<int>(r.Type) << " proto " << r.Proto << " coding " << r.Coding;
    }
  }
}

TEST(MenuEnabling, SwitchesOfDeveloperModeAndOutsideTools) {
  TMenuEnablingState s;
  auto m = Enabled(s);
  EXPECT_FALSE(m.at("PredictLivingSequenceAction").Enabled);
  EXPECT_EQ(m.at("PredictLivingSequenceAction").Visible, false);
  EXPECT_FALSE(m.at("ThirdPartyToolsAction").Enabled);
  EXPECT_FALSE(m.at("IQTREETreeInfAction").Enabled);
  // Visible is optional. No value means that the rules leave the command's visibility alone, which
  // differs from false, which hides it.
  EXPECT_FALSE(m.at("ConstructMLTreeAction").Visible.has_value());
  s.IsDeveloper = true;
  s.IQTreeEnabled = true;
  // The map is a snapshot, so it has to be computed again after the switches change.
  m = Enabled(s);
  EXPECT_TRUE(m.at("PredictLivingSequenceAction").Enabled);
  EXPECT_EQ(m.at("PredictLivingSequenceAction").Visible, true);
  EXPECT_TRUE(m.at("ThirdPartyToolsAction").Enabled);
  EXPECT_TRUE(m.at("IQTREEModelSelAction").Enabled);
  s.DataType = snDistance;
  // Developer mode is still on here, so the distance data alone disables the command.
  EXPECT_FALSE(Enabled(s).at("PredictLivingSequenceAction").Enabled);

  // The run mode list is all or nothing: its commands are enabled outside the prototyper and
  // disabled in it.
  for (bool proto : {false, true})
    for (const auto& a : EnableMenusForRunMode(proto)) EXPECT_EQ(a.Enabled, !proto) << a.Action;
}

// The Quorvel command follows its developer switch alone: neither developer
// mode nor a change of data or run mode shows it, and none hides it again.
TEST(MenuEnabling, QuorvelCommandFollowsOnlyItsSwitch) {
  // Two switch values, five data types, two run modes and two developer settings make 40 states,
  // each built from a fresh state so that nothing carries over.
  for (bool on : {false, true})
    for (TSnTokenCode type : {snNoToken, snNucleotide, snProtein, snDistance, snTree})
      for (bool proto : {false, true})
        for (bool developer : {false, true}) {
          TMenuEnablingState s;
          s.DataType = type;
          s.IsPrototyper = proto;
          s.IsDeveloper = developer;
          // The IQ-TREE switch moves together with developer mode, so neither of them can turn the
          // command on.
          s.IQTreeEnabled = developer;
          s.QuorvelEnabled = on;
          const auto m = Enabled(s);
          ASSERT_EQ(m.count("QuorvelAction"), 1u);
          EXPECT_EQ(m.at("QuorvelAction").Enabled, on) << static_cast<int>(type) << proto << developer;
          EXPECT_EQ(m.at("QuorvelAction").Visible, on) << static_cast<int>(type) << proto << developer;
        }
}

TEST(MenuEnabling, PrototypeDataTypes) {
  // Valid indexes run from 0 to 4; one step outside on either side gives a null pointer and not an
  // exception, so callers have to test the result.
  EXPECT_EQ(ProtoDataTypeAt(-1), nullptr);
  EXPECT_EQ(ProtoDataTypeAt(5), nullptr);
  EXPECT_STREQ(ProtoDataTypeAt(1)->TemplateFile, "Private/prototyper/cnuc.zov");
  EXPECT_EQ(ProtoDataTypeAt(1)->Coding, true);
  EXPECT_EQ(ProtoDataTypeAt(0)->Coding, false);
  // Coding has three states here: true, false, and no value, as for the type at index 2.
  EXPECT_FALSE(ProtoDataTypeAt(2)->Coding.has_value());
  EXPECT_EQ(ProtoDataTypeAt(4)->DataType, snTree);
  EXPECT_STREQ(ProtoDataTypeAt(4)->TemplateFile, "");
  // The list of items and the count constant have to grow together.
  EXPECT_EQ(ProtoDataTypeItems().size(), static_cast<size_t>(ProtoDataTypeCount));
}

}  // namespace
}  // namespace zova
