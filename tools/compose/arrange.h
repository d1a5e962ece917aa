// Turns a lead sheet into a tracker song: sounds, parts on a row timeline,
// fills, accents, swells and an ending, cut into patterns.
#pragma once

#include "sheet.h"
#include "song.h"

#include <string>
#include <vector>

namespace compose {

// A MOD needs four beats to the bar (its patterns are 64 rows); the caller checks.
// What the arranger had to change (notes folded into a MOD's octaves) lands in `warnings`.
Song arrange(const Sheet& sheet, Format format, const std::string& title,
             std::vector<std::string>* warnings = nullptr);

}  // namespace compose
