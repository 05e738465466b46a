/*
 * Asks the user for the prototyper's input data type in a modal choice and hands back the
 * zero-based position of the chosen entry in one fixed list.
 */
#include "analysis/proto_data_type.h"

#include "common/version.h"
#include "platform/dialogs.h"

namespace zova {

const std::vector<std::string>& ProtoDataTypeItems() {
  // Order matters: "Protein (Amino Acid)" is reported as 2, so moving an entry changes what
  // callers receive.
  static const std::vector<std::string> Items = {"Nucleotide (Non-coding)", "Nucleotide (Coding)",
                                                 "Protein (Amino Acid)", " Pairwise Distances (ZOVA Format)",
                                                 "Newick Tree w/ Branch Lengths"};
  return Items;
}

bool PromptProtoDataType(int32_t& Index) {
  TChoiceRequest Request;
  Request.Caption = VER_ZOVA_WIN_CAPTION_PREFIX() + ": Prototyper Data Type";
  Request.Prompt =
      "The ZOVA prototyper requires that the data input file type be specified. Please select from the options "
      "below. ";
  Request.Items = ProtoDataTypeItems();
  int32_t Chosen = 0;
  if (Dialogs().ChooseItem(Request, Chosen) != mrOk) return false;
  // With five items only 0 to 4 pass; otherwise Index keeps the caller's value, as on cancel.
  if (Chosen < 0 || Chosen >= static_cast<int32_t>(Request.Items.size())) return false;
  Index = Chosen;
  return true;
}

}  // namespace zova
