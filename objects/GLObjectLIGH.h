// One OpenGL light of the scene. The object draws nothing; before each frame the view turns
// the n-th light object into GL_LIGHT0 + n and sets the material shininess from it.
#pragma once

#include "GLObject.h"

// A light's values as OpenGL takes them (positions in eye coordinates).
struct GLLightValues {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float position[4];
    float spotDirection[3];
    float spotCutoff;  // degrees; 180 is no spot light
    // Material shininess the light asks for, before the view caps it at the largest value
    // OpenGL accepts.
    float shininess;
};

class CGLObjectLIGH : public CGLObject {
public:
    explicit CGLObjectLIGH(IChildView* owner);

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int) override {}

    // The values the view gives OpenGL: colours with alpha 1, the specular colour scaled by
    // specularPercent / 100, the position times 10 with w = 1 (a positional light), and a
    // shininess of 14 / shininessDivisor (100000 when the divisor is 0).
    GLLightValues Values() const;
    // Enables glLight and sets its ambient, diffuse, specular, position, spot cut-off and
    // spot direction from Values(); the model-view matrix should be the identity. Shininess
    // is the caller's, since its cap is a property of the context.
    void ApplyTo(unsigned glLight) const;

    float spotCutoff = 0.0f;
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float specularPercent = 0.0f;
    float shininessDivisor = 0.0f;
    // A record without these keeps a light behind the viewer shining into the scene.
    float position[3] = {0.0f, 0.0f, 1.0f};
    float spotDirection[3] = {0.0f, 0.0f, -1.0f};
};
