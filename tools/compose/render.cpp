// Renders a module once through with libopenmpt, channels muted or not, and
// notes the rows it plays; judging the sound is left to the check.
#include "render.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace compose {

namespace {
constexpr int chunk = 256;  // short enough to see every row go by
}  // namespace

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

Render render(const std::vector<uint8_t>& bytes, double limitSeconds, const std::vector<bool>& muted) {
    Render out;
    std::ostringstream log;
    openmpt::module_ext m(bytes, log);
    auto* interactive = static_cast<openmpt::ext::interactive*>(m.get_interface(openmpt::ext::interactive_id));
    for (size_t c = 0; c < muted.size(); ++c)
        if (muted[c] && interactive) interactive->set_channel_mute_status(std::int32_t(c), true);
    m.select_subsong(0);
    m.set_repeat_count(0);
    m.ctl_set_text("play.at_end", "stop");
    out.seconds = m.get_duration_seconds();
    std::vector<float> left(chunk), right(chunk);
    double squares = 0;
    size_t limit = size_t(limitSeconds * renderRate);
    while (out.mono.size() < limit) {
        size_t n = m.read(renderRate, chunk, left.data(), right.data());
        if (n == 0) break;
        // The row reached in this chunk; it started somewhere within it.
        std::pair<int, int> at{m.get_current_pattern(), m.get_current_row()};
        // A short read is the end: the position has already gone back to the start.
        if (n == size_t(chunk) && (out.rows.empty() || out.rows.back() != at)) {
            out.rows.push_back(at);
            out.played.push_back({at.first, at.second, double(out.mono.size()) / renderRate});
        }
        for (size_t i = 0; i < n; ++i) {
            out.peak = std::max({out.peak, double(std::fabs(left[i])), double(std::fabs(right[i]))});
            squares += double(left[i]) * left[i] + double(right[i]) * right[i];
            out.mono.push_back(0.5f * (left[i] + right[i]));
            out.left.push_back(left[i]);
            out.right.push_back(right[i]);
        }
    }
    out.rms = out.mono.empty() ? 0 : std::sqrt(squares / (2.0 * out.mono.size()));
    return out;
}

}  // namespace compose
