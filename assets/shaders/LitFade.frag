#version 330 core
// @keywords _EMISSION
// @queue transparent
// @blend alpha
// @zwrite off
// Lit, drawn see-through at the alpha of _BaseColor: scenery faded out of the camera's way.
#include "LitSurface.glsl"
