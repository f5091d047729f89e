#version 330 core
// @keywords _EMISSION
// @queue opaque
#include "LitSurface.glsl"
