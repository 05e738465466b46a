/*
 * Holds the process-wide prompt that answers input-option questions, and checks the symbols typed
 * as answers. InputOptionsPrompt and SetInputOptionsPrompt share one pointer under one mutex, with
 * a built-in default standing in while the pointer is null. CheckInputDataSymbols trims the three
 * texts, rejects empty ones and passes the rest to ExamineThreeSymbols, which tests each first
 * character with ValidSpecialIs.
 */
#include "formats/input_options_prompt.h"

#include <mutex>

#include "common/string_utils.h"

namespace zova {

bool TDefaultInputOptionsPrompt::PromptInputDataOptions(TInputDataOptions& Options, bool AllowDistance) {
  // Must come before the format test: a disallowed distance request with snLowerMatrix becomes
  // snNucleotide here, and the next line then clears its format.
  if (!AllowDistance && Options.DataType == snDistance) Options.DataType = snNucleotide;
  if (Options.DataType != snDistance) Options.DataFormat = snNoToken;
  return true;
}

namespace {

std::mutex& PromptLock() {
  static std::mutex lock;
  return lock;
}

IInputOptionsPrompt*& InstalledPrompt() {
  static IInputOptionsPrompt* prompt = nullptr;
  return prompt;
}

TDefaultInputOptionsPrompt& DefaultPrompt() {
  static TDefaultInputOptionsPrompt prompt;
  return prompt;
}

}  // namespace

IInputOptionsPrompt& InputOptionsPrompt() {
  // The lock covers the pointer lookup, not the use of the returned reference, so an installed
  // prompt must outlive its callers.
  std::lock_guard<std::mutex> guard(PromptLock());
  IInputOptionsPrompt* prompt = InstalledPrompt();
  return prompt ? *prompt : DefaultPrompt();
}

IInputOptionsPrompt* SetInputOptionsPrompt(IInputOptionsPrompt* Impl) {
  std::lock_guard<std::mutex> guard(PromptLock());
  IInputOptionsPrompt* previous = InstalledPrompt();
  InstalledPrompt() = Impl;
  // Null here means the default was active; passing it back to this function restores the default.
  return previous;
}

bool ValidSpecialIs(char Symbol) {
  if (Symbol == '-' || Symbol == '.' || Symbol == '?') return true;
  const char upper = UpperChar(Symbol);
  if (upper < 'A' || upper > 'Z') return false;
  static constexpr std::string_view NucleotideCodes = "ABCDGHKMRSTUVWY";
  // The remaining letters are valid: 'n' passes, while 'a' is found as 'A' and refused.
  return NucleotideCodes.find(upper) == std::string_view::npos;
}

std::string ExamineThreeSymbols(std::string_view GapText, std::string_view MissingText,
                                std::string_view IdenticalText) {
  const char gap = GapText.empty() ? '\0' : GapText[0];
  const char missing = MissingText.empty() ? '\0' : MissingText[0];
  const char identical = IdenticalText.empty() ? '\0' : IdenticalText[0];
  std::string msg;
  if (!ValidSpecialIs(gap)) msg = "Invalid alignment gap symbol: " + std::string(GapText);
  if (!ValidSpecialIs(missing)) msg = "Invalid Missing data symbol: " + std::string(MissingText);
  if (!ValidSpecialIs(identical)) msg = "Invalid identical symbol: " + std::string(IdenticalText);
  // Compares exact characters, so 'n' and 'N' count as different. Gap "-", missing "-" and
  // identical "." give "Three symbols must be different: -,-,.".
  if (gap == missing || gap == identical || missing == identical)
    msg = "Three symbols must be different: " + std::string(GapText) + "," + std::string(MissingText) + "," +
          std::string(IdenticalText);
  return msg;
}

TInputSymbolsCheck CheckInputDataSymbols(std::string_view GapText, std::string_view MissingText,
                                         std::string_view IdenticalText) {
  TInputSymbolsCheck result;
  const std::string_view gap = TrimView(GapText);
  const std::string_view missing = TrimView(MissingText);
  const std::string_view identical = TrimView(IdenticalText);
  auto fail = [&result](const char* Msg, TInputSymbolField Field) {
    result.Ok = false;
    result.Message = Msg;
    result.Field = Field;
    return result;
  };
  if (gap.empty()) return fail("Please provide a gap symbol", TInputSymbolField::Gap);
  if (missing.empty()) return fail("Please provide a missing data symbol", TInputSymbolField::Missing);
  if (identical.empty()) return fail("Please provide an identical data symbol", TInputSymbolField::Identical);
  // A failure found here leaves Field at None, since the message may concern more than one edit.
  result.Message = ExamineThreeSymbols(gap, missing, identical);
  result.Ok = result.Message.empty();
  return result;
}

}  // namespace zova
