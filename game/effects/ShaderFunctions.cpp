/*
 * Registers the empty ShaderFunctions behaviour, with no fields or methods.
 */
#include "game/effects/ShaderFunctions.h"

#include "engine/data/TypeRegistry.h"

SERPENT_REGISTER(ShaderFunctions) {}
