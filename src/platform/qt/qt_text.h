#pragma once
// Engine text (UTF-8 std::string) to Qt text, for every window and dialog.

#include <QString>
#include <string>

namespace zova {

inline QString ToQString(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

}  // namespace zova
