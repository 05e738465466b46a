#pragma once
// Engine text (UTF-8 std::string) to Qt text, for every window and dialog.

#include <QString>
#include <QStringList>
#include <string>

namespace zova {

inline QString ToQString(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

// An engine file filter ("Name|*.a;*.b|Name2|*.c") as Qt's ";;"-separated filter list.
inline QString QtFileFilter(const std::string& Filter) {
  QStringList parts = ToQString(Filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(),
                                          QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed());
  return out.join(QStringLiteral(";;"));
}

}  // namespace zova
