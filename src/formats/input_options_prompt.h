#pragma once
// The question the data readers put to the user when a file (FASTA, or own
// format without a "!Format" statement) does not state its kind of data and
// its missing, gap and identical symbols. The engine asks through
// IInputOptionsPrompt; the user interface installs its dialog, tests install
// scripted answers, and without either a default answers from the defaults.
// (Whether nucleotide data are protein-coding is asked through the platform
// dialogs, the genetic code through the installation host of
// install_seq_data.h.)
//
// The checks of the input-data options dialog live here too, so the dialog
// and any other front end refuse the same symbols with the same messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/token_codes.h"

namespace zova {

// The answers of the input-data options dialog.
struct TInputDataOptions {
  TSnTokenCode DataType = snNucleotide;
  // snLowerMatrix or snUpperMatrix for distances, else snNoToken.
  TSnTokenCode DataFormat = snNoToken;
  char MissingSym = '?';
  char GapSym = '-';
  char IdenticalSym = '.';
};

class IInputOptionsPrompt {
 public:
  virtual ~IInputOptionsPrompt() = default;
  // Shows the input-data options dialog; AllowDistance false hides its
  // "Pairwise Distance" choice. Options carries the starting values in and
  // the answers out (changed only on OK). False when the user cancelled.
  virtual bool PromptInputDataOptions(TInputDataOptions& Options, bool AllowDistance) = 0;
};

// The default keeps the given input options (nucleotide data, "?", "-", "."
// unless the caller set others) and answers OK.
class TDefaultInputOptionsPrompt : public IInputOptionsPrompt {
 public:
  bool PromptInputDataOptions(TInputDataOptions& Options, bool AllowDistance) override;
};

// The installed prompt; never null.
IInputOptionsPrompt& InputOptionsPrompt();
// Installs Impl (not owned; null restores the default); returns the previous one.
IInputOptionsPrompt* SetInputOptionsPrompt(IInputOptionsPrompt* Impl);

// Installs a prompt for the lifetime of the object.
class TScopedInputOptionsPrompt {
 public:
  explicit TScopedInputOptionsPrompt(IInputOptionsPrompt& Prompt) : FPrevious(SetInputOptionsPrompt(&Prompt)) {}
  ~TScopedInputOptionsPrompt() { SetInputOptionsPrompt(FPrevious); }
  TScopedInputOptionsPrompt(const TScopedInputOptionsPrompt&) = delete;
  TScopedInputOptionsPrompt& operator=(const TScopedInputOptionsPrompt&) = delete;

 private:
  IInputOptionsPrompt* FPrevious;
};

// ---- Checks of the input-data options dialog ----
// "-", "." and "?" are valid; a letter is valid unless it is one of the
// nucleotide codes A B C D G H K M R S T U V W Y (either case); nothing else.
bool ValidSpecialIs(char Symbol);

// Which edit a failed check points at.
enum class TInputSymbolField : uint8_t { None, Gap, Missing, Identical };

struct TInputSymbolsCheck {
  bool Ok = true;
  std::string Message;  // empty when Ok
  TInputSymbolField Field = TInputSymbolField::None;
};

// The checks run when OK is pressed for sequence data, on the texts of the
// three edits: an empty (after trimming) gap, missing or identical edit, in
// that order, gives "Please provide a gap symbol", "Please provide a missing
// data symbol", "Please provide an identical data symbol" and names its edit;
// otherwise the first characters must pass ExamineThreeSymbols.
TInputSymbolsCheck CheckInputDataSymbols(std::string_view GapText, std::string_view MissingText,
                                         std::string_view IdenticalText);
// Checks the three symbols; the message of the last failing check wins:
// "Invalid alignment gap symbol: ", "Invalid Missing data symbol: ",
// "Invalid identical symbol: " (each followed by its edit's text) and, when
// two of the three are equal, "Three symbols must be different: " followed
// by the three texts joined by ",". Empty when all hold.
std::string ExamineThreeSymbols(std::string_view GapText, std::string_view MissingText, std::string_view IdenticalText);

}  // namespace zova
