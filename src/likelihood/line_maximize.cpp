#include "likelihood/line_maximize.h"

#include <algorithm>
#include <cmath>

namespace zova {

namespace {

constexpr long double GoldenRatio = 1.618033988749894848L;
constexpr long double GoldenSection = 0.381966011250105152L;  // 2 - golden ratio

struct TLinePoint {
  long double X, F;
};

}  // namespace

TLineMaximum LineMaximize(const TLineFunction& f, long double Lo, long double Hi, long double X0, long double F0,
                          long double Step, long double Tol, int32_t MaxEval) {
  TLineMaximum Best{X0, F0, 0};
  if (!(Hi > Lo)) return Best;
  X0 = std::clamp(X0, Lo, Hi);
  Best.X = X0;
  auto Eval = [&](long double x) {
    const long double v = f(x);
    ++Best.Evaluations;
    // NaN never wins: the comparison below fails for it.
    if (v > Best.F) {
      Best.F = v;
      Best.X = x;
    }
    return std::isnan(static_cast<double>(v)) ? -HUGE_VALL : v;
  };
  Step = std::max(std::fabs(Step), 2.0L * Tol);

  // Bracket [a, b] around the best point so far (one end may be a bound at
  // which the maximum lies).
  TLinePoint a{X0, F0}, b{X0, F0};
  {
    long double Dir = X0 + Step <= Hi ? 1.0L : -1.0L;
    long double x1 = std::clamp(X0 + Dir * Step, Lo, Hi);
    long double f1 = Eval(x1);
    if (!(f1 > F0)) {
      // Downhill this way: look on the other side.
      const long double x2 = std::clamp(X0 - Dir * Step, Lo, Hi);
      if (x2 == X0) {
        // At a bound with the first trial worse: the maximum lies between.
        a = Dir > 0 ? TLinePoint{X0, F0} : TLinePoint{x1, f1};
        b = Dir > 0 ? TLinePoint{x1, f1} : TLinePoint{X0, F0};
      } else if (const long double f2 = Eval(x2); !(f2 > F0)) {
        a = {std::min(x1, x2), x1 < x2 ? f1 : f2};
        b = {std::max(x1, x2), x1 < x2 ? f2 : f1};
      } else {
        Dir = -Dir;
        x1 = x2;
        f1 = f2;
      }
    }
    if (a.X == b.X) {
      // Rising along Dir: step further by the golden ratio until it falls.
      TLinePoint Prev{X0, F0}, Cur{x1, f1};
      long double d = std::fabs(x1 - X0);
      for (;;) {
        const bool AtBound = Dir > 0 ? Cur.X >= Hi : Cur.X <= Lo;
        if (Best.Evaluations >= MaxEval) return Best;
        if (AtBound) {
          // The maximum lies between the last point and the bound.
          a = Dir > 0 ? Prev : Cur;
          b = Dir > 0 ? Cur : Prev;
          break;
        }
        d *= GoldenRatio;
        const long double xn = std::clamp(Cur.X + Dir * d, Lo, Hi);
        const long double fn = Eval(xn);
        if (fn > Cur.F) {
          Prev = Cur;
          Cur = {xn, fn};
          continue;
        }
        a = Dir > 0 ? Prev : TLinePoint{xn, fn};
        b = Dir > 0 ? TLinePoint{xn, fn} : Prev;
        break;
      }
    }
  }

  // Brent's method on [a.X, b.X] from the best point so far (minimising -f).
  long double lo = a.X, hi = b.X;
  long double x = Best.X, w = x, v = x;
  long double fx = -Best.F, fw = fx, fv = fx;
  long double d = 0.0L, e = 0.0L;
  while (Best.Evaluations < MaxEval) {
    const long double mid = 0.5L * (lo + hi);
    const long double tol1 = Tol, tol2 = 2.0L * tol1;
    if (std::fabs(x - mid) <= tol2 - 0.5L * (hi - lo)) break;
    bool Golden = true;
    if (std::fabs(e) > tol1) {
      long double r = (x - w) * (fx - fv);
      long double q = (x - v) * (fx - fw);
      long double p = (x - v) * q - (x - w) * r;
      q = 2.0L * (q - r);
      if (q > 0.0L) p = -p;
      q = std::fabs(q);
      const long double etemp = e;
      e = d;
      if (!(std::fabs(p) >= std::fabs(0.5L * q * etemp) || p <= q * (lo - x) || p >= q * (hi - x))) {
        d = p / q;
        const long double u = x + d;
        if (u - lo < tol2 || hi - u < tol2) d = mid >= x ? tol1 : -tol1;
        Golden = false;
      }
    }
    if (Golden) {
      e = x >= mid ? lo - x : hi - x;
      d = GoldenSection * e;
    }
    const long double u = std::clamp(std::fabs(d) >= tol1 ? x + d : x + (d >= 0.0L ? tol1 : -tol1), Lo, Hi);
    const long double fu = -Eval(u);
    if (fu <= fx) {
      if (u >= x)
        lo = x;
      else
        hi = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x)
        lo = u;
      else
        hi = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  return Best;
}

}  // namespace zova
