#pragma once
#include "Foundation/Value.h"

// Eight random bytes, each from 1 to 127: the pad that closes every typed record.
fnd::Data getRemainData();
