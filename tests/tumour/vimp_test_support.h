#pragma once
// What the VIMP tests share: the Jukes-Cantor model their runs fit.

#include <memory>

#include "common/string_list.h"
#include "likelihood/jc_model.h"
#include "tumour/vimp_run.h"

namespace zova::test {

inline TVimpRun::TModelFactory JcModelFactory() {
  return [](const TStringList&) { return std::make_unique<TJCModel>(0.0L, false, 1); };
}

}  // namespace zova::test
