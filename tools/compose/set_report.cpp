// Tables of the figures per tune and across the set, the distance between
// tunes next to a real soundtrack's, and one verdict per target.
#include "set_report.h"

#include "centring.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace compose {

namespace {

// Limits for the set's own targets, used by groupSamples and reportTargets. Several verdict lines
// spell these numbers out in words, so changing one here means changing that text too.
constexpr double innerSilenceMax = 1.0;
constexpr double centsMax = 6.0;
constexpr double swingMedianMin = 3.0;
constexpr double sameSampleAbove = 0.99;
constexpr double sampleShareMax = 0.2;
constexpr size_t effectKindsMin = 2;
constexpr double distanceMargin = 0.05;
// The listener's targets.
constexpr double clashShareMax = 0.15;
// Shares here are fractions from 0 to 1, so 0.70 means 70 % of phrase ends. The form, ending and
// fill limits are counts of tunes, compared with the most shared entry from sharedBy.
constexpr double endsOnChordMedianMin = 0.70;
constexpr double offBeatMedianMin = 0.40;
constexpr double rangeMedianMin = 14;
constexpr int formShareMax = 8, endingShareMax = 10, fillShareMax = 6;
constexpr double ringMax = 1.1;  // "about a second"
constexpr double leadUnderMax = 7;
// hookLiftMin is the dB a hook section must rise over the section before it. dropMax bounds the
// deepest break, in dB.
constexpr double hookLiftMin = 1.5, dropMax = 8;
// Compared with the larger of the two channels' mean levels, in full-scale units.
constexpr double dcMax = 0.02;
// These two are judged only when the real modules supply the matching figures.
constexpr double lowMidOverMax = 1, drumsOffMax = 1;  // dB against the real modules' medians

// Takes its argument by value, so the sort leaves the caller's vector alone. An empty list gives
// 0, and an even count averages the two middle values: {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives
// 2.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Keeps what follows the first "_-_", drops the last extension, then cuts to 24 characters to fit
// the tables' %-24s columns. For example, "artist_-_night_drive.mod" gives "night_drive".
std::string shortName(const std::string& file) {
    std::string s = file;
    auto dash = s.find("_-_");
    if (dash != std::string::npos) s = s.substr(dash + 3);
    auto dot = s.rfind('.');
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s.size() > 24 ? s.substr(0, 24) : s;
}

// Prints one verdict line per target and counts the misses. reportTargets keeps a second instance
// for the distance margin, so that miss is printed but kept apart from the count it returns.
struct Verdicts {
    FILE* out;
    int missed = 0;
    void judge(bool pass, const char* target, const std::string& figure) {
        std::fprintf(out, "  %-4s %-58s %s\n", pass ? "pass" : "MISS", target, figure.c_str());
        missed += !pass;
    }
};

// Every figure reaches the format string as a double, counts included, so the format strings use
// %f conversions even for whole numbers. Output past 159 characters is cut off by snprintf.
std::string format(const char* f, double a, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// Finds the root of i's group in the union-find over played samples. Each step points i at its
// grandparent (path halving), so later lookups climb shorter chains.
int find(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

// distinct counts the waveform groups. largestShare is the share of all tunes that play the most
// widespread group. lines describes at most five groups heard in more than one tune.
struct SampleGroups {
    int distinct = 0;
    double largestShare = 0;
    std::vector<std::string> lines;
};

// Played samples of all tunes, joined when the same bytes or correlated above 0.99.
SampleGroups groupSamples(const std::vector<TuneFigures>& tunes) {
    // One entry per sample each tune plays, so the same sample index in two tunes gives two
    // entries.
    struct Used { int tune; const ModSample* sample; };
    std::vector<Used> used;
    for (size_t t = 0; t < tunes.size(); ++t)
        for (int s : tunes[t].playing.samples) used.push_back({int(t), &tunes[t].module.samples[size_t(s)]});
    std::vector<int> parent(used.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Compares every pair once. Pairs already in one group are skipped before the correlation is
    // computed, and a match hangs i's root under j's root. Grouping is therefore transitive: a
    // matching b and b matching c puts all three together.
    for (size_t i = 0; i < used.size(); ++i)
        for (size_t j = i + 1; j < used.size(); ++j)
            if (find(parent, int(i)) != find(parent, int(j)) &&
                sampleCorrelation(used[i].sample->data, used[j].sample->data) > sameSampleAbove)
                parent[size_t(find(parent, int(i)))] = find(parent, int(j));
    // Groups are indexed by root, so slots that are not roots stay empty. The first entry met for
    // a root gives the group its name, and tunes records which tunes play it, so a tune with two
    // matching samples counts once.
    struct Group { std::vector<bool> tunes; int count = 0; std::string name; };
    std::vector<Group> groups(used.size());
    SampleGroups out;
    for (size_t i = 0; i < used.size(); ++i) {
        Group& g = groups[size_t(find(parent, int(i)))];
        if (g.tunes.empty()) {
            g.tunes.assign(tunes.size(), false);
            g.name = used[i].sample->name;
            ++out.distinct;
        }
        if (!g.tunes[size_t(used[i].tune)]) ++g.count;
        g.tunes[size_t(used[i].tune)] = true;
    }
    // Empty slots have count 0 and sort to the end. Ties keep no particular order, since std::sort
    // is not stable.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
    // Example: in 10 tunes, with the widest-spread waveform heard in 3 of them, the share is 0.3,
    // which misses the sampleShareMax of 0.2.
    if (!tunes.empty() && !groups.empty()) out.largestShare = double(groups[0].count) / double(tunes.size());
    // Stops at the first group heard in a single tune; after the sort, every group before it has a
    // larger count.
    for (size_t i = 0; i < groups.size() && i < 5 && groups[i].count > 1; ++i)
        out.lines.push_back(format("%3.0f tunes share one waveform", groups[i].count) + " (\"" + groups[i].name + "\")");
    return out;
}

// Nearest neighbour of each tune within its own set: index and distance.
std::vector<std::pair<int, double>> nearest(const std::vector<TuneFigures>& set, const double* scales) {
    // A set of one tune keeps -1 and 1e9, and printNearest skips rows whose index is -1.
    std::vector<std::pair<int, double>> out(set.size(), {-1, 1e9});
    // Scans all ordered pairs, so each pair's distance is computed twice. Only a strictly smaller
    // distance replaces the current one, so ties keep the lower index j.
    for (size_t i = 0; i < set.size(); ++i)
        for (size_t j = 0; j < set.size(); ++j) {
            if (i == j) continue;
            // distance folds the per-part distances into one figure using the given scales.
            double d = distance(partDistances(set[i].sound, set[j].sound), scales);
            if (d < out[i].second) out[i] = {int(j), d};
        }
    return out;
}

// Prints each tune's distance to its nearest neighbour, then each part divided by its scale, so
// 1.000 in a column means the median of that part over the real pairs. A zero scale prints 0
// instead of dividing.
void printNearest(const std::vector<TuneFigures>& set, const std::vector<std::pair<int, double>>& nn,
                  const double* scales, FILE* out) {
    std::fprintf(out, "  %-24s %-24s %6s %7s %7s %7s %7s\n", "tune", "nearest", "dist", "groove", "timbre", "pitch",
                 "loud");
    for (size_t i = 0; i < set.size(); ++i) {
        if (nn[i].first < 0) continue;
        PartDistances p = partDistances(set[i].sound, set[size_t(nn[i].first)].sound);
        std::fprintf(out, "  %-24s %-24s %6.3f", shortName(set[i].name).c_str(),
                     shortName(set[size_t(nn[i].first)].name).c_str(), nn[i].second);
        for (int k = 0; k < distanceParts; ++k) std::fprintf(out, " %7.3f", scales[k] > 0 ? p.part[k] / scales[k] : 0);
        std::fprintf(out, "\n");
    }
}

}  // namespace

// Prints the per-tune table, the pitch note, the shared waveforms and the distance section, then
// one verdict per target. The returned count leaves out the margin, which is added to
// *marginMissed when that pointer is given.
int reportTargets(const std::vector<TuneFigures>& tunes, const std::vector<TuneFigures>& real,
                  const std::string& realNote, FILE* out, int* marginMissed) {
    std::fprintf(out, "%-24s %3s %6s %6s %6s %7s %6s %9s %4s  %s\n", "tune", "fmt", "inner", "swing", "crest",
                 "cents", "|cents|", "pitched", "smp", "effect kinds");
    std::vector<double> swings;
    int silent = 0, outOfTune = 0, mods = 0, expressive = 0;
    double worstSilence = 0, worstCents = 0;
    for (const TuneFigures& t : tunes) {
        // Unrendered tunes are left out of this table and of every figure gathered in this loop.
        // They still count in tunes.size() for the effect target, and they still take part in the
        // waveform grouping.
        if (!t.rendered) continue;
        const Playing& p = t.playing;
        std::string kinds;
        // Joins the effect kinds with commas for the last column.
        for (const std::string& k : p.effectKinds) kinds += (kinds.empty() ? "" : ", ") + k;
        std::fprintf(out, "%-24s %3s %5.2fs %5.1fdB %5.1fdB %+7.1f %7.1f %4d/%-4d %4zu  %zu: %s\n",
                     shortName(t.name).c_str(), t.module.xm ? "xm" : "mod", t.innerSilence, t.sound.swingDb,
                     t.sound.crestDb, p.meanCents, p.meanAbsCents, p.pitchedNotes, p.notes, p.samples.size(),
                     p.effectKinds.size(), kinds.c_str());
        swings.push_back(t.sound.swingDb);
        worstSilence = std::max(worstSilence, t.innerSilence);
        // A bool adds 1 or 0, so silent counts the tunes whose inner silence exceeds 1 s.
        silent += t.innerSilence > innerSilenceMax;
        // The cents target covers only MODs; the cents of XM tunes appear as a median in the note
        // line below. A MOD with no pitched notes counts as out of tune. worstCents keeps the sign
        // of the largest error, so -7.5 wins over +6.0.
        if (!t.module.xm) {
            ++mods;
            if (p.pitchedNotes == 0 || std::fabs(p.meanCents) > centsMax) ++outOfTune;
            if (std::fabs(p.meanCents) > std::fabs(worstCents)) worstCents = p.meanCents;
        }
        expressive += p.effectKinds.size() >= effectKindsMin;
    }
    // Only XM tunes with pitched notes feed this median, whether rendered or not.
    std::vector<double> xmCents;
    for (const TuneFigures& t : tunes)
        if (t.module.xm && t.playing.pitchedNotes) xmCents.push_back(t.playing.meanCents);
    std::fprintf(out, "loudness swing: 3 s windows, 10th to 90th percentile; cents: mean over the notes of pitched "
                      "samples against A = 440 Hz (XM median %+.1f)\n\n", median(xmCents));

    SampleGroups groups = groupSamples(tunes);
    std::fprintf(out, "sample waveforms played across the set: %d distinct\n", groups.distinct);
    for (const std::string& l : groups.lines) std::fprintf(out, "  %s\n", l.c_str());
    std::fprintf(out, "\n");

    Verdicts v{out};
    std::fprintf(out, "distance between tunes (groove, timbre, pitch profile at its best transposition, loudness)\n");
    bool distanceJudged = false;
    double realClosest = 0, realMedian = 0, ourClosest = 0, ourMedian = 0;
    // The distance needs at least three real modules, which gives at least three pairs to take
    // medians from.
    if (real.size() >= 3) {
        // Each part in units of its median over the real pairs, so that every part weighs alike.
        double scales[distanceParts];
        // With 5 real modules, each part's scale is the median of 10 pair distances.
        for (int k = 0; k < distanceParts; ++k) {
            std::vector<double> parts;
            for (size_t i = 0; i < real.size(); ++i)
                for (size_t j = i + 1; j < real.size(); ++j)
                    parts.push_back(partDistances(real[i].sound, real[j].sound).part[k]);
            scales[k] = median(parts);
        }
        // Both sets are measured with the real set's scales, so their distances compare directly.
        auto ours = nearest(tunes, scales);
        auto theirs = nearest(real, scales);
        std::fprintf(out, " real soundtrack (%zu modules):\n", real.size());
        printNearest(real, theirs, scales, out);
        std::fprintf(out, " bundled tunes:\n");
        printNearest(tunes, ours, scales, out);
        std::vector<double> a, b;
        for (auto& n : ours) a.push_back(n.second);
        for (auto& n : theirs) b.push_back(n.second);
        // theirs is never empty here, because real holds three modules or more.
        realClosest = *std::min_element(b.begin(), b.end());
        realMedian = median(b);
        ourClosest = a.empty() ? 0 : *std::min_element(a.begin(), a.end());
        ourMedian = median(a);
        // Counts the bundled tunes whose nearest neighbour is at or under the closest real pair.
        // When a is not empty, the first distance verdict below misses exactly when this count is
        // above zero.
        int closer = int(std::count_if(a.begin(), a.end(), [&](double d) { return d <= realClosest; }));
        std::fprintf(out, " nearest neighbour: real closest %.3f, median %.3f; bundled closest %.3f, median %.3f; "
                          "%d of %zu bundled tunes have a neighbour closer than the closest real pair\n\n",
                     realClosest, realMedian, ourClosest, ourMedian, closer, a.size());
        distanceJudged = true;
    } else {
        std::fprintf(out, " skipped: %s\n\n", realNote.c_str());
    }

    std::fprintf(out, "targets:\n");
    v.judge(silent == 0, "inner silence at most 1 s in every tune",
            format("%.0f tunes over; longest %.2f s", silent, worstSilence));
    // With no rendered MOD this target misses, since mods must be above zero.
    v.judge(mods > 0 && outOfTune == 0, "every MOD's mean pitch error within 6 cents",
            format("%.0f of %.0f MODs out; worst %+.1f cents", outOfTune, mods, worstCents));
    // An empty swings list gives median 0, which misses the 3 dB target. The min and max are
    // guarded against the empty list the same way.
    v.judge(median(swings) >= swingMedianMin, "median loudness swing at least 3 dB",
            format("median %.2f dB (%.2f to %.2f)", median(swings),
                   swings.empty() ? 0 : *std::min_element(swings.begin(), swings.end()),
                   swings.empty() ? 0 : *std::max_element(swings.begin(), swings.end())));
    v.judge(groups.largestShare <= sampleShareMax, "no waveform shared by more than a fifth of the tunes",
            format("largest share %.0f %%, %.0f distinct waveforms", 100 * groups.largestShare, groups.distinct));
    // Exactly half the tunes passes. For 13 tunes, 6 with two effect kinds gives 12 < 13 and
    // misses, while 7 passes.
    v.judge(2 * expressive >= int(tunes.size()), "at least two kinds of effect in at least half the tunes",
            format("%.0f of %.0f tunes", expressive, double(tunes.size())));
    if (distanceJudged) {
        // This test is strict, while the median test below accepts equality. A bundled pair
        // exactly as close as the closest real pair misses.
        v.judge(ourClosest > realClosest, "no tune nearer its neighbour than the closest real pair",
                format("bundled closest %.3f, real closest %.3f", ourClosest, realClosest));
        v.judge(ourMedian >= realMedian, "median nearest-neighbour distance at least the real one",
                format("bundled %.3f, real %.3f", ourMedian, realMedian));
        // A separate counter, so a missed margin prints as MISS but is left out of the value this
        // function returns.
        Verdicts margin{out};
        margin.judge(ourMedian >= realMedian + distanceMargin, "(listener) median nearest neighbour 0.05 above the real one",
                     format("bundled %.3f, real %.3f, margin %+.3f", ourMedian, realMedian, ourMedian - realMedian));
        if (marginMissed) *marginMissed += margin.missed;
    } else {
        std::fprintf(out, "  skip %-58s %s\n", "distance against a real soundtrack", realNote.c_str());
    }
    return v.missed;
}

// Prints one line per pitched sample a tune plays. Finetune and relative note print side by side,
// so finetune 5 with relative note -12 shows as "   5 -12".
void reportSampleTuning(const std::vector<TuneFigures>& tunes, FILE* out) {
    std::fprintf(out, "%-24s %-22s %8s %9s %6s %6s\n", "tune", "sample", "cycle", "finetune", "notes", "cents");
    for (const TuneFigures& t : tunes)
        for (const Playing::SampleTuning& s : t.playing.tuning) {
            const ModSample& m = t.module.samples[size_t(s.sample)];
            std::fprintf(out, "%-24s %-22s %8.3f %4d%+4d %6d %+6.1f\n", shortName(t.name).c_str(), m.name.c_str(),
                         s.cycle, m.finetune, m.relativeNote, s.notes, s.meanCents);
        }
    std::fprintf(out, "(finetune and relative note as stored; cycle in sample points)\n\n");
}

namespace {

// Returns part over whole, or 0 when whole is zero or less, so a tune without beats or onsets
// shows 0 % instead of dividing by zero.
double share(int part, int whole) { return whole > 0 ? double(part) / whole : 0; }

// An unmeasured tune gets one line with its note. For the others, any figure whose Known flag is
// off prints a dash, and dc shows the larger magnitude of the two channels' means.
void printListening(const std::vector<TuneFigures>& set, FILE* out) {
    std::fprintf(out, "%-24s %5s %6s %6s %5s %5s %3s %4s %4s %4s %6s %6s %6s %5s %5s %5s %6s %6s %5s %-10s %s\n",
                 "tune", "clash", "harsh", "ends", "off", "held", "rng", "span", "step", "leap", "lead", "drums", "lowmid",
                 "hook", "drop", "brk", "dc", "sample", "ring", "ending", "form");
    for (const TuneFigures& t : set) {
        const Listening& l = t.listening;
        if (!l.measured) {
            std::fprintf(out, "%-24s not measured: %s\n", shortName(t.name).c_str(), l.note.c_str());
            continue;
        }
        const LeadFigures& f = l.lead;
        // The dash strings are padded to the widths of the numbers they replace, so the columns
        // stay aligned.
        char hook[16] = "    -", below[16] = "    -", drums[16] = "     -";
        if (l.drumsKnown) std::snprintf(drums, sizeof drums, "%+6.1f", l.drumsVsMixDb);
        if (l.hookLiftKnown) std::snprintf(hook, sizeof hook, "%+5.1f", l.hookLiftDb);
        if (l.belowVerseKnown) std::snprintf(below, sizeof below, "%5.1f", l.belowVerseDb);
        std::fprintf(out,
                     "%-24s %4.0f%% %5.0f%% %5.0f%% %4.0f%% %4.0f%% %3d %4.1f %3.0f%% %3.0f%% %+6.1f %6s %+6.1f %5s "
                     "%5.1f %5s %6.3f %6.3f %5.2f %-10s %s\n",
                     shortName(t.name).c_str(), 100 * share(f.clashes, f.beats), 100 * share(f.harsh, f.beats),
                     100 * share(f.endsOnChord, f.phraseEnds), 100 * share(f.offBeat, f.onsets),
                     100 * share(f.heldOver, f.onsets), f.range, f.span, 100 * share(f.steps, f.intervals),
                     100 * share(f.leaps, f.intervals), l.leadVsRestDb, drums, l.lowMidDb, hook, l.deepestDropDb, below,
                     std::max(std::fabs(l.dc[0]), std::fabs(l.dc[1])), l.worstOffCentre, l.ringSeconds,
                     l.ending.c_str(), l.form.empty() ? "-" : l.form.c_str());
    }
}

// One value and the number of tunes it appears in.
struct Shared {
    std::string what;
    int tunes = 0;
};

// How many tunes share each value; the most shared first.
std::vector<Shared> sharedBy(const std::vector<std::vector<std::string>>& perTune) {
    // Each tune's values go through a set first, so a tune counts once per value however often it
    // lists it. For example, forms {"AABA"}, {"AABA"} and {"ABAB"} give AABA 2 and ABAB 1.
    std::map<std::string, int> count;
    for (const auto& values : perTune) {
        std::set<std::string> once(values.begin(), values.end());
        for (const std::string& v : once) ++count[v];
    }
    std::vector<Shared> out;
    for (const auto& [what, n] : count) out.push_back({what, n});
    // The map yields values in alphabetical order, and stable_sort keeps that order among equal
    // counts, so ties print alphabetically.
    std::stable_sort(out.begin(), out.end(), [](const Shared& a, const Shared& b) { return a.tunes > b.tunes; });
    return out;
}

// Prints the number of distinct values, then at most `lines` of the most shared ones with their
// tune counts.
void printShared(const char* title, const std::vector<Shared>& shared, size_t lines, FILE* out) {
    std::fprintf(out, "%s: %zu distinct\n", title, shared.size());
    for (size_t i = 0; i < shared.size() && i < lines; ++i)
        std::fprintf(out, "  %2d  %s\n", shared[i].tunes, shared[i].what.c_str());
}

}  // namespace

// Prints the listening table with its key, the first clashes, the real modules' table, the shared
// forms, endings and fills, and the medians. Then it judges each listener's target and returns the
// number of misses.
int reportListening(const std::vector<TuneFigures>& tunes, const std::vector<TuneFigures>& real, FILE* out) {
    std::fprintf(out, "what a listener follows (lead, harmony, form, ending, mix):\n");
    printListening(tunes, out);
    std::fprintf(out, "clash: beats where the lead sounds a note that is no chord tone, short passing or neighbour "
                      "note, or tension resolving by step in the beat; harsh: a semitone above a chord tone or a "
                      "tritone above the bass; ends: phrase-final notes on a chord tone; off: onsets off the beat, "
                      "held: of them held over the next beat; rng: semitones, lowest to highest, span: 5th to 95th "
                      "percentile; step 1-2, leap 5 or more; lead: the lead "
                      "alone against the rest alone, K-weighted, dB; drums: the drum channels alone against the whole "
                      "mix, the same way; lowmid: 250 to 500 Hz against 50 Hz to 10 kHz, dB; hook: a hook section against the one before; "
                      "drop: the deepest fall from one section to the next; brk: the deepest section without the hook "
                      "under the verses' level; dc: the larger channel's mean; sample: "
                      "the least centred sample's mean over its peak; ring: seconds of sound past the last written "
                      "note, off or cut\n");
    std::fprintf(out, "\nwhere the lead clashes first:\n");
    for (const TuneFigures& t : tunes) {
        std::string where;
        for (const std::string& c : t.listening.clashes) where += (where.empty() ? "" : "; ") + c;
        if (!where.empty()) std::fprintf(out, "  %-24s %s\n", shortName(t.name).c_str(), where.c_str());
    }
    // Notes of real modules are printed here only for measured ones; an unmeasured module already
    // shows its note in the table.
    if (!real.empty()) {
        std::fprintf(out, "\nreal modules, measured the same way:\n");
        printListening(real, out);
        for (const TuneFigures& t : real)
            if (t.listening.measured && !t.listening.note.empty())
                std::fprintf(out, "  %-24s %s\n", shortName(t.name).c_str(), t.listening.note.c_str());
    }

    // The mix's balance beside the real modules': the drums and the low mids.
    auto balance = [](const std::vector<TuneFigures>& set, std::vector<double>& drums, std::vector<double>& lowMid) {
        // Drums count only where the drum channels were found, and low mids count for every
        // measured tune, so the two lists can differ in length.
        for (const TuneFigures& t : set) {
            if (!t.listening.measured) continue;
            if (t.listening.drumsKnown) drums.push_back(t.listening.drumsVsMixDb);
            lowMid.push_back(t.listening.lowMidDb);
        }
    };
    // Whether the real modules' lists are empty decides, further down, whether the low-mid and
    // drum targets are judged at all.
    std::vector<double> drums, lowMid, realDrums, realLowMid;
    balance(tunes, drums, lowMid);
    balance(real, realDrums, realLowMid);

    std::vector<std::vector<std::string>> forms, endings, fills;
    std::vector<double> clash, ends, off, range, lead, drop, hookLifts, ring, dc, offCentre;
    int hookUp = 0, hookKnown = 0;
    std::string worstClash, worstLead, worstDrop, worstRing, worstDc, worstSample;
    // Names the tune when x beats every earlier value (higher or lower, as asked), then adds x.
    // The first tune therefore always starts as the worst, and ties keep the earlier tune.
    auto worst = [](std::vector<double>& v, double x, std::string& who, const std::string& name, bool higher) {
        if (v.empty() || (higher ? x > *std::max_element(v.begin(), v.end()) : x < *std::min_element(v.begin(), v.end())))
            who = name;
        v.push_back(x);
    };
    for (const TuneFigures& t : tunes) {
        const Listening& l = t.listening;
        if (!l.measured) continue;
        std::string name = shortName(t.name);
        // Form and ending are one value per tune. The closing figures are a list, which sharedBy
        // deduplicates later.
        forms.push_back({l.form});
        endings.push_back({l.ending});
        fills.push_back(l.closingFigures);
        worst(clash, share(l.lead.clashes, l.lead.beats), worstClash, name, true);
        ends.push_back(share(l.lead.endsOnChord, l.lead.phraseEnds));
        off.push_back(share(l.lead.offBeat, l.lead.onsets));
        range.push_back(l.lead.span);
        worst(lead, l.leadVsRestDb, worstLead, name, false);
        // The drop target uses the fall below the verses where that is known, and otherwise the
        // deepest fall between neighbouring sections.
        worst(drop, l.belowVerseKnown ? l.belowVerseDb : l.deepestDropDb, worstDrop, name, true);
        worst(ring, l.ringSeconds, worstRing, name, true);
        worst(dc, std::max(std::fabs(l.dc[0]), std::fabs(l.dc[1])), worstDc, name, true);
        worst(offCentre, std::fabs(l.worstOffCentre), worstSample, name + " " + l.worstSample, true);
        // The hook target counts only tunes where a lift was found; hookLifts feeds the printed
        // median.
        if (l.hookLiftKnown) {
            ++hookKnown;
            hookUp += l.hookLiftDb >= hookLiftMin;
            hookLifts.push_back(l.hookLiftDb);
        }
    }
    // Both return 0 for an empty list, so with no measured tune the worst-case targets pass.
    auto most = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    auto least = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); };
    std::fprintf(out, "\n");
    std::vector<Shared> formShared = sharedBy(forms), endingShared = sharedBy(endings), fillShared = sharedBy(fills);
    printShared("form shapes (sections lettered by melody and chords, with their bars)", formShared, 5, out);
    std::vector<std::vector<std::string>> plainForms;
    // Keeps only the capital letters of each form, so bar counts and other marks drop out: a form
    // written as "A8 B8 A8" becomes "ABA".
    for (const auto& f : forms) {
        std::string letters;
        for (char c : f[0])
            if (c >= 'A' && c <= 'Z') letters += c;
        plainForms.push_back({letters});
    }
    printShared("the same, letters alone", sharedBy(plainForms), 3, out);
    printShared("endings", endingShared, 6, out);
    printShared("closing drum figures (last half bar of a section where it differs from the bar before; k kick, s "
                "snare, h hat, t tom, c cymbal)",
                fillShared, 6, out);
    std::fprintf(out, "medians: clash %.0f %%, phrase ends on chord tones %.0f %%, off-beat onsets %.0f %%, span "
                      "%.1f semitones, lead against the rest %+.1f dB, hook lift %+.1f dB, deepest break under the verses %.1f dB\n\n",
                 100 * median(clash), 100 * median(ends), 100 * median(off), median(range), median(lead),
                 median(hookLifts), median(drop));
    std::fprintf(out, "the mix's balance, medians: drums against the whole %+.1f dB (real modules %+.1f dB, %zu with drum "
                      "channels of their own), 250 to 500 Hz %+.1f dB (real %+.1f dB)\n\n",
                 median(drums), median(realDrums), realDrums.size(), median(lowMid), median(realLowMid));

    Verdicts v{out};
    std::fprintf(out, "listener's targets:\n");
    // most() judges the worst tune and median() the typical one. Clash, ring, lead, drop, dc and
    // centring bound every tune; the remaining targets bound the median.
    v.judge(most(clash) <= clashShareMax, "no lead clashes on more than 15 % of its beats",
            format("worst %.0f %%", 100 * most(clash)) + " (" + worstClash + ")");
    v.judge(median(ends) >= endsOnChordMedianMin, "median phrase end on a chord tone 70 % or more",
            format("median %.0f %%", 100 * median(ends)));
    v.judge(median(off) >= offBeatMedianMin, "median share of lead onsets off the beat 40 % or more",
            format("median %.0f %%", 100 * median(off)));
    v.judge(median(range) >= rangeMedianMin, "median lead span (5th to 95th percentile) 14 semitones or more",
            format("median %.1f", median(range)));
    // The sharedBy lists are sorted with the most shared first, so entry 0 holds the largest
    // count. An empty list passes.
    v.judge(formShared.empty() || formShared[0].tunes <= formShareMax, "no form shape in more than 8 tunes",
            format("most shared by %.0f", formShared.empty() ? 0 : formShared[0].tunes));
    v.judge(endingShared.empty() || endingShared[0].tunes <= endingShareMax, "no ending kind in more than 10 tunes",
            format("most shared by %.0f", endingShared.empty() ? 0 : endingShared[0].tunes) +
                (endingShared.empty() ? "" : " (" + endingShared[0].what + ")"));
    v.judge(fillShared.empty() || fillShared[0].tunes <= fillShareMax, "no closing drum figure in more than 6 tunes",
            format("most shared by %.0f", fillShared.empty() ? 0 : fillShared[0].tunes));
    v.judge(most(ring) <= ringMax, "nothing rings more than about 1 s past its written end",
            format("longest %.2f s", most(ring)) + " (" + worstRing + ")");
    v.judge(least(lead) >= -leadUnderMax, "no lead more than about 7 dB under the rest of its mix",
            format("lowest %+.1f dB", least(lead)) + " (" + worstLead + ")");
    // Judged only when the real modules supplied low-mid figures, so the number of verdicts can
    // change with the real set.
    if (!realLowMid.empty()) {
        v.judge(median(lowMid) <= median(realLowMid) + lowMidOverMax, "250 to 500 Hz at most 1 dB heavier than real modules",
                format("median %+.1f dB, real %+.1f dB", median(lowMid), median(realLowMid)));
    }
    if (!realDrums.empty()) {
        v.judge(std::fabs(median(drums) - median(realDrums)) <= drumsOffMax, "drums within 1 dB of real modules' level",
                format("median %+.1f dB against the mix, real %+.1f dB", median(drums), median(realDrums)));
    }
    // Needs a strict majority of the tunes whose lift is known: 3 of 6 misses, 4 of 6 passes, and
    // with none known the target misses.
    v.judge(2 * hookUp > hookKnown, "the hook's section 1.5 dB above the one before in most tunes",
            format("%.0f of %.0f tunes", hookUp, hookKnown));
    v.judge(most(drop) <= dropMax, "no break more than about 8 dB below its verses",
            format("deepest %.1f dB", most(drop)) + " (" + worstDrop + ")");
    v.judge(most(dc) <= dcMax, "no channel carries more than 0.02 of full scale of DC",
            format("worst %.3f", most(dc)) + " (" + worstDc + ")");
    v.judge(most(offCentre) <= offCentreMax, "every sample centred within 2 % of its peak",
            format("worst %.3f", most(offCentre)) + " (" + worstSample + ")");
    return v.missed;
}

}  // namespace compose
