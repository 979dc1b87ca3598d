#include "ParticleGlyph.h"

#include <GL/gl.h>

#include <cmath>

namespace particleglyph {

void ColourOf(uint32_t colour, float rgba[4]) {
    rgba[0] = static_cast<GLfloat>(colour & 0xFF) / 255.0f;
    rgba[1] = static_cast<GLfloat>((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<GLfloat>((colour >> 16) & 0xFF) / 255.0f;
    rgba[3] = 0.5f;
}

void SetPassStates(bool additive) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LINE_SMOOTH);
    if (additive) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

namespace {

constexpr float kA = 1.7f;
constexpr float kB = 0.7f;

const float kVertices[kVertexCount][3] = {
    // Eight about the z axis at z = +b, then the same eight at z = -b.
    {kA, kB, kB},
    {kB, kA, kB},
    {-kB, kA, kB},
    {-kA, kB, kB},
    {-kA, -kB, kB},
    {-kB, -kA, kB},
    {kB, -kA, kB},
    {kA, -kB, kB},
    {kA, kB, -kB},
    {kB, kA, -kB},
    {-kB, kA, -kB},
    {-kA, kB, -kB},
    {-kA, -kB, -kB},
    {-kB, -kA, -kB},
    {kB, -kA, -kB},
    {kA, -kB, -kB},
    // The top square at z = +a, the bottom one at z = -a.
    {kB, kB, kA},
    {-kB, kB, kA},
    {-kB, -kB, kA},
    {kB, -kB, kA},
    {kB, kB, -kA},
    {-kB, kB, -kA},
    {-kB, -kB, -kA},
    {kB, -kB, -kA},
};

const int kFaces[kFaceCount][4] = {
    {0, 1, 9, 8},     {1, 2, 10, 9},    {2, 3, 11, 10},   {3, 4, 12, 11},   {4, 5, 13, 12},   {5, 6, 14, 13},
    {6, 7, 15, 14},   {7, 0, 8, 15},    {16, 1, 0, -1},   {16, 17, 2, 1},   {17, 3, 2, -1},   {17, 18, 4, 3},
    {18, 5, 4, -1},   {18, 19, 6, 5},   {19, 7, 6, -1},   {19, 16, 0, 7},   {20, 8, 9, -1},   {20, 9, 10, 21},
    {21, 10, 11, -1}, {21, 11, 12, 22}, {22, 12, 13, -1}, {22, 13, 14, 23}, {23, 14, 15, -1}, {23, 15, 8, 20},
    {19, 18, 17, 16}, {20, 21, 22, 23},
};

}  // namespace

const float (&Vertices())[kVertexCount][3] {
    return kVertices;
}

const int (&Faces())[kFaceCount][4] {
    return kFaces;
}

void EmitGlyph() {
    // One triangle primitive for all faces: replayed much faster than 26 polygons. Each face
    // is the fan from its first emitted vertex, which is how a polygon is split when it is
    // rasterised; edge flags keep the fan's inner edges out of wire-frame drawing.
    glBegin(GL_TRIANGLES);
    for (const auto& face : kFaces) {
        const int corners = face[3] < 0 ? 3 : 4;
        int order[4];
        for (int k = 0; k < corners; ++k) {
            order[k] = face[corners - 1 - k];
        }
        auto vertex = [](int index, bool edgeFollows) {
            const float* v = kVertices[index];
            const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            glEdgeFlag(edgeFollows ? GL_TRUE : GL_FALSE);
            glNormal3f(v[0] / length, v[1] / length, v[2] / length);
            glVertex3f(0.5f * v[0], 0.5f * v[1], 0.5f * v[2]);
        };
        for (int t = 1; t + 1 < corners; ++t) {
            vertex(order[0], t == 1);
            vertex(order[t], true);
            vertex(order[t + 1], t + 2 == corners);
        }
    }
    glEnd();
    glEdgeFlag(GL_TRUE);
}

void CallSphereGlyphList(int& list, IChildView* owner) {
    if (list < 0) {
        const GLuint name = glGenLists(1);
        if (name == 0) {
            EmitGlyph();
            return;
        }
        if (owner) {
            owner->SetSkipSlowFrameCheck(1);
        }
        glNewList(name, GL_COMPILE);
        EmitGlyph();
        glEndList();
        list = static_cast<int>(name);
    }
    glCallList(static_cast<GLuint>(list));
}

}  // namespace particleglyph
