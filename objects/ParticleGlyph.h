// The particle glyph: a small rhombicuboctahedron-like solid (24 vertices, 18 quadrilaterals
// and 8 triangles) that the particle, particle trail and glyph particle objects draw at each
// particle position. Model coordinates, centred at the origin; at scale 1 it spans 1.7 units
// along each axis.
#pragma once

#include <cstdint>

#include "IChildView.h"

namespace particleglyph {

constexpr int kVertexCount = 24;
constexpr int kFaceCount = 26;

// The material of glyphs without a colour of their own; the alpha is carried but not blended.
inline constexpr float kParticleBlue[4] = {34.0f / 255.0f, 85.0f / 255.0f, 238.0f / 255.0f, 0.5f};

// The material of a colour word (red in the lowest byte, then green, then blue; the fourth
// byte is ignored), with alpha 0.5.
void ColourOf(uint32_t colour, float rgba[4]);

// The states a glyph pass starts from, whatever the object before left: filled polygons, no
// line smoothing, then either additive blending without depth writes (additive) or no
// blending with depth writes.
void SetPassStates(bool additive);

// The source vertices V0..V23 (the glyph is drawn at half their size).
const float (&Vertices())[kVertexCount][3];
// The faces as vertex indices; a fourth index of -1 marks a triangle.
const int (&Faces())[kFaceCount][4];

// Emits the glyph between glBegin/glEnd pairs: one polygon per face, its vertices in reverse
// order so that the outside faces the viewer, each with the unit normal V/|V| and the
// position 0.5 V.
void EmitGlyph();

// Compiles the glyph into a new display list the first time (list below 0), telling the
// owner's slow-frame check to skip the compiling frame, then calls the list. list stays
// below 0 when no list name can be had; the glyph is then drawn directly.
void CallSphereGlyphList(int& list, IChildView* owner);

}  // namespace particleglyph
