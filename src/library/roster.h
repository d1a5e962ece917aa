// Who made this disk: the two groups, their musicians and the thirty bundled
// tunes, shared by the texts and the tune composer (tools/compose), whose
// lead sheets in tools/compose/tunes hold the music itself.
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
// One bundled tune. artist and title are what the folder scan derives from
// fileName; the composer reads the tune's sheet named after its title.
struct CGRosterTune {
  const char* fileName;
  const char* artist;
  const char* title;
  std::int32_t musician;   // index into rosterMusicians
  std::int32_t commenter;  // who wrote its comment; nobody for a placeholder
  CGTuneFormat format;
};

inline constexpr std::int32_t rosterTuneCount = 30;

// The playlist starts at its fourteenth title; this tune should stand there.
inline constexpr const char* rosterOpener = "Grevlin_-_jetstream.xm";

// In folder listing order: scan position k carries comment k.
inline constexpr CGRosterTune rosterTunes[rosterTuneCount] = {
    {"Aldrek_-_amber_lanterns.xm", "Aldrek", "amber lanterns", musician::aldrek, musician::nobody,
     CGTuneFormat::xm},
    {"Aldrek_-_paper_satellites.mod", "Aldrek", "paper satellites", musician::aldrek, musician::nobody,
     CGTuneFormat::mod},
    {"Aldrek_-_tidepool.xm", "Aldrek", "tidepool", musician::aldrek, musician::nobody,
     CGTuneFormat::xm},
    {"Bramvold_-_homecoming.xm", "Bramvold", "homecoming", musician::bramvold, musician::bramvold,
     CGTuneFormat::xm},
    {"Drumlin_-_rubber_boots.mod", "Drumlin", "rubber boots", musician::drumlin, musician::drumlin,
     CGTuneFormat::mod},
    {"Emberline_-_candlewick.xm", "Emberline", "candlewick", musician::emberline, musician::emberline,
     CGTuneFormat::xm},
    {"Fennick_-_fox_in_the_attic.mod", "Fennick", "fox in the attic", musician::fennick, musician::fennick,
     CGTuneFormat::mod},
    {"Grevlin_-_arcade_sunrise.mod", "Grevlin", "arcade sunrise", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod},
    {"Grevlin_-_bleep_street.mod", "Grevlin", "bleep street", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod},
    {"Grevlin_-_glass_harbour.xm", "Grevlin", "glass harbour", musician::grevlin, musician::kelvish,
     CGTuneFormat::xm},
    {"Grevlin_-_jetstream.xm", "Grevlin", "jetstream", musician::grevlin, musician::kelvish,
     CGTuneFormat::xm},
    {"Grevlin_-_moonwalk_on_mars.mod", "Grevlin", "moonwalk on mars", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod},
    {"Grevlin_-_neon_pastures.xm", "Grevlin", "neon pastures", musician::grevlin, musician::kelvish,
     CGTuneFormat::xm},
    {"Grevlin_-_zero_gravity.mod", "Grevlin", "zero gravity", musician::grevlin, musician::kelvish,
     CGTuneFormat::mod},
    {"Hobnail_-_steam_engine.mod", "Hobnail", "steam engine", musician::hobnail, musician::hobnail,
     CGTuneFormat::mod},
    {"Inkwhistle_-_inkblot_waltz.xm", "Inkwhistle", "inkblot waltz", musician::inkwhistle, musician::inkwhistle,
     CGTuneFormat::xm},
    {"Kelvish_-_frost_on_the_wire.xm", "Kelvish", "frost on the wire", musician::kelvish, musician::kelvish,
     CGTuneFormat::xm},
    {"Lurvo_-_void_loop.mod", "Lurvo", "void loop", musician::lurvo, musician::nobody,
     CGTuneFormat::mod},
    {"Nimbrel_-_dust_motes.xm", "Nimbrel", "dust motes", musician::nimbrel, musician::nimbrel,
     CGTuneFormat::xm},
    {"Nimbrel_-_rain_on_tin_roofs.xm", "Nimbrel", "rain on tin roofs", musician::nimbrel, musician::nimbrel,
     CGTuneFormat::xm},
    {"Pockle_-_bubblegum_factory.mod", "Pockle", "bubblegum factory", musician::pockle, musician::pockle,
     CGTuneFormat::mod},
    {"Pockle_-_pocket_rocket.mod", "Pockle", "pocket rocket", musician::pockle, musician::pockle,
     CGTuneFormat::mod},
    {"Quindle_-_quiet_hours.xm", "Quindle", "quiet hours", musician::quindle, musician::quindle,
     CGTuneFormat::xm},
    {"Rustmoth_-_moth_to_a_flame.xm", "Rustmoth", "moth to a flame", musician::rustmoth, musician::rustmoth,
     CGTuneFormat::xm},
    {"Rustmoth_-_rust_belt_boogie.mod", "Rustmoth", "rust belt boogie", musician::rustmoth, musician::rustmoth,
     CGTuneFormat::mod},
    {"Sorrelwick_-_autumn_letters.xm", "Sorrelwick", "autumn letters", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::xm},
    {"Sorrelwick_-_cellar_door.mod", "Sorrelwick", "cellar door", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::mod},
    {"Sorrelwick_-_lighthouse_keeper.xm", "Sorrelwick", "lighthouse keeper", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::xm},
    {"Sorrelwick_-_winter_orchard.xm", "Sorrelwick", "winter orchard", musician::sorrelwick, musician::sorrelwick,
     CGTuneFormat::xm},
    {"Zindle_-_zoetrope.mod", "Zindle", "zoetrope", musician::zindle, musician::nobody,
     CGTuneFormat::mod},
};
