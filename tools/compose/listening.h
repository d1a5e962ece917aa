// What a listener follows in one rendered tune, for the check: the lead
// against its harmony, the mix, the sections, the ending, the fills, DC and
// sample centring. The maths lives in measures.h; this file gathers its inputs.
#pragma once

#include "render.h"
#include "set_report.h"
#include "tune_map.h"

#include <string>
#include <vector>

namespace compose {

// The map of a bundled tune: its sheet in `sheets` arranged again, found
// through the roster by the file's name; false for any other file.
bool tuneMap(const std::string& path, const std::string& sheets, TuneMap& map);

// `map` is null for a module nobody described: roles and beats are guessed.
Listening listen(const std::vector<uint8_t>& bytes, const Render& sound, const ModFile& module,
                 const std::vector<int>& playedSamples, const TuneMap* map);

}  // namespace compose
