// The offensive-word filter of the online sound search. Entries are lower
// case and matched as plain substrings, so none is a common part of a
// harmless word (sound names are full of "bass", "class", "cocktail" ...).
#include "utilities/COnlineSoundRepo.h"

#include "utilities/MbString.h"
#include "utilities/TextHelpers.h"

#include <string>

namespace
{
// Fixed records of 25 bytes: at most 23 characters and the terminator.
const char kBadWords[][25] = {
    "anal sex",      "arsehole",      "asshole",       "asswipe",       "bastard",       "bestiality",
    "bitch",         "blow job",      "blowjob",       "bollocks",      "boner",         "bukkake",
    "bullshit",      "butt plug",     "buttplug",      "butthole",      "clusterfuck",   "cock sucker",
    "cocksucker",    "cumshot",       "cunnilingus",   "cunt",          "deepthroat",    "dickhead",
    "dildo",         "dipshit",       "douchebag",     "ejaculat",      "faggot",        "fellatio",
    "fuck",          "gangbang",      "goddamn",       "handjob",       "hand job",      "jackass",
    "jerk off",      "jizz",          "kike",          "masturbat",     "milf",          "motherfucker",
    "nigga",         "nigger",        "orgasm",        "orgy",          "paedophil",     "pedophil",
    "penis",         "piss",          "porn",          "pussy",         "retard",        "rimjob",
    "schlong",       "scrotum",       "shit",          "slut",          "sodomy",        "splooge",
    "testicle",      "threesome",     "twat",          "vagina",        "wank",          "whore",
    "son of a bitch", "wetback",
};
}

bool HasBadWord(char* text)
{
    if (!text || !*text)
        return false;
    std::string lowered(text);
    MakeLowerCase(lowered.data());
    for (const char* word : kBadWords)
        if (MbsStr(lowered.c_str(), word))
            return true;
    return false;
}
