#include "common/edit_distance.h"

#include <numeric>
#include <utility>

namespace zova {

int32_t Tdistance::LD(std::string_view S, std::string_view T) {
  if (S.empty()) return static_cast<int32_t>(T.size());
  if (T.empty()) return static_cast<int32_t>(S.size());
  // Row i of the table d[i][j] over j = 0..|T|; only two rows are live at once.
  const size_t m = T.size();
  if (FPrevious.size() < m + 1) {
    FPrevious.resize(m + 1);
    FCurrent.resize(m + 1);
  }
  int32_t* prev = FPrevious.data();
  int32_t* cur = FCurrent.data();
  std::iota(prev, prev + m + 1, 0);
  for (size_t i = 1; i <= S.size(); ++i) {
    cur[0] = static_cast<int32_t>(i);
    const char si = S[i - 1];
    for (size_t j = 1; j <= m; ++j) {
      const int32_t cost = si == T[j - 1] ? 0 : 1;
      cur[j] = Minimum(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost);
    }
    std::swap(prev, cur);
  }
  return prev[m];
}

}  // namespace zova
