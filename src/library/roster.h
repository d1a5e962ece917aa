// Who made this disk: the two groups, their musicians and the thirty bundled
// tunes, shared by the texts and the tune composer (tools/compose).
#pragma once

#include <cstdint>

// The window title reads "Brask & Wendrel Quorvel #1": the two groups, then the disk.
inline constexpr const char* rosterGroups[2] = {"Brask", "Wendrel"};
inline constexpr const char* rosterDiskName = "Quorvel #1";

struct CGRosterMusician {
  const char* name;  // as it stands in the file names
  std::int32_t group;  // index into rosterGroups
};

// Indices into rosterMusicians.
namespace musician {
enum : std::int32_t {
  aldrek, bramvold, drumlin, emberline, fennick, grevlin, hobnail, inkwhistle,
  kelvish, lurvo, nimbrel, pockle, quindle, rustmoth, sorrelwick, zindle,
  count,
  nobody = -1,
};
}  // namespace musician

inline constexpr CGRosterMusician rosterMusicians[musician::count] = {
    {"Aldrek", 1},     {"Bramvold", 0},   {"Drumlin", 0}, {"Emberline", 1},
    {"Fennick", 1},    {"Grevlin", 0},    {"Hobnail", 1}, {"Inkwhistle", 1},
    {"Kelvish", 0},    {"Lurvo", 0},      {"Nimbrel", 0}, {"Pockle", 1},
    {"Quindle", 0},    {"Rustmoth", 1},   {"Sorrelwick", 0}, {"Zindle", 1},
};

enum class CGTuneFormat : std::uint8_t { mod, xm };
enum class CGTuneMode : std::uint8_t { major, minor, dorian, mixolydian };
enum class CGTuneStyle : std::uint8_t { bouncy, melancholic, driving, funky, ambient };

inline constexpr const char* tuneStyleNames[5] = {"fast and bouncy", "slow and melancholic",
                                                 "driving", "funky", "ambient"};

// One bundled tune. artist and title are what the folder scan derives from
// fileName; the rest tells the composer what to write.
struct CGRosterTune {
  const char* fileName;
  const char* artist;
  const char* title;
  std::int32_t musician;   // index into rosterMusicians
  std::int32_t commenter;  // who wrote its comment; nobody for a placeholder
  CGTuneFormat format;
  std::int32_t bpm;
  std::int32_t speed;  // ticks per row
  std::int32_t key;    // root note, 0 = C ... 11 = B
  CGTuneMode mode;
  CGTuneStyle style;
  std::uint32_t seed;
  std::int32_t seconds;  // target length
};

inline constexpr std::int32_t rosterTuneCount = 30;

// The playlist starts at its fourteenth title; this tune should stand there.
inline constexpr const char* rosterOpener = "Grevlin_-_jetstream.xm";

// In folder listing order: scan position k carries comment k.
inline constexpr CGRosterTune rosterTunes[rosterTuneCount] = {
    {"Aldrek_-_amber_lanterns.xm", "Aldrek", "amber lanterns", musician::aldrek, musician::nobody,
     CGTuneFormat::xm, 84, 6, 5, CGTuneMode::major, CGTuneStyle::ambient, 0x5EED0001u, 150},
    {"Aldrek_-_paper_satellites.mod", "Aldrek", "paper satellites", musician::aldrek, musician::nobody,
     CGTuneFormat::mod, 138, 6, 0, CGTuneMode::major, CGTuneStyle::bouncy, 0x5EED0002u, 120},
    {"Aldrek_-_tidepool.xm", "Aldrek", "tidepool", musician::aldrek, musician::nobody,
     CGTuneFormat::xm, 92, 6, 9, CGTuneMode::minor, CGTuneStyle::melancholic, 0x5EED0003u, 140},
    {"Bramvold_-_homecoming.xm", "Bramvold", "homecoming", musician::bramvold, musician::bramvold,
     CGTuneFormat::xm, 126, 6, 7, CGTuneMode::major, CGTuneStyle::driving, 0x5EED0004u, 170},
    {"Drumlin_-_rubber_boots.mod", "Drumlin", "rubber boots", musician::drumlin, musician::drumlin,
     CGTuneFormat::mod, 112, 6, 2, CGTuneMode::dorian, CGTuneStyle::funky, 0x5EED0005u, 110},
    {"Emberline_-_candlewick.xm", "Emberline", "candlewick", musician::emberline, musician::emberline,
     CGTuneFormat::xm, 72, 6, 4, CGTuneMode::minor, CGTuneStyle::melancholic, 0x5EED0006u, 160},
    {"Fennick_-_fox_in_the_attic.mod", "Fennick", "fox in the attic", musician::fennick, musician::fennick,
     CGTuneFormat::mod, 150, 5, 10, CGTuneMode::major, CGTuneStyle::bouncy, 0x5EED0007u, 95},
    {"Grevlin_-_arcade_sunrise.mod", "Grevlin", "arcade sunrise", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod, 132, 6, 0, CGTuneMode::major, CGTuneStyle::bouncy, 0x5EED0008u, 130},
    {"Grevlin_-_bleep_street.mod", "Grevlin", "bleep street", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod, 120, 5, 7, CGTuneMode::mixolydian, CGTuneStyle::funky, 0x5EED0009u, 115},
    {"Grevlin_-_glass_harbour.xm", "Grevlin", "glass harbour", musician::grevlin, musician::kelvish,
     CGTuneFormat::xm, 88, 6, 11, CGTuneMode::minor, CGTuneStyle::ambient, 0x5EED000Au, 165},
    {"Grevlin_-_jetstream.xm", "Grevlin", "jetstream", musician::grevlin, musician::kelvish,
     CGTuneFormat::xm, 150, 6, 2, CGTuneMode::major, CGTuneStyle::driving, 0x5EED000Bu, 150},
    {"Grevlin_-_moonwalk_on_mars.mod", "Grevlin", "moonwalk on mars", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod, 108, 6, 9, CGTuneMode::dorian, CGTuneStyle::funky, 0x5EED000Cu, 125},
    {"Grevlin_-_neon_pastures.xm", "Grevlin", "neon pastures", musician::grevlin, musician::kelvish,
     CGTuneFormat::xm, 100, 6, 5, CGTuneMode::major, CGTuneStyle::ambient, 0x5EED000Du, 145},
    {"Grevlin_-_zero_gravity.mod", "Grevlin", "zero gravity", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod, 144, 6, 4, CGTuneMode::minor, CGTuneStyle::driving, 0x5EED000Eu, 135},
    {"Hobnail_-_steam_engine.mod", "Hobnail", "steam engine", musician::hobnail, musician::hobnail,
     CGTuneFormat::mod, 130, 6, 9, CGTuneMode::minor, CGTuneStyle::driving, 0x5EED000Fu, 120},
    {"Inkwhistle_-_inkblot_waltz.xm", "Inkwhistle", "inkblot waltz", musician::inkwhistle, musician::inkwhistle,
     CGTuneFormat::xm, 96, 6, 2, CGTuneMode::minor, CGTuneStyle::melancholic, 0x5EED0010u, 140},
    {"Kelvish_-_frost_on_the_wire.xm", "Kelvish", "frost on the wire", musician::kelvish, musician::kelvish,
     CGTuneFormat::xm, 76, 8, 1, CGTuneMode::minor, CGTuneStyle::ambient, 0x5EED0011u, 175},
    {"Lurvo_-_void_loop.mod", "Lurvo", "void loop", musician::lurvo, musician::nobody,
     CGTuneFormat::mod, 136, 6, 6, CGTuneMode::minor, CGTuneStyle::driving, 0x5EED0012u, 100},
    {"Nimbrel_-_dust_motes.xm", "Nimbrel", "dust motes", musician::nimbrel, musician::nimbrel,
     CGTuneFormat::xm, 80, 8, 8, CGTuneMode::major, CGTuneStyle::ambient, 0x5EED0013u, 155},
    {"Nimbrel_-_rain_on_tin_roofs.xm", "Nimbrel", "rain on tin roofs", musician::nimbrel, musician::nimbrel,
     CGTuneFormat::xm, 90, 6, 3, CGTuneMode::minor, CGTuneStyle::melancholic, 0x5EED0014u, 150},
    {"Pockle_-_bubblegum_factory.mod", "Pockle", "bubblegum factory", musician::pockle, musician::pockle,
     CGTuneFormat::mod, 156, 5, 7, CGTuneMode::major, CGTuneStyle::bouncy, 0x5EED0015u, 90},
    {"Pockle_-_pocket_rocket.mod", "Pockle", "pocket rocket", musician::pockle, musician::pockle,
     CGTuneFormat::mod, 160, 4, 0, CGTuneMode::major, CGTuneStyle::bouncy, 0x5EED0016u, 90},
    {"Quindle_-_quiet_hours.xm", "Quindle", "quiet hours", musician::quindle, musician::quindle,
     CGTuneFormat::xm, 70, 8, 10, CGTuneMode::major, CGTuneStyle::ambient, 0x5EED0017u, 180},
    {"Rustmoth_-_moth_to_a_flame.xm", "Rustmoth", "moth to a flame", musician::rustmoth, musician::rustmoth,
     CGTuneFormat::xm, 86, 6, 4, CGTuneMode::minor, CGTuneStyle::melancholic, 0x5EED0018u, 145},
    {"Rustmoth_-_rust_belt_boogie.mod", "Rustmoth", "rust belt boogie", musician::rustmoth, musician::rustmoth,
     CGTuneFormat::mod, 118, 5, 9, CGTuneMode::mixolydian, CGTuneStyle::funky, 0x5EED0019u, 115},
    {"Sorrelwick_-_autumn_letters.xm", "Sorrelwick", "autumn letters", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::xm, 82, 6, 2, CGTuneMode::minor, CGTuneStyle::melancholic, 0x5EED001Au, 160},
    {"Sorrelwick_-_cellar_door.mod", "Sorrelwick", "cellar door", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::mod, 114, 5, 7, CGTuneMode::dorian, CGTuneStyle::funky, 0x5EED001Bu, 120},
    {"Sorrelwick_-_lighthouse_keeper.xm", "Sorrelwick", "lighthouse keeper", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::xm, 124, 6, 0, CGTuneMode::minor, CGTuneStyle::driving, 0x5EED001Cu, 140},
    {"Sorrelwick_-_winter_orchard.xm", "Sorrelwick", "winter orchard", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::xm, 74, 8, 5, CGTuneMode::major, CGTuneStyle::ambient, 0x5EED001Du, 170},
    {"Zindle_-_zoetrope.mod", "Zindle", "zoetrope", musician::zindle, musician::nobody,
     CGTuneFormat::mod, 142, 6, 8, CGTuneMode::major, CGTuneStyle::bouncy, 0x5EED001Eu, 105},
};
