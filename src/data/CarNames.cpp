/*
 * Turns a record's internal name into the text shown for it in a list. The table is the single
 * source of the pairs; the first call to DisplayName builds a hash map from it, and later calls
 * only look names up there. A name outside the table is no error and comes back as it was given.
 */
#include "data/CarNames.h"

#include <unordered_map>

namespace ombrelux {

// The count stands here and in the header and must match the rows. Too many rows do not compile,
// but too few leave null pointers at the end, from which DisplayName would build strings. TBirdold
// and tbirdold differ only in case and are two separate cars, so internal names must keep their
// exact spelling.
const std::array<TCarName, 84> CarNameTable = {{
    {"Bolt Ace Coupe", "fordtco"},
    {"Black Dragon 4WD", "Blackdragon"},
    {"Brubaker 4WD", "miller"},
    {"Bolt Ace Fordor", "fordtFor"},
    {"Black Metal 4WD", "chevroletm6H"},
    {"Caesar 8C 2300 Racing", "alfa"},
    {"Bolt Ace Pickup", "fordtpi"},
    {"Bob Mylan 4WD", "hotrodp2"},
    {"Caesar 8C Mostro", "alfa8C"},
    {"Bolt Ace Runabout", "fordtru"},
    {"Bolt-Thrower", "thunderbird"},
    {"Carrozella C-Otto 4WD", "bugatti"},
    {"Bolt Ace Touring", "fordtto"},
    {"Crazy Horse", "FThot"},
    {"Trautenberg Racer 4WD", "duesenberg"},
    {"Bolt Ace Tudor", "fordtTud"},
    {"Demoniac", "fordTH"},
    {"Bolt Ambulance", "ambulance"},
    {"Disorder 4WD", "hotrodp3"},
    {"Bolt Firetruck", "fire"},
    {"Flame Spear 4WD", "hotrodp6"},
    {"Bolt Hearse", "hearseA"},
    {"Flamer", "Flamer"},
    {"Bolt Model B Cabriolet", "forAca"},
    {"Flower Power", "fordAdelH"},
    {"Bolt Model B Coupe", "forAcou"},
    {"Hillbilly 5.1 FWD", "TBirdold"},
    {"Bolt Model B Delivery", "forAde"},
    {"HotRod", "FordHOT"},
    {"Bolt Model B Fordor", "ForAfo"},
    {"Luciferion FWD", "hotrodp5"},
    {"Bolt Model B Pickup", "ForApic"},
    {"Manta Prototype", "phantom"},
    {"Bolt Model B Roadster", "ForAro"},
    {"Manta Taxi FWD", "phantomtaxi"},
    {"Bolt Model B Tudor", "ForAtu"},
    {"Masseur", "fordApick"},
    {"Bolt V8 Coupe", "forVco"},
    {"Masseur Taxi", "fordApicktaxi"},
    {"Bolt V8 Fordor", "forVfor"},
    {"Mutagen FWD", "cord_sedanH"},
    {"Bolt V8 Roadster", "forVro"},
    {"Speedee 4WD", "hotrodp4"},
    {"Bolt V8 Touring", "forVto"},
    {"Bolt V8 Tudor", "forVtud"},
    {"Bruno Speedster 851", "speedster"},
    {"Celeste Marque 500", "merced500K"},
    {"Crusader Chromium Fordor", "pontFor"},
    {"Crusader Chromium Tudor", "pontTud"},
    {"Falconer", "blackha"},
    {"Falconer Morello", "black"},
    {"Falconer Yellowcar", "taxi"},
    {"Guardian Terraplane Coupe", "hudcou"},
    {"Guardian Terraplane Fordor", "hudfor"},
    {"Guardian Terraplane Tudor", "hudtu"},
    {"Lassiter V16 Appolyon", "hartmann"},
    {"Lassiter V16 Charon", "hearseCa"},
    {"Lassiter V16 Fordor", "cad_ford"},
    {"Lassiter V16 Phaeton", "cad_phaeton"},
    {"Lassiter V16 Police", "polCad"},
    {"Lassiter V16 Roadster", "cad_road"},
    {"Schubert Extra 6 Police Fordor", "polimFor"},
    {"Schubert Extra 6 Police Tudor", "polimTud"},
    {"Schubert Extra Six Fordor", "chemaFor"},
    {"Schubert Extra Six Tudor", "chemaTud"},
    {"Schubert Six", "chev"},
    {"Schubert Six Police", "poli"},
    {"Silver Fletcher", "arrow"},
    {"Thor 810 Phaeton FWD", "cordph"},
    {"Thor 810 Sedan FWD", "cordse"},
    {"Thor 812 Cabriolet FWD", "cordca"},
    {"Trautenberg Model J", "deuseJco"},
    {"Ulver Airstream Fordor", "airflFor"},
    {"Ulver Airstream Tudor", "airflTud"},
    {"Wright Coupe", "buiCou"},
    {"Wright Fordor", "buikFor"},
    {"Wright Coupe Morello", "buigang"},
    {"Bolt Truck", "TruckBx"},
    {"Bolt Truck covered", "truckB"},
    {"Bolt Truck Flatbed", "truckA"},
    {"Toyota 4x4 concept car", "toyota"},
    {"Xeon", "xedos"},
    {"Beatle Custom", "brouk"},
    {"Hill Billy", "tbirdold"},
}};

// For example, "fordtco" gives "Bolt Ace Coupe (fordtco)", while "FORDTCO" matches no row and
// comes back unchanged, as does an empty name.
std::string DisplayName(std::string_view internalName) {
    // The list texts of the table by internal name, made once: the loader
    // asks for every record of the file, which may hold many thousand.
    static const auto listTexts = [] {
        // The keys are views, not copies. That holds because they point at the string literals of
        // the table, which live as long as the program.
        std::unordered_map<std::string_view, std::string> texts;
        // emplace keeps the entry already there, so if two rows ever shared an internal name, the
        // earlier one would give the text.
        for (const TCarName& car : CarNameTable)
            texts.emplace(car.Internal, std::string(car.Display) + " (" + car.Internal + ")");
        return texts;
    }();
    // The lookup takes the view as it is, so no temporary string is made for the search.
    const auto found = listTexts.find(internalName);
    return found == listTexts.end() ? std::string(internalName) : found->second;
}

}  // namespace ombrelux
