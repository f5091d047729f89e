/*
 * Registers the slicing hook as a type with no fields or methods.
 */
#include "game/world/CharacterSlice.h"

#include "engine/data/TypeRegistry.h"

SERPENT_REGISTER(CharacterSlice) {}
