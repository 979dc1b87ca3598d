// The particle glyph: a small rhombicuboctahedron-like solid (24 vertices, 18 quadrilaterals
// and 8 triangles) that the particle, particle trail and glyph particle objects draw at each
// particle position. Model coordinates, centred at the origin; at scale 1 it spans 1.7 units
// along each axis.
#pragma once

#include "IChildView.h"

namespace particleglyph {

constexpr int kVertexCount = 24;
constexpr int kFaceCount = 26;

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
