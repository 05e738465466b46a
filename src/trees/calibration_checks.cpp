// The chain of checks a calibration list runs against its tree before a
// timing run, each through a validator on copies of the selected items.

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "trees/calibration_records.h"
#include "trees/calibration_validator.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// The copies the validator checks, and their addresses.
struct TCopies {
  // Owns the clones. The pointers Array hands to a validator are good only while this struct
  // lives, so each check keeps it in a local until the validator is done.
  std::vector<std::unique_ptr<TCalibrationTime>> Items;
  TCalibrationsValidator::TCalibrationArray Array() const {
    TCalibrationsValidator::TCalibrationArray A;
    for (const auto& c : Items) A.push_back(c.get());
    return A;
  }
};

}  // namespace

// Examines only records that are still both valid and selected, so whatever an earlier check
// marked is not looked at again. A failure here still lets the other checks run on what remains.
bool TCalibrations::ValidateCalibrations(std::string& Msg, const TStringList& OtuNames, const TTreeData& Tree) {
  TCopies C{GetSelectedCalibrationsArray()};
  TCalibrationsValidator V;
  V.SetData(Tree, C.Array(), &OtuNames);
  const bool Result = V.ValidateCalibrations(Msg);
  if (!Result) {
    ValidationMessages += V.Messages;
    // Records with bounds out of order are left out of the run.
    if (!V.InvalidIndices.empty()) {
      // Marking writes its own report into this throwaway string: Msg keeps just the validator's
      // wording, while the records still lose their valid and selected flags.
      std::string Marked;
      MarkInvalidConstraints(V.InvalidIndices, rikCalibrationIndex, Marked);
    }
  }
  return Result;
}

namespace {

// Has to run after the marking, so that fresh rejections count. It looks at the whole list: one
// valid record left, even an unselected one, keeps the error flag and the abort text away.
void AbortWhenNothingValid(TCalibrations& L, std::string& Msg, const std::string& Text) {
  if (L.NumValidCalibrations() > 0) return;
  L.ValidationMessages.Include(vsError);
  Msg += "\n" + Text;
}

std::string LongAbortText(const std::string& Address) {
  if (Address.empty()) return "Aborting analysis because all constraints are invalid.";
  return "Aborting analysis because all constraints are invalid. See " + Address +
         " for a description of the calibration file format";
}

}  // namespace

// False means that the validator rejected something, not that the list is useless: the records
// named in InvalidIndices are marked, and the others can still be timed.
bool TCalibrations::ValidateAllAreInternalNodes(std::string& Msg, const TTreeData& Tree) {
  TCopies C{GetSelectedCalibrationsArray()};
  TCalibrationsValidator V;
  V.SetData(Tree, C.Array());
  if (V.ValidateAllAreInternalNodes(Msg)) return true;
  MarkInvalidConstraints(V.InvalidIndices, rikCalibrationIndex, Msg);
  ValidationMessages += V.Messages;
  AbortWhenNothingValid(*this, Msg, "Aborting analysis because all constraints are invalid.");
  return false;
}

// The counterpart of ValidateAllAreInternalNodes for sample times, with the same steps: check the
// clones, mark the rejected originals by Index, then see whether any valid record is left.
bool TCalibrations::ValidateAllAreSampleTimes(std::string& Msg, const TTreeData& Tree) {
  TCopies C{GetSelectedCalibrationsArray()};
  TCalibrationsValidator V;
  V.SetData(Tree, C.Array());
  if (V.ValidateAllAreSampleTimes(Msg)) return true;
  MarkInvalidSampleTimes(V.InvalidIndices, Msg);
  ValidationMessages += V.Messages;
  AbortWhenNothingValid(*this, Msg, "Aborting analysis because all constraints are invalid.");
  return false;
}

// Marks no record, because the trouble is a taxon without a date and there is no record to reject.
// The error flag is therefore set at once, however many valid records the list holds.
bool TCalibrations::ValidateAllSampleTimesProvided(std::string& Msg, const TStringList& OtuNames,
                                                   const TTreeData& Tree) {
  TCopies C{GetSelectedCalibrationsArray()};
  TCalibrationsValidator V;
  V.SetData(Tree, C.Array(), &OtuNames);
  if (V.ValidateAllSampleTimesProvided(Msg)) return true;
  ValidationMessages += V.Messages;
  ValidationMessages.Include(vsError);
  Msg += "\nSample times are required for all ingroup taxa. Please fix this to continue";
  return false;
}

bool TCalibrations::ValidateMinMaxTimes(std::string& Msg, const TTreeData& Tree) {
  TCopies C{GetSelectedCalibrationsArray()};
  TCalibrationsValidator V;
  V.SetData(Tree, C.Array());
  // The validator gets the bounds laid out by tree position, 0 meaning no bound. The nullptr
  // selects the overload with node labels and asks for none. A record positioned outside the tree
  // raises EZovaError here.
  PrepareDivTimeArrays(V.MinTimes, V.MaxTimes, Tree.NoOfOTUs(), IsBLensOnly, nullptr, true);
  if (V.ValidateMinMaxTimes(Msg)) return true;
  ValidationMessages += V.Messages;
  return false;
}

// Sample times are checked per taxon, divergence times per tree position, so each branch fills the
// validator differently and marks rejected records by a different key. Both then share the closing
// steps that gather the messages and test for an empty remainder.
bool TCalibrations::ValidateAndFilterOutgroupConstraint(std::string& Msg, bool IsSampleTimes,
                                                        const TStringList& OtuNames, const TTreeData& Tree) {
  TCalibrationsValidator V;
  V.CurrentYear = CurrentYear;
  TCopies C;
  if (IsSampleTimes) {
    // Per taxon: its date and its record (null where none).
    PrepareSamplingTimeArray(V.MinTimes, OtuNames);
    C.Items = GetSelectedCalibrationsArray();
    TCalibrationsValidator::TCalibrationArray PerLeaf(static_cast<size_t>(OtuNames.Count()), nullptr);
    for (const auto& c : C.Items) {
      const int32_t i = OtuNames.IndexOf(c->GetNodeName());
      // Names missing from OtuNames are passed over, and a later record for the same taxon takes
      // the slot from an earlier one.
      if (i >= 0 && c->IsSamplingTime()) PerLeaf[static_cast<size_t>(i)] = c.get();
    }
    V.SetData(Tree, PerLeaf);
    if (V.ValidateSampledTimes(Msg)) return true;
    MarkInvalidSampleTimes(V.InvalidIndices, Msg);
  } else {
    C.Items = GetSelectedCalibrationsArray();
    V.SetData(Tree, C.Array(), &OtuNames);
    PrepareDivTimeArrays(V.MinTimes, V.MaxTimes, Tree.NoOfOTUs(), IsBLensOnly, nullptr, true);
    if (V.ValidateOutgroupConstraint(Msg)) return true;
    // The ids of this check are tree positions, not record indices. Marking them with
    // rikCalibrationIndex would reject unrelated records that happen to carry the same number.
    MarkInvalidConstraints(V.InvalidIndices, rikNodePosition, Msg);
  }
  ValidationMessages += V.Messages;
  AbortWhenNothingValid(*this, Msg, LongAbortText(FormatHelpAddress));
  return false;
}

// Runs both checks even when the first fails, so that one call reports everything found.
bool TCalibrations::PreValidate(std::string& Msg, const TStringList& OtuNames, const TTreeData& Tree) {
  Msg.clear();
  std::string T;
  const bool Bounds = ValidateMinMaxTimes(T, Tree);
  if (!Bounds) Msg += T + "\n";
  // Marking appends to the string it is given, so without this the text of the bounds check could
  // appear twice.
  T.clear();
  const bool Outgroup = ValidateAndFilterOutgroupConstraint(T, IsSampleTimes(), OtuNames, Tree);
  if (!Outgroup) Msg += T;
  Msg = Trim(Msg);
  return Bounds && Outgroup;
}

// Runs four checks in a fixed order, each on the records the previous ones left valid, and carries
// on after a failure to collect all messages. The kind of list decides which second and third
// check is used.
bool TCalibrations::DoAllValidations(std::string& Msg, bool Flag, const TStringList& OtuNames,
                                     const TTreeData& Tree) {
  auto Progress = [this](int32_t p, const std::string& Status) {
    if (OnProgress) OnProgress(p, Status);
  };
  std::string T;
  bool Result = true;
  Msg.clear();
  try {
    const bool Tips = IsSampleTimes();
    Progress(15, "validating calibrations...");
    if (!ValidateCalibrations(T, OtuNames, Tree)) {
      Msg = T + "\n";
      Result = false;
    }
    Progress(30, Tips ? "checking sample times..." : "checking calibration times...");
    if (!(Tips ? ValidateAllAreSampleTimes(T, Tree) : ValidateAllAreInternalNodes(T, Tree))) {
      Msg = T + "\n";
      Result = false;
    }
    Progress(60, Tips ? "checking sample times" : "checking min and max constraints");
    if (!(Tips ? ValidateAllSampleTimesProvided(T, OtuNames, Tree) : ValidateMinMaxTimes(T, Tree))) {
      Msg += T + "\n";
      Result = false;
    }
    Progress(80, "checking outgroup");
    if (!ValidateAndFilterOutgroupConstraint(T, Tips, OtuNames, Tree)) {
      Msg += T;
      Result = false;
    }
    Progress(95, "checking sample times");
    // T is not cleared between the checks and marking appends to it, so the same text can reach
    // Msg more than once.
    Msg = RemoveDuplicateStrings(Trim(Msg));
    if (Result) {
      // The checks skip records that were already invalid, so they can all pass while such records
      // remain. With one invalid, unselected record, Flag set lets the list pass and Flag unset
      // fails it.
      const int32_t Invalid = Flag ? NumInvalidCalibrationsThatAreSelected() : NumInvalidCalibrations();
      if (Invalid > 0) {
        Result = false;
        Msg = fmt::format("{} {} Invalid calibration(s) encountered.", Msg, Invalid);
      }
      IsValidated = true;
    }
    Progress(0, "");
  } catch (const std::exception& E) {
    // Text gathered before the exception stays in front of the error.
    Msg = Trim(Msg + " Oh no! An error occurred when validating calibrations: " + UserErrorText(E));
    return false;
  }
  return Result;
}

}  // namespace zova
