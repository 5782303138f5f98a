/*
 * Holds the fixed table of part kinds and looks up a tag by using the kind as the row index.
 */
#include "PartKinds.h"

// Rows must stay in id order, because PartKindTag indexes by kind and does not search the ids.
const PartKind kPartKinds[kPartKindCount] = {
    {"XO", 0, "EXTRA_OBJECTS", "ON_EXTRA_OBJECTS"},
    {"MU", 1, "MURLOFT", "ON_MURLOFT"},
    {"CO", 2, "COLLECTION_OBJECTS", "ON_COLLECTION_OBJECTS"},
    {"BO", 3, "BONUS_OBJECTS", "ON_BONUS_OBJECTS"},
    {"BT", 4, "", ""},
    {"FX", 5, "", ""},
    {"AO", 6, "ARROW_OBJECTS", ""},
    {"QZ", 7, "QUIZZ_OBJECTS", "ON_QUIZZ_OBJECTS"},
    {"GO", 8, "", "ON_GHOST_OBJECTS"},
    {"IT", 9, "", ""},
    {"SO", 10, "", ""},
    {"BG", 11, "", ""},
    {"FG", 12, "", ""},
    {"IO", 13, "", ""},
};

const char* PartKindTag(DWORD kind) { return kind < kPartKindCount ? kPartKinds[kind].tag : ""; }
