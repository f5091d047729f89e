// Carried by the level data beside the paint shaders; it does nothing.
#pragma once

#include "engine/core/Behaviour.h"

class ShaderFunctions : public engine::Behaviour {};
