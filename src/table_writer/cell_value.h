#pragma once
// One value handed to the table writer: a number of a given kind, a text, a
// Boolean or nothing. The kind decides how the writer stores the value
// (numbers as numbers, the rest as text) and how it measures its width, so
// it is kept exactly as the producer passed it: a float stays single
// precision, a byte stays a byte.

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zova {

enum TVarType : uint8_t {
  varEmpty,
  varSmallint,
  varInteger,
  varSingle,
  varDouble,
  varCurrency,
  varDate,
  varBoolean,
  varDecimal,
  varShortInt,
  varByte,
  varWord,
  varLongWord,
  varInt64,
  varUInt64,
  varString
};

class TCellValue {
 public:
  TCellValue() = default;
  TCellValue(const char* Text) : FType(varString), FText(Text ? Text : "") {}
  TCellValue(std::string Text) : FType(varString), FText(std::move(Text)) {}
  TCellValue(std::string_view Text) : FType(varString), FText(Text) {}
  TCellValue(char Ch) : FType(varString), FText(1, Ch) {}
  TCellValue(bool Value) : FType(varBoolean), FInt(Value ? 1 : 0) {}
  template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) TCellValue(T Value) {
    if constexpr (std::is_floating_point_v<T>) {
      FType = sizeof(T) == sizeof(float) ? varSingle : varDouble;
      FDouble = static_cast<double>(Value);
    } else if constexpr (std::is_signed_v<T>) {
      FType = sizeof(T) == 1 ? varShortInt : sizeof(T) == 2 ? varSmallint : sizeof(T) == 4 ? varInteger : varInt64;
      FInt = static_cast<int64_t>(Value);
    } else {
      FType = sizeof(T) == 1 ? varByte : sizeof(T) == 2 ? varWord : sizeof(T) == 4 ? varLongWord : varUInt64;
      FUInt = static_cast<uint64_t>(Value);
    }
  }
  // The floating kinds without a C++ type of their own.
  static TCellValue Currency(double Value) { return Floating(varCurrency, Value); }
  static TCellValue Date(double Value) { return Floating(varDate, Value); }
  static TCellValue Decimal(double Value) { return Floating(varDecimal, Value); }

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }

  double AsDouble() const {
    switch (FType) {
      case varSingle:
      case varDouble:
      case varCurrency:
      case varDate:
      case varDecimal:
        return FDouble;
      case varByte:
      case varWord:
      case varLongWord:
      case varUInt64:
        return static_cast<double>(FUInt);
      case varEmpty:
      case varString:
        return 0;
      default:
        return static_cast<double>(FInt);
    }
  }
  // The whole-number text of a number (floating kinds rounded).
  std::string IntegerText() const {
    switch (FType) {
      case varByte:
      case varWord:
      case varLongWord:
      case varUInt64:
        return std::to_string(FUInt);
      case varSingle:
      case varDouble:
      case varCurrency:
      case varDate:
      case varDecimal:
        return std::isfinite(FDouble) ? fmt::format("{:.0f}", std::nearbyint(FDouble)) : fmt::format("{}", FDouble);
      case varEmpty:
      case varString:
        return {};
      default:
        return std::to_string(FInt);
    }
  }
  // The value's own text: texts as they are, numbers in decimal form, Booleans as "True"/"False".
  std::string AsString() const {
    switch (FType) {
      case varEmpty:
        return {};
      case varString:
        return FText;
      case varBoolean:
        return FInt ? "True" : "False";
      case varSingle:
        return fmt::format("{}", static_cast<float>(FDouble));
      case varDouble:
      case varCurrency:
      case varDate:
      case varDecimal:
        return fmt::format("{:.15g}", FDouble);
      default:
        return IntegerText();
    }
  }

 private:
  static TCellValue Floating(TVarType Type, double Value) {
    TCellValue v;
    v.FType = Type;
    v.FDouble = Value;
    return v;
  }

  TVarType FType = varEmpty;
  union {
    int64_t FInt = 0;
    uint64_t FUInt;
    double FDouble;
  };
  std::string FText;
};

}  // namespace zova
