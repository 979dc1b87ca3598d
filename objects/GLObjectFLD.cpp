/*
 * Reads a field record, in the fixed legacy layout or as tagged items, and keeps its bounding box,
 * axis-triad settings and viewport fraction. It then sets the cameras from the record's camera. On
 * the scene's first load the record camera becomes both current and home, and a viewpoint file may
 * replace both. On later loads the home camera is copied from the field this one replaces. Draw
 * draws a labelled XYZ triad in the transparent pass, placed by TriadOrigin from the current
 * camera, view size and viewport.
 */
#include "GLObjectFLD.h"

#include <GL/gl.h>

#include <cmath>

#include "HostServices.h"
#include "Matrix4.h"
#include "ViewpointFile.h"
#include "VirtualKeys.h"

CGLObjectFLD::CGLObjectFLD(IChildView* ownerView) : CGLObject(L"FLD ", ownerView) {
    // Identity until the view stores the projection it used.
    IdentityMatrix4(projection);
}

CGLObjectFLD::~CGLObjectFLD() {
    // A failed save must never escape a destructor; the file is a convenience only.
    try {
        if (host::IsKeyDown(VK_F12)) {
            SaveViewpointFile();
        }
    } catch (...) {
    }
}

void CGLObjectFLD::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    // Seeded from the current camera, so a tagged record without item 509 leaves the camera as it
    // was, narrowed to float.
    float camera[9];
    for (int i = 0; i < 3; ++i) {
        camera[i] = static_cast<float>(currentCamera.eye[i]);
        camera[3 + i] = static_cast<float>(currentCamera.center[i]);
        camera[6 + i] = static_cast<float>(currentCamera.up[i]);
    }
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        // The legacy layout carries no viewport fraction, so that field keeps its earlier value.
        ReadBytes(bbox, 24, offset, image);
        ReadBytes(&item501Value, 4, offset, image);
        ReadBytes(&axisPlacement, 4, offset, image);
        ReadBytes(&axisAutoColor, 4, offset, image);
        ReadBytes(axisColor, 4, offset, image);
        ReadBytes(items505To508, 16, offset, image);
        ReadBytes(camera, 36, offset, image);
    } else {
        offset -= 4;
        ItemReader items;
        items.AddPlain(500, bbox, sizeof(float), 6);
        items.AddPlain(501, item501Value);
        items.AddPlain(502, axisPlacement);
        items.AddPlain(503, axisAutoColor);
        items.AddPlain(504, axisColor, 1, 4);
        for (int i = 0; i < 4; ++i) {
            items.AddPlain(505 + i, items505To508[i]);
        }
        items.AddPlain(509, camera, sizeof(float), 9);
        items.AddPlain(510, viewportFraction, sizeof(float), 4);
        ReadTaggedRecord(offset, image, items);
    }
    ApplyRecordCamera(camera);
}

void CGLObjectFLD::ApplyRecordCamera(const float camera[9]) {
    if (!owner) {
        return;
    }
    // A load generation of 0 or less is taken as the scene's first load.
    if (owner->GetLoadGeneration() <= 0) {
        for (int i = 0; i < 3; ++i) {
            currentCamera.eye[i] = camera[i];
            currentCamera.center[i] = camera[3 + i];
            currentCamera.up[i] = camera[6 + i];
        }
        // Home is set before the file is tried, so a missing or malformed file leaves home at the
        // record camera.
        homeCamera = currentCamera;
        LoadViewpointFile();
        return;
    }
    // An animation-cycle step replaces a field by a new object of the same id. The parser
    // carries the current camera over after the step; the home camera ("R") would be lost
    // with the old object, so it is taken here, while the replaced field is still listed
    // (it is deleted only after this record has been read).
    const std::vector<CGLObject*> objects = owner->GetObjects();
    // Searched from the end, skipping this object and null entries; the first field with the same
    // tag and id supplies home. With no match, home stays as it was.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (*it == nullptr || *it == this || (*it)->tag != tag || (*it)->id != id) {
            continue;
        }
        if (const auto* replaced = dynamic_cast<const CGLObjectFLD*>(*it)) {
            homeCamera = replaced->homeCamera;
            return;
        }
    }
}

void CGLObjectFLD::LoadViewpointFile() {
    if (!owner) {
        return;
    }
    if (const auto camera = ViewpointFile::ReadCamera(ViewpointFile::NativePath(owner->GetFilePath()))) {
        homeCamera = *camera;
        currentCamera = homeCamera;
    }
}

bool CGLObjectFLD::SaveViewpointFile() {
    if (!owner) {
        return false;
    }
    ViewpointFile file;
    file.camera = currentCamera;
    file.polygonCount = owner->GetPolygonCount();
    // The scene's polygon count is written alongside the camera.
    return file.Write(ViewpointFile::NativePath(owner->GetFilePath()));
}

void CGLObjectFLD::TriadOrigin(double origin[3], double& axisLength) const {
    // For example, a view size of 0.3 gives s = 1 in perspective and s = 5 in orthographic mode
    // (perspective 0).
    double s = owner ? owner->GetViewSize() : 1.0;
    if (owner && owner->GetPerspective() == 0) {
        s *= 5.0;
    }
    s /= 0.3;
    // A camera whose eye equals its centre has no view matrix; the triad then stands where
    // the identity camera puts it rather than at whatever an unset matrix would say.
    double m[16];
    double n[16];
    IdentityMatrix4(m);
    IdentityMatrix4(n);
    // A camera without a view matrix leaves both m and n at identity.
    if (currentCamera.GetViewMatrix(m)) {
        InvertMatrix4(m, n);
    }
    // 0.05 times the length of n's first three entries; with an identity camera this is 0.05.
    axisLength = 0.05 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const ViewportRecord viewport = owner ? owner->GetViewport() : ViewportRecord{};
    const double xmax = viewport.xmax;
    const double ymax = viewport.ymax;

    double local[3] = {0.0, 0.0, 0.0};
    // Placement 3 puts the triad at the model origin, whatever the viewport.
    if (axisPlacement == 3) {
        origin[0] = origin[1] = origin[2] = 0.0;
        return;
    }
    if (axisPlacement == 2) {
        // The box centre, taking bbox as min and max pairs for x, y and z.
        const double c[3] = {(bbox[0] + static_cast<double>(bbox[1])) / 2.0,
                             (bbox[2] + static_cast<double>(bbox[3])) / 2.0,
                             (bbox[4] + static_cast<double>(bbox[5])) / 2.0};
        double e[3];
        TransformPoint4(m, c, e);
        // Projects the eye-space centre to window units, then shifts it by k on both axes before
        // mapping back by xmax/s and ymax/s; z stays 0.
        const double w = 5.0 - 5.0 * s * e[2];
        const double x = 5.0 * s * e[0] / w / xmax;
        const double y = 5.0 * s * e[1] / w / ymax;
        const double k = 0.1 * scale / axisLength;
        local[0] = (x - k) * xmax / s;
        local[1] = (y - k) * ymax / s;
    } else {
        // For example, with xmax and s both 1 the local x is -0.8.
        local[0] = -0.8 * xmax / s;
        local[1] = -0.8 * ymax / s;
    }
    // Eye space back to object coordinates through the inverse view matrix.
    TransformPoint4(n, local, origin);
}

void CGLObjectFLD::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (transparentPass == 0) {
        return;
    }
    double o[3];
    double length = 0.0;
    TriadOrigin(o, length);

    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    // Depth writes are off so that the smoothed, blended lines do not hide one another or later
    // translucent objects.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    if (axisAutoColor != 0) {
        // Black on a bright background, white otherwise.
        const float c = (owner && owner->GetBrightBackground() != 0) ? 0.0f : 1.0f;
        glColor4f(c, c, c, 1.0f);
    } else {
        glColor4f(axisColor[0] / 255.0f, axisColor[1] / 255.0f, axisColor[2] / 255.0f, 1.0f);
    }
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glVertex3d(o[0], o[1], o[2]);
    glVertex3d(o[0] + length, o[1], o[2]);
    glVertex3d(o[0], o[1], o[2]);
    glVertex3d(o[0], o[1] + length, o[2]);
    glVertex3d(o[0], o[1], o[2]);
    glVertex3d(o[0], o[1], o[2] + length);
    glEnd();

    // Glyph lists of the view's bitmap font start at 10.
    glListBase(10);
    const GLubyte labels[3] = {'X', 'Y', 'Z'};
    const double ends[3][3] = {
        {o[0] + length, o[1], o[2]}, {o[0], o[1] + length, o[2]}, {o[0], o[1], o[2] + length}};
    for (int i = 0; i < 3; ++i) {
        // Each label sits at its axis end. With base 10, 'X' calls display list 98.
        glRasterPos3d(ends[i][0], ends[i][1], ends[i][2]);
        glCallLists(1, GL_UNSIGNED_BYTE, &labels[i]);
    }
}
