#pragma once
// The program's exception hierarchy. Every failure is an exception with an
// English message; a help context at or above zero travels with it (error
// codes double as help-context numbers).

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zova {

// Fills Frames with up to MaxFrames return addresses of the calling thread,
// innermost first, leaving out the first Skip frames above the caller.
// Returns how many were stored.
int32_t CaptureCallStack(void** Frames, int32_t MaxFrames, int32_t Skip);

// Error codes in use.
inline constexpr int32_t HC_CodonBasedTestNeedsCoding = 4505;
inline constexpr int32_t HC_InvalidDistances = 4510;
inline constexpr int32_t HC_NoCommonSites = 4511;
inline constexpr int32_t HC_NotEnoughGroups = 4512;
inline constexpr int32_t HC_NotEnoughTaxa = 4513;
inline constexpr int32_t HC_OptionNotActivated = 4514;
inline constexpr int32_t HC_Unexpected_Error = 4523;  // no specific code
inline constexpr int32_t HC_User_Stopped = 4524;      // the user cancelled

// Base of every exception the program raises itself.
class EZovaError : public std::runtime_error {
 public:
  explicit EZovaError(const std::string& Msg, int32_t HelpContext = -1)
      : std::runtime_error(Msg), FHelpContext(HelpContext) {
    FStackDepth = CaptureCallStack(FStack.data(), MaxStackFrames, 0);
  }
  int32_t HelpContext() const { return FHelpContext; }
  // The class name shown in crash reports.
  virtual const char* ClassName() const { return "Exception"; }

  // The call stack where the error was made (innermost first), for crash reports.
  static constexpr int32_t MaxStackFrames = 32;
  void* const* StackFrames() const { return FStack.data(); }
  int32_t StackDepth() const { return FStackDepth; }

 private:
  int32_t FHelpContext;
  std::array<void*, MaxStackFrames> FStack{};
  int32_t FStackDepth = 0;
};

// The user stopped the computation; never shown as an error.
class EAbort : public EZovaError {
 public:
  explicit EAbort(const std::string& Msg = {}) : EZovaError(Msg) {}
  const char* ClassName() const override { return "EAbort"; }
};

// Allocation failure reported in the program's own words.
class EOutOfMemory : public EZovaError {
 public:
  explicit EOutOfMemory(const std::string& Msg = "Out of memory") : EZovaError(Msg) {}
  const char* ClassName() const override { return "EOutOfMemory"; }
};

// A malformed number, date or other text conversion.
class EConvertError : public EZovaError {
 public:
  using EZovaError::EZovaError;
  const char* ClassName() const override { return "EConvertError"; }
};

// Reading or writing a file failed.
class EFileError : public EZovaError {
 public:
  using EZovaError::EZovaError;
  const char* ClassName() const override { return "EInOutError"; }
};

}  // namespace zova
