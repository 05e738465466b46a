#pragma once
// The program's exception hierarchy. Every failure is an exception with an
// English message; a help context at or above zero travels with it (error
// codes double as help-context numbers).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zova {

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
      : std::runtime_error(Msg), FHelpContext(HelpContext) {}
  int32_t HelpContext() const { return FHelpContext; }
  // The class name shown in crash reports.
  virtual const char* ClassName() const { return "Exception"; }

 private:
  int32_t FHelpContext;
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
