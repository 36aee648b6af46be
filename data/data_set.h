#pragma once
// The plain data set used for scripts, sound effects, music, voices and other data.

#include "data/data_set_base.h"

class CDataSet : public CDataSetBase {
 public:
  CDataSet() = default;
  ~CDataSet() override = default;
};
