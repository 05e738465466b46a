#pragma once
// The errors of the platform layer, whose messages are written for the user
// ("Cannot open the archive \"a.zip\": No such file or directory"). The layer
// lies below the program's own EZovaError, so its errors have a root of
// their own; the user-message helper shows both kinds as they are.

#include <stdexcept>

namespace zova {

class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zova
