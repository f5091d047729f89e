// How a bender lays its source mesh along its interval.
#pragma once

enum class FillingMode {
  Once = 0,               // one copy from the interval's start, clamped at its end
  Repeat = 1,             // as many whole copies as fit; the remainder stays empty
  StretchToInterval = 2,  // one copy stretched over the whole interval
};
