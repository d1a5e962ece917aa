// The one shared interaction state, and the playlist glide that both modes apply to it.
#include "skin/ui_state.h"

CGUiState uiState{};

namespace {

// The single-precision 0.002 widened: the glide's timing depends on it.
constexpr double glideRate = 0.0020000000949949026;

}  // namespace

float glideListOffset(float listOffset, float t) {
  long double l = listOffset;
  long double step = static_cast<long double>(glideRate) * t;
  if (l > 0) {
    l = l - (step + step * l);
    if (l < 0) l = 0;
  } else if (l < 0) {
    l = l + (step - step * l);
    if (l > 0) l = 0;
  }
  return static_cast<float>(l);
}
