/*
 * Turns a light record into OpenGL light state: ReadData fills the raw fields from either layout,
 * Values converts them, and ApplyTo sets one GL light from Values().
 */
#include "GLObjectLIGH.h"

#include <GL/gl.h>

CGLObjectLIGH::CGLObjectLIGH(IChildView* ownerView) : CGLObject(L"LIGH", ownerView) {}

void CGLObjectLIGH::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        // Eighteen floats in file order: cut-off, ambient, diffuse, specular, specular percent,
        // shininess divisor, position, spot direction; every slot is used.
        float values[18];
        ReadBytes(values, sizeof(values), offset, image);
        spotCutoff = values[0];
        for (int i = 0; i < 3; ++i) {
            ambient[i] = values[1 + i];
            diffuse[i] = values[4 + i];
            specular[i] = values[7 + i];
            position[i] = values[12 + i];
            spotDirection[i] = values[15 + i];
        }
        specularPercent = values[10];
        shininessDivisor = values[11];
        return;
    }
    offset -= 4;
    // Item 504 fills a local pair seeded with the current members, which is then copied back, so a
    // record without the item leaves both values unchanged.
    float pair[2] = {specularPercent, shininessDivisor};
    ItemReader items;
    items.AddPlain(500, spotCutoff);
    items.AddPlain(501, ambient, sizeof(float), 3);
    items.AddPlain(502, diffuse, sizeof(float), 3);
    items.AddPlain(503, specular, sizeof(float), 3);
    items.AddPlain(504, pair, sizeof(float), 2);
    items.AddPlain(505, position, sizeof(float), 3);
    items.AddPlain(506, spotDirection, sizeof(float), 3);
    ReadTaggedRecord(offset, image, items);
    specularPercent = pair[0];
    shininessDivisor = pair[1];
}

GLLightValues CGLObjectLIGH::Values() const {
    GLLightValues v{};
    // Worked: specularPercent 50 halves the specular colour, a divisor of 0.14 gives shininess 14
    // / 0.14 = 100, and position (0, 0, 1) becomes (0, 0, 10, 1).
    const float percent = specularPercent / 100.0f;
    for (int i = 0; i < 3; ++i) {
        v.ambient[i] = ambient[i];
        v.diffuse[i] = diffuse[i];
        v.specular[i] = specular[i] * percent;
        v.position[i] = position[i] * 10.0f;
        v.spotDirection[i] = spotDirection[i];
    }
    v.ambient[3] = v.diffuse[3] = v.specular[3] = v.position[3] = 1.0f;
    v.spotCutoff = spotCutoff;
    v.shininess = shininessDivisor != 0.0f ? 14.0f / shininessDivisor : 100000.0f;
    return v;
}

void CGLObjectLIGH::ApplyTo(unsigned glLight) const {
    const GLLightValues v = Values();
    const GLenum light = static_cast<GLenum>(glLight);
    glEnable(light);
    glLightfv(light, GL_AMBIENT, v.ambient);
    glLightfv(light, GL_DIFFUSE, v.diffuse);
    glLightfv(light, GL_SPECULAR, v.specular);
    // OpenGL transforms the position and spot direction by the current model-view matrix, so they
    // stay in eye coordinates only when that matrix is the identity.
    glLightfv(light, GL_POSITION, v.position);
    glLightf(light, GL_SPOT_CUTOFF, v.spotCutoff);
    glLightfv(light, GL_SPOT_DIRECTION, v.spotDirection);
}
