#pragma once
// The rules of the sequence identity options, which the sequence data
// explorer asks for before it groups the selected sequences by identity:
// which sequence defines the major allele, which range of minor-allele
// frequency (percent) selects the sites to compare, and whether the
// reference takes part in the frequency calculation. The dialog
// (ui/sequence_identity_options_dlg.h) shows them; the explorer divides the
// cut-offs by 100.

#include <cstdint>
#include <string>

namespace zova {

struct TSequenceIdentityOptions {
  bool FirstSequenceIsReference = false;
  double MinCutoff = 1;
  double MaxCutoff = 100;
  bool UseRefSeqInFrequencyCalculation = false;
};

// Empty when the cut-offs are acceptable; "Min cutoff value cannot be
// greater than the max cutoff value" when the minimum exceeds the maximum
// by more than 1e-12 (equal values within that tolerance are accepted).
std::string CheckSequenceIdentityCutoffs(double MinCutoff, double MaxCutoff);

// The left edge that centres a tool bar of ToolBarWidth in ClientWidth,
// (ClientWidth - ToolBarWidth) / 2 rounded to the nearest integer (halves to
// even); Current when the tool bar is not narrower than the client.
int32_t CenteredToolBarLeft(int32_t ToolBarWidth, int32_t ClientWidth, int32_t Current);

}  // namespace zova
