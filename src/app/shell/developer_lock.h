#pragma once
// The about window's developer lock. The expected digest of the password is
// a setting of the installation (LockDigest= in the "[Developer]" section of
// the settings file, 32 hexadecimal digits); without one the lock never
// opens. The program holds no password of its own.

#include <functional>
#include <string>

namespace zova {

inline constexpr char DeveloperSection[] = "Developer";

// The configured digest in lower case; empty when unset or not 32
// hexadecimal digits. A file that cannot be read gives empty too.
std::string ReadDeveloperLockDigest(const std::string& IniFile);
// True when Entry opens the lock: it is not blank once trimmed of spaces,
// and the MD5 digest of the entry as typed (Md5Hex: 32 lower-case digits)
// equals ExpectedDigest. A blank entry or an empty expected digest is
// refused without computing a digest.
bool DeveloperLockOpens(const std::string& Entry, const std::string& ExpectedDigest,
                        const std::function<std::string(const std::string&)>& Md5Hex);

}  // namespace zova
