// The one shared interaction state.
#include "skin/ui_state.h"

CGUiState uiState{};
