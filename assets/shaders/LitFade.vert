#version 330 core
#include "LitVertex.glsl"
