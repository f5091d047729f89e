#version 330 core
// @cull off
void main() {}
