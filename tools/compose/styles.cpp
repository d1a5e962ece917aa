// Each style's defaults and the variants a tune's seed picks among: drum
// patterns, waves, bass lines and echo.
#include "composer_impl.h"

namespace compose::detail {

// Starts from the style's row in the table and, for styles with a variants row, replaces its
// drums, waves, bass kind and echo with seeded picks, and also sets the intro and form kinds.
Traits traitsFor(Style s, uint64_t seed) {
    static const Traits table[] = {
        // bouncy
        {"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", Wave::pulse25, Wave::pulse12,
         Wave::pulse50, Wave::softSquare, Wave::pulse25, 0, 0, {2, 5, 3, 2, 1, 1}, 45, 3, 10, 3, 0, 0},
        // melancholic
        {"x.........x.....", "........x.......", "x...x...x...x...", Wave::triangle, Wave::pulse25,
         Wave::softSquare, Wave::supersaw, Wave::triangle, 5, 1, {6, 4, 1, 3, 1, 2}, 5, 4, 30, 4, 0, 0},
        // driving
        {"x...x...x...x...", "....x.......x...", "..x...x...x...x.", Wave::saw, Wave::pulse25,
         Wave::pwm, Wave::supersaw, Wave::pulse12, 1, 0, {2, 6, 3, 2, 1, 1}, 25, 3, 10, 3, 0, 0},
        // funky
        {"x..x......x..x..", "....x..x.x..x..x", "xxxxxxxxxxxxxxxx", Wave::pulse25, Wave::pulse12,
         Wave::saw, Wave::organ, Wave::pulse25, 3, 2, {2, 4, 4, 3, 3, 2}, 50, 3, 35, 3, 0, 0},
        // ambient
        {"x...............", "................", "....x.......x...", Wave::sine, Wave::triangle,
         Wave::pwm, Wave::supersaw, Wave::softSquare, 4, 1, {6, 2, 0, 3, 1, 3}, 0, 3, 20, 6, 0, 0},
        // epic
        {"x.x...x.x.x...x.", "....x.......x...", "x.x.x.x.x.x.x.x.", Wave::saw, Wave::pulse25,
         Wave::supersaw, Wave::supersaw, Wave::pulse50, 1, 0, {3, 6, 2, 3, 1, 1}, 15, 4, 15, 3, 0, 0},
    };
    // Indexes by the style's value; the table has six rows.
    Traits t = table[int(s)];

    struct Drums { const char *kick, *snare, *hat; };
    // Per style, three drum sets, three lead waves and two each of arp wave, bass wave, bass kind
    // and echo delay. In every row the first drum set repeats the style's table row.
    struct Variants {
        Drums drums[3];
        Wave lead[3], arp[2], bass[2];
        int bassKind[2];
        int echo[2];
    };
    // Five rows, one per style except epic.
    static const Variants variants[] = {
        // bouncy
        {{{"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x."},
          {"x.......x.x.....", "....x.......x..x", "xxxxxxxxxxxxxxxx"},
          {"x...x...x...x...", "....x.......x...", "..x...x...x...x."}},
         {Wave::pulse50, Wave::pulse25, Wave::pulse12}, {Wave::pulse12, Wave::pulse25},
         {Wave::pulse25, Wave::triangle}, {0, 1}, {3, 6}},
        // melancholic
        {{{"x.........x.....", "........x.......", "x...x...x...x..."},
          {"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."},
          {"x.........x.....", "........x.......", "x.x.x.x.x.x.x.x."}},
         {Wave::softSquare, Wave::triangle, Wave::pulse50}, {Wave::pulse25, Wave::pulse12},
         {Wave::triangle, Wave::softSquare}, {5, 4}, {6, 4}},
        // driving
        {{{"x...x...x...x...", "....x.......x...", "..x...x...x...x."},
          {"x...x...x...x..x", "....x.......x...", "x.xxx.xxx.xxx.xx"},
          {"x...x...x...x...", "....x.......x...", "xxxxxxxxxxxxxxxx"}},
         {Wave::pwm, Wave::pulse25, Wave::saw}, {Wave::pulse25, Wave::pulse12},
         {Wave::saw, Wave::pulse25}, {1, 0}, {3, 6}},
        // funky
        {{{"x..x......x..x..", "....x..x.x..x..x", "xxxxxxxxxxxxxxxx"},
          {"x.....x...x.....", "....x.......x.x.", "x.xxx.xxx.xxx.xx"},
          {"x..x...x..x.....", "....x..x....x...", "x.x.x.x.x.x.x.x."}},
         {Wave::saw, Wave::pulse25, Wave::organ}, {Wave::pulse12, Wave::pulse25},
         {Wave::pulse25, Wave::pulse50}, {3, 3}, {3, 2}},
        // ambient
        {{{"x...............", "................", "....x.......x..."},
          {"x.........x.....", "................", "..x...x...x...x."},
          {"x.......x.......", "................", "....x.......x..."}},
         {Wave::pwm, Wave::triangle, Wave::pulse50}, {Wave::triangle, Wave::pulse25},
         {Wave::triangle, Wave::softSquare}, {4, 4}, {6, 8}},
    };
    // Epic has no variants row, so it returns its table defaults whatever the seed.
    if (int(s) >= int(sizeof variants / sizeof variants[0])) return t;
    const Variants& v = variants[int(s)];
    // A fixed constant is XORed into the seed, so these picks do not come from a plain Rng(seed).
    Rng pick(seed ^ 0xA5A5F00Dull);
    // Picks are drawn in a fixed order. Adding, removing or reordering one changes every later
    // pick for the same seed.
    const Drums& d = v.drums[pick.below(3)];
    t.kick = d.kick;
    t.snare = d.snare;
    t.hat = d.hat;
    t.leadWave = v.lead[pick.below(3)];
    t.arpWave = v.arp[pick.below(2)];
    t.bassWave = v.bass[pick.below(2)];
    t.bassKind = v.bassKind[pick.below(2)];
    t.echoDelay = v.echo[pick.below(2)];
    // Intro and form kinds come only from the seed, with no per-style list.
    t.introKind = pick.below(3);
    t.formKind = pick.below(3);
    return t;
}

}  // namespace compose::detail
